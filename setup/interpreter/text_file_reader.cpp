#include "setup/interpreter/text_file_reader.h"

#include <sys/stat.h>

#include "setup/script/translation_tables.h"

namespace setup {

bool TTextFileReader::Open(const std::string& path) {
  Close();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::vector<std::string> lines;
  if (!ReadTextLines(path, std::string(), lines)) return false;
  FLines = std::move(lines);
  FName = path;
  FNext = 0;
  FOpen = true;
  return true;
}

void TTextFileReader::Close() {
  FOpen = false;
  FName.clear();
  FLines.clear();
  FNext = 0;
}

std::string TTextFileReader::ReadLine() { return FLines[FNext++]; }

std::string TTextFileReader::ReadRest(const std::string& separator) {
  std::string text = FLines[FNext++];
  while (FNext < FLines.size()) text += separator + FLines[FNext++];
  return text;
}

}  // namespace setup
