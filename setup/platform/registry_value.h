// The registry's value model: the value types, numbered as on Windows, and one value with its raw
// data in the Windows layout of its type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace setup {

// Value types, numbered as on Windows.
enum class TRegType : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  DWord = 4,         // REG_DWORD, 32 bits little-endian
  MultiString = 7,   // REG_MULTI_SZ, items each ended by NUL, then one more NUL
  QWord = 11,        // REG_QWORD, 64 bits little-endian
};

// "REG_SZ", "REG_EXPAND_SZ", ...; and back (any letter case); nothing for an unknown name.
std::string RegTypeName(TRegType type);
std::optional<TRegType> RegTypeFromName(const std::string& name);

// One value: its name as written first, its type and its raw data.
struct TRegValue {
  std::string Name;
  TRegType Type = TRegType::None;
  std::string Data;  // raw bytes in the layout of Type; strings without a terminating NUL

  static TRegValue String(const std::string& text, const std::string& name = {});
  static TRegValue ExpandString(const std::string& text, const std::string& name = {});
  static TRegValue DWord(std::uint32_t number, const std::string& name = {});
  static TRegValue QWord(std::uint64_t number, const std::string& name = {});
  static TRegValue Binary(const std::string& bytes, const std::string& name = {});
  static TRegValue MultiString(const std::vector<std::string>& items, const std::string& name = {});

  // The text of a string type up to its first NUL; for other types, the text `reg query` shows
  // (numbers as 0x..., binary as hex digits, multi-strings joined by "\0").
  std::string AsText() const;
  // The number of a DWord or QWord (a string that holds a decimal number reads as that number);
  // nothing otherwise.
  std::optional<std::uint64_t> AsNumber() const;
  std::vector<std::string> AsMultiString() const;
};

}  // namespace setup
