/*
 * Converts a list of strings to and from one-line comma text. CommaTextOf quotes an item only when
 * NeedsQuotes finds a byte up to 0x20, a double quote or a comma, and ParseCommaText undoes that
 * by reading quoted and unquoted items between skipped blanks. Both rely on the same rule: a byte
 * up to 0x20 ends an unquoted item.
 */
#include "setup/runtime/comma_text.h"

#include <algorithm>

namespace setup {
namespace {

// Starts at 1 rather than 0, since ParseCommaText has already cut the text at its first NUL.
bool IsBlankOrControl(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= ' ';
}

bool NeedsQuotes(const std::string& item) {
  for (char c : item) {
    auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || c == '"' || c == ',') return true;
  }
  return false;
}

}  // namespace

std::string CommaTextOf(const std::vector<std::string>& items) {
  // Without this case a single empty item would be joined to the empty text, which reads back as
  // an empty list.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string result;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) result += ',';
    const std::string& item = items[i];
    if (!NeedsQuotes(item)) {
      result += item;
      continue;
    }
    result += '"';
    for (char c : item) {
      if (c == '"') result += '"';
      result += c;
    }
    result += '"';
  }
  return result;
}

std::vector<std::string> ParseCommaText(const std::string& text) {
  std::vector<std::string> items;
  // A NUL ends the text, as it would end a C string.
  const std::size_t end = std::min(text.size(), text.find('\0'));
  std::size_t p = 0;
  while (p < end && IsBlankOrControl(text[p])) ++p;
  while (p < end) {
    std::string item;
    if (text[p] == '"') {
      ++p;
      while (p < end) {
        if (text[p] == '"') {
          // A quote followed by another quote inside the text is an escaped quote, not the end of
          // the item.
          if (p + 1 < end && text[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;  // the closing quote
          break;
        }
        item += text[p++];
      }
    } else {
      std::size_t start = p;
      while (p < end && static_cast<unsigned char>(text[p]) > ' ' && text[p] != ',') ++p;
      item.assign(text, start, p - start);
    }
    items.push_back(std::move(item));
    while (p < end && IsBlankOrControl(text[p])) ++p;
    if (p < end && text[p] == ',') {
      // Only a comma that is the very last character adds the trailing empty item; with blanks
      // after it the loop ends first, so "a, " reads as just "a".
      if (p + 1 == end) items.emplace_back();
      ++p;
      while (p < end && IsBlankOrControl(text[p])) ++p;
    }
  }
  return items;
}

}  // namespace setup
