/*
 * Produces random GUIDs and command header values from one 64-bit Mersenne Twister engine per
 * object. The engine is seeded once in the constructor from eight std::random_device draws, and
 * every later call advances that shared engine.
 */
#include "tools/authoring/fresh_identity.h"

#include <cstdio>

namespace setup::authoring {

TFreshIdentity::TFreshIdentity() {
  std::random_device device;
  // Eight device values go through seed_seq, so the engine's larger state gets more than a single
  // 32-bit seed.
  std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
  FEngine.seed(seed);
}

std::string TFreshIdentity::NewGuid() {
  unsigned char bytes[16];
  // Two 64-bit draws fill the 16 bytes, each stored least significant byte first.
  for (int i = 0; i < 16; i += 8) {
    const std::uint64_t value = FEngine();
    for (int j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(value >> (8 * j));
  }
  // Sets the version nibble to 4, the top four bits of byte 6.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  // Sets the variant bits to binary 10 in byte 8.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters, plus the terminator.
  char text[39];
  std::snprintf(text, sizeof(text), "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

std::uint32_t TFreshIdentity::NewHeaderValue() {
  // The result lies in 0x1000000..0xFFFFFFF, so it always prints as exactly 7 hexadecimal digits.
  return 0x1000000u + static_cast<std::uint32_t>(FEngine() % 0xF000000u);
}

}  // namespace setup::authoring
