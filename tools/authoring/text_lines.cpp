/*
 * Reads a file whole in binary mode, splits text into lines with the platform splitter after
 * removing a leading UTF-8 byte-order mark, and trims blanks and tabs.
 */
#include "tools/authoring/text_lines.h"

#include <fstream>
#include <iterator>

#include "setup/platform/text_lines.h"
#include "tools/authoring/authoring_error.h"

namespace setup::authoring {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EAuthoringError("Cannot read " + path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitLines(const std::string& text) {
  // Only a mark at the very start is removed; for text shorter than three bytes the compare is
  // simply nonzero.
  return SplitTextLines(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Text made only of blanks and tabs, or empty text, gives an empty string.
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace setup::authoring
