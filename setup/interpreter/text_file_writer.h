#pragma once

// Writing lines into text files for Write to Text File. A text file is a list of lines, each
// ended by CR LF, read as the text file reader reads it (byte-order mark, else the process code
// page; lines end at CR LF, LF or CR) and written back in that form.

#include <string>

#include "setup/platform/environment.h"

namespace setup {

class TTextFileWriter {
public:
  // Inserts `line` as the first line of the file (`atTop`) or adds it as the last one, through
  // `environment`. The file is read as a list of lines (a missing file counts as empty) and saved
  // over in one step: the new text goes to a temporary file beside it, which then replaces it
  // (a read-only file becomes writable by its owner; a link keeps pointing at its file). While the
  // file stands as this writer left it, and that is the form a save gives, a last line is
  // appended without reading the file again, so writing n lines one by one takes time in
  // proportion to n; an appended line is added whole or not at all.
  //
  // A failure (a full disk, a folder that takes no new file, a file that exists but cannot be
  // read) leaves the file as it was and is returned; nothing else happens.
  TStatus Write(IEnvironment& environment, const std::string& path, const std::string& line, bool atTop);

private:
  TStatus Rewrite(IEnvironment& environment, const std::string& path, const std::string& line, bool atTop);
  // Whether the file at `path` is unchanged since the last write and was then in saved form.
  bool CanAppend(IEnvironment& environment, const std::string& path) const;
  void Remember(IEnvironment& environment, const std::string& path, bool savedForm);

  bool FValid = false;
  std::string FPath;
  TFileInfo FInfo;
};

}  // namespace setup
