#pragma once

// Writing lines into text files for Write to Text File. A text file is a list of lines, each
// ended by CR LF, read as the text file reader reads it (byte-order mark, else the process code
// page; lines end at CR LF, LF or CR) and written back in that form.

#include <sys/types.h>

#include <ctime>
#include <string>

namespace setup {

class TTextFileWriter {
public:
  // Inserts `line` as the first line of the file (`atTop`) or adds it as the last one. The file
  // is read as a list of lines (a file that cannot be read counts as empty), made writable by its
  // owner and saved over; a failure to save is ignored. While the file stands as this writer left
  // it, and that is the form a save gives, a last line is appended without reading the file again,
  // so writing n lines one by one takes time in proportion to n.
  void Write(const std::string& path, const std::string& line, bool atTop);

private:
  // Whether the file at `path` is unchanged since the last write and was then in saved form.
  bool CanAppend(const std::string& path) const;
  void Remember(const std::string& path, bool savedForm);

  bool FValid = false;
  std::string FPath;
  dev_t FDevice = 0;
  ino_t FInode = 0;
  off_t FSize = 0;
  timespec FModified{};
  timespec FChanged{};
};

}  // namespace setup
