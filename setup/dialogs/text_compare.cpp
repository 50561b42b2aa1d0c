/*
 * Letter case for ASCII only: just A to Z and a to z change, so every other byte, including those
 * of multi-byte UTF-8 characters, compares and converts as it is.
 */
#include "setup/dialogs/text_compare.h"

namespace setup {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = Lower(c);
  return text;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  // Lengths must match before any letter is compared.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  // Only the first prefix.size() characters are compared; an empty prefix always matches.
  return text.size() >= prefix.size() && SameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && SameTextIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace setup
