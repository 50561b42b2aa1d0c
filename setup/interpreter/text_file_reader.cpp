/*
 * Holds a text file's decoded lines in memory after Open and hands them out in order through a
 * cursor; Close, or a new Open, discards them.
 */
#include "setup/interpreter/text_file_reader.h"

#include "setup/platform/environment.h"
#include "setup/script/translation_tables.h"

namespace setup {

bool TTextFileReader::Open(IEnvironment& environment, const std::string& path) {
  // Closing first means a failed Open leaves nothing open, not the previous file.
  Close();
  if (!IsFile(environment, path)) return false;
  std::vector<std::string> lines;
  if (!ReadTextLines(environment, path, std::string(), lines)) return false;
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
  // The first line is read without a check, so the caller must make sure lines remain.
  std::string text = FLines[FNext++];
  while (FNext < FLines.size()) text += separator + FLines[FNext++];
  return text;
}

}  // namespace setup
