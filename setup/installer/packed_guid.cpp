/*
 * Converts GUIDs between the braced registry form and the 32-digit packed form, and makes new
 * random ones. Both conversions walk the same five group lengths and apply the same per-group
 * rearrangement; since that rearrangement undoes itself, unpacking repeats it. Validation comes
 * first in both directions, and invalid input yields an empty string.
 */
#include "setup/installer/packed_guid.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace setup::installer {

namespace {

// The five groups total 32 digits; with four dashes and two braces that makes the 38 characters of
// the registry form.
constexpr int GroupLengths[] = {8, 4, 4, 4, 12};

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool IsGuidText(const std::string& text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  std::size_t at = 1;
  for (int group = 0; group < 5; ++group) {
    for (int i = 0; i < GroupLengths[group]; ++i) {
      if (!IsHex(text[at++])) return false;
    }
    if (group < 4 && text[at++] != '-') return false;
  }
  // After the last group, `at` must sit on the closing brace, index 37, which the size and brace
  // checks have already fixed.
  return at == 37;
}

// For "{12345678-9ABC-DEF0-1234-56789ABCDEF0}", the first groups become "87654321", "CBA9" and
// "0FED", and the last two become "2143" and "65870BADCFE0".
std::string PackGuid(const std::string& guid) {
  if (!IsGuidText(guid)) return {};
  std::string packed;
  std::size_t at = 1;
  for (int group = 0; group < 5; ++group) {
    std::string digits = guid.substr(at, GroupLengths[group]);
    at += GroupLengths[group] + 1;
    if (group < 3) {
      std::reverse(digits.begin(), digits.end());
    } else {
      for (std::size_t i = 0; i + 1 < digits.size(); i += 2) std::swap(digits[i], digits[i + 1]);
    }
    packed += digits;
  }
  return packed;
}

// Reversing, or swapping digit pairs, twice restores the input, so the same per-group steps as
// PackGuid give back the registry form. Dashes and braces are inserted as each group is appended.
std::string UnpackGuid(const std::string& packed) {
  if (packed.size() != 32 || !std::all_of(packed.begin(), packed.end(), IsHex)) return {};
  std::string guid = "{";
  std::size_t at = 0;
  for (int group = 0; group < 5; ++group) {
    std::string digits = packed.substr(at, GroupLengths[group]);
    at += GroupLengths[group];
    if (group < 3) {
      std::reverse(digits.begin(), digits.end());
    } else {
      for (std::size_t i = 0; i + 1 < digits.size(); i += 2) std::swap(digits[i], digits[i + 1]);
    }
    guid += digits;
    guid += group < 4 ? "-" : "}";
  }
  return guid;
}

std::string NewGuid() {
  std::random_device device;
  unsigned char bytes[16];
  for (int i = 0; i < 16; i += 4) {
    const unsigned value = device();
    for (int j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(value >> (8 * j));
  }
  // Forces the version nibble to 4 in the high half of byte 6.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  // Sets the top two bits of byte 8 to binary 10, the variant of standard GUIDs.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  // 38 formatted characters plus the terminating NUL.
  char text[39];
  std::snprintf(text, sizeof(text), "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

}  // namespace setup::installer
