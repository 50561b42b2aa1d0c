/*
 * Builds registry values in the byte layout of their type and reads them back as numbers, item
 * lists or display text. The factory functions encode numbers little-endian and multi-strings as
 * NUL-ended items plus a final NUL. AsNumber, AsMultiString and AsText undo those layouts, and
 * AsText falls back to uppercase hex for binary and untyped data. Type names convert both ways,
 * with letter case compared through SameRegistryName.
 */
#include "setup/platform/registry_value.h"

#include <algorithm>
#include <cstdio>

#include "setup/platform/registry_path.h"

namespace setup {

namespace {

// Writes the low `bytes` bytes of number, least significant first, and drops any higher bytes;
// 0x20 with 4 bytes gives 20 00 00 00.
std::string LittleEndian(std::uint64_t number, int bytes) {
  std::string data;
  for (int i = 0; i < bytes; ++i) data += static_cast<char>((number >> (8 * i)) & 0xFF);
  return data;
}

}  // namespace

std::string RegTypeName(TRegType type) {
  switch (type) {
    case TRegType::None: return "REG_NONE";
    case TRegType::String: return "REG_SZ";
    case TRegType::ExpandString: return "REG_EXPAND_SZ";
    case TRegType::Binary: return "REG_BINARY";
    case TRegType::DWord: return "REG_DWORD";
    case TRegType::MultiString: return "REG_MULTI_SZ";
    case TRegType::QWord: return "REG_QWORD";
  }
  // Reached only for a value that is none of the listed enumerators, such as a number cast to
  // TRegType.
  return "REG_NONE";
}

std::optional<TRegType> RegTypeFromName(const std::string& name) {
  for (TRegType type : {TRegType::None, TRegType::String, TRegType::ExpandString, TRegType::Binary,
                        TRegType::DWord, TRegType::MultiString, TRegType::QWord}) {
    // The comparison ignores letter case, so reg_expand_sz finds ExpandString.
    if (SameRegistryName(RegTypeName(type), name)) return type;
  }
  return std::nullopt;
}

TRegValue TRegValue::String(const std::string& text, const std::string& name) {
  return {name, TRegType::String, text};
}

TRegValue TRegValue::ExpandString(const std::string& text, const std::string& name) {
  return {name, TRegType::ExpandString, text};
}

TRegValue TRegValue::DWord(std::uint32_t number, const std::string& name) {
  return {name, TRegType::DWord, LittleEndian(number, 4)};
}

TRegValue TRegValue::QWord(std::uint64_t number, const std::string& name) {
  return {name, TRegType::QWord, LittleEndian(number, 8)};
}

TRegValue TRegValue::Binary(const std::string& bytes, const std::string& name) {
  return {name, TRegType::Binary, bytes};
}

TRegValue TRegValue::MultiString(const std::vector<std::string>& items, const std::string& name) {
  std::string data;
  for (const std::string& item : items) {
    data += item;
    data += '\0';
  }
  // The extra NUL ends the list; an empty vector encodes as a single NUL.
  data += '\0';
  return {name, TRegType::MultiString, data};
}

std::optional<std::uint64_t> TRegValue::AsNumber() const {
  if (Type == TRegType::DWord || Type == TRegType::QWord) {
    std::uint64_t number = 0;
    // Only the bytes present are read, and bytes beyond the type's width are ignored; a DWord
    // holding just 20 00 reads as 32.
    size_t bytes = std::min<size_t>(Data.size(), Type == TRegType::DWord ? 4 : 8);
    for (size_t i = 0; i < bytes; ++i) {
      number |= static_cast<std::uint64_t>(static_cast<unsigned char>(Data[i])) << (8 * i);
    }
    return number;
  }
  if (Type == TRegType::String || Type == TRegType::ExpandString) {
    std::string text = AsText();
    // Only plain decimal digits count, so signs, spaces or a 0x prefix give nothing. stoull throws
    // for numbers above 64 bits, which also gives nothing.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    try {
      return std::stoull(text);
    } catch (...) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::vector<std::string> TRegValue::AsMultiString() const {
  std::vector<std::string> items;
  std::string current;
  for (size_t i = 0; i < Data.size(); ++i) {
    if (Data[i] == '\0') {
      // Anything after the double NUL is ignored.
      if (current.empty()) break;  // the empty item that ends the list
      items.push_back(current);
      current.clear();
    } else {
      current += Data[i];
    }
  }
  // Data without its closing NUL still yields its last item.
  if (!current.empty()) items.push_back(current);
  return items;
}

std::string TRegValue::AsText() const {
  char buffer[32];
  switch (Type) {
    case TRegType::String:
    case TRegType::ExpandString:
      // Text stops at the first NUL, so a stored terminator and anything after it are not shown.
      return Data.substr(0, Data.find('\0'));
    case TRegType::DWord:
    case TRegType::QWord:
      // The 32-byte buffer fits "0x", 16 hex digits and the terminator.
      std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(AsNumber().value_or(0)));
      return buffer;
    case TRegType::MultiString: {
      std::string text;
      std::vector<std::string> items = AsMultiString();
      // Items are joined by the two characters backslash and 0; {"one","two"} gives one\0two.
      for (size_t i = 0; i < items.size(); ++i) text += (i ? "\\0" : "") + items[i];
      return text;
    }
    case TRegType::None:
    case TRegType::Binary:
      break;
  }
  // Binary, None and any unknown type print each byte as two uppercase hex digits.
  std::string hex;
  for (unsigned char c : Data) {
    std::snprintf(buffer, sizeof buffer, "%02X", c);
    hex += buffer;
  }
  return hex;
}

}  // namespace setup
