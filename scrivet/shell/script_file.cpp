/*
 * Line-level script file access over the engine's text file functions. Loading expands each TAB
 * into exactly four spaces rather than to a tab stop, so TAB A TAB B becomes four spaces, A, four
 * spaces, B.
 */
#include "scrivet/shell/script_file.h"

#include "scrivet/engine/text_file.h"

namespace scrivet {

std::vector<std::string> LoadScriptLines(const std::string& path) {
  std::vector<std::string> lines = ReadTextFileLines(path);
  for (std::string& line : lines) {
    std::string expanded;
    expanded.reserve(line.size());
    for (const char c : line) {
      if (c == '\t') {
        expanded += "    ";
      } else {
        expanded += c;
      }
    }
    line = std::move(expanded);
  }
  return lines;
}

std::string TrimTrailingBlanks(const std::string& line) {
  size_t length = line.size();
  while (length > 0 && static_cast<unsigned char>(line[length - 1]) <= 32) --length;
  return line.substr(0, length);
}

void SaveScriptLines(const std::string& path, const std::vector<std::string>& lines) {
  WriteTextFileLines(path, lines);
}

}  // namespace scrivet
