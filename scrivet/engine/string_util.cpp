/*
 * Small string helpers: repeated find-and-replace, ASCII upper-casing, trimming of control
 * characters and blanks, a strict integer parser for decimal and hexadecimal, and naming files
 * after the program, which combines the upper-casing and the replacement.
 */
#include "scrivet/engine/string_util.h"

#include "scrivet/engine/file_util_lib.h"

namespace scrivet {

std::string ReplaceAll(std::string text, const std::string& find, const std::string& replace) {
  if (find.empty()) return text;
  // Each search restarts at position 0, so text made by one replacement can match again: "aaaa"
  // with "aa" to "a" goes to "aaa", then "aa", then "a".
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find)) {
    text.replace(at, find.size(), replace);
  }
  return text;
}

std::string UpperCaseAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

std::string TrimControl(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

bool TryStrToInt(const std::string& text, int& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16, ++i;
  } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16, ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16, i += 2;
  }
  if (i == text.size()) return false;
  long long magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    // This check runs after every digit, so the magnitude stays far below the long long limit.
    // 2147483648 is let through because "-2147483648" still fits an int; the check after the loop
    // rejects it when there is no minus.
    if (magnitude > 2147483648LL) return false;
  }
  if (!negative && magnitude > 2147483647LL) return false;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

std::string DerivedFileName(const std::string& programPath, const std::string& extension) {
  std::string name = UpperCaseAscii(ExtractFileName(programPath));
  // The name is upper-cased first, so ".exe" in any case matches here; without it the extension is
  // appended.
  if (name.find(".EXE") == std::string::npos) return name + extension;
  return ReplaceAll(name, ".EXE", extension);
}

}  // namespace scrivet
