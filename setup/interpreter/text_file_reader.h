#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace setup {

class IEnvironment;

// A text file open for reading line by line, as Read from Text File keeps it. The file is read
// and decoded when it is opened (byte-order mark, else the process code page; lines end at CR LF,
// LF or CR).
class TTextFileReader {
public:
  // Opens the file `path` through `environment` (the name is remembered as given). False, and
  // nothing open, when it is no file or cannot be read.
  bool Open(IEnvironment& environment, const std::string& path);
  void Close();
  bool IsOpen() const { return FOpen; }
  // The name the file was opened with; empty when none is open.
  const std::string& Name() const { return FName; }
  bool AtEnd() const { return !FOpen || FNext >= FLines.size(); }
  // The next line. REQUIRES: !AtEnd().
  std::string ReadLine();
  // Every remaining line joined by `separator`. REQUIRES: !AtEnd().
  std::string ReadRest(const std::string& separator);

private:
  bool FOpen = false;
  std::string FName;
  std::vector<std::string> FLines;
  std::size_t FNext = 0;
};

}  // namespace setup
