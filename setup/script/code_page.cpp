/*
 * Turns code page names, or Windows code page numbers, into the converter's code set names, and
 * converts text between two code sets through ConvertCharacterSet. It also writes a single
 * character as UTF-8. Each conversion or comparison sends both of its names through CodeSetOf
 * first, so numbers and names may be mixed.
 */
#include "setup/script/code_page.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "setup/platform/text_encoding.h"
#include "setup/runtime/setup_error.h"

namespace setup {

namespace {

// Only ASCII digits count, so a sign or a blank makes the text a name, which is returned as it
// stands.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Equal ignoring ASCII letter case.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string CodeSetOf(const std::string& codePage) {
  if (codePage.empty()) return ProcessCodeSet();
  if (!IsNumber(codePage)) return codePage;
  const long number = std::strtol(codePage.c_str(), nullptr, 10);
  if (number == 65001) return "UTF-8";
  if (number == 20127) return "ASCII";
  // The range is mapped by offset: 28593 gives 28593 - 28590 = 3, so "ISO-8859-3".
  if (number >= 28591 && number <= 28599) return "ISO-8859-" + std::to_string(number - 28590);
  if (number == 28605) return "ISO-8859-15";
  if (number == 1200) return "UTF-16LE";
  if (number == 1201) return "UTF-16BE";
  // Any other number keeps its value behind "CP": "932" gives "CP932", and "01252" gives "CP1252"
  // because strtol drops the leading zero.
  return "CP" + std::to_string(number);
}

std::string ProcessCodeSet() {
  const std::string setting = CodePageSetting();
  // A non-empty setting goes to CodeSetOf, which cannot come back here, since only an empty text
  // makes it call ProcessCodeSet.
  return setting.empty() ? LocaleCharacterSet() : CodeSetOf(setting);
}

bool SameCodeSet(const std::string& a, const std::string& b) { return SameName(CodeSetOf(a), CodeSetOf(b)); }

std::string ConvertCodePage(const std::string& text, const std::string& fromCodePage,
                            const std::string& toCodePage) {
  const std::string from = CodeSetOf(fromCodePage);
  const std::string to = CodeSetOf(toCodePage);
  // Names that are equal ignoring case return the bytes unchanged, invalid ones included.
  if (SameName(from, to)) return text;
  std::string unknown;
  std::optional<std::string> converted = ConvertCharacterSet(text, from, to, unknown);
  if (!converted) throw ESetupError("Unsupported code page: " + unknown);
  return std::move(*converted);
}

// Writes one to four bytes according to the range: 0xE9 is below 0x800 and gives 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace setup
