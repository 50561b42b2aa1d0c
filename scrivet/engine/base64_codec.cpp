/*
 * Encodes whole 57-byte lines and a short tail through a table holding two characters for each
 * 12-bit value. Decodes through a 256-entry table whose high bits mark skipped bytes and "=".
 * EncodeBase64 sizes its output exactly before writing. TBase64Decoder keeps up to four pending
 * characters across Feed calls, and Finish flushes a partial group.
 */
#include "scrivet/engine/base64_codec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace scrivet {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Flag bits in decode-table entries. Alphabet values 0 to 63 fit in six bits, so neither flag can
// clash with a real value.
constexpr unsigned char kSkip = 0x80;
constexpr unsigned char kPad = 0x40;

// Two characters for every 12-bit value.
constexpr std::array<char, 8192> MakePairTable() {
  std::array<char, 8192> table{};
  // Value v takes the two characters at 2*v. For example, 4095 gives "//".
  for (int v = 0; v < 4096; ++v) {
    table[2 * v] = kAlphabet[v >> 6];
    table[2 * v + 1] = kAlphabet[v & 63];
  }
  return table;
}

constexpr std::array<unsigned char, 256> MakeDecodeTable() {
  std::array<unsigned char, 256> table{};
  // Every byte starts as skipped; then the alphabet gets its values and "=" gets the pad flag.
  for (auto& entry : table) entry = kSkip;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  table['='] = kPad;
  return table;
}

constexpr std::array<char, 8192> kPairs = MakePairTable();
constexpr std::array<unsigned char, 256> kDecode = MakeDecodeTable();

inline char* EncodeTriple(const unsigned char* in, char* out) {
  // For "abc" v is 0x616263. The high 12 bits 0x616 give "YW" and the low 0x263 give "Jj", so the
  // result is "YWJj".
  uint32_t v = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
  std::memcpy(out, &kPairs[2 * (v >> 12)], 2);
  std::memcpy(out + 2, &kPairs[2 * (v & 0xFFF)], 2);
  return out + 4;
}

}  // namespace

char* EncodeBase64Lines(const unsigned char* in, size_t lines, char* out) {
  for (size_t line = 0; line < lines; ++line) {
    // 19 triples are 57 bytes and give 76 characters, then CR LF.
    for (int k = 0; k < 19; ++k) {
      out = EncodeTriple(in, out);
      in += 3;
    }
    out[0] = '\r';
    out[1] = '\n';
    out += 2;
  }
  return out;
}

char* EncodeBase64Tail(const unsigned char* in, size_t size, char* out) {
  while (size >= 3) {
    out = EncodeTriple(in, out);
    in += 3;
    size -= 3;
  }
  // One or two leftover bytes are padded to a full group of four characters.
  if (size == 1) {
    *out++ = kAlphabet[in[0] >> 2];
    *out++ = kAlphabet[(in[0] & 3) << 4];
    *out++ = '=';
    *out++ = '=';
  } else if (size == 2) {
    *out++ = kAlphabet[in[0] >> 2];
    *out++ = kAlphabet[((in[0] & 3) << 4) | (in[1] >> 4)];
    *out++ = kAlphabet[(in[1] & 15) << 2];
    *out++ = '=';
  }
  return out;
}

std::string EncodeBase64(std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t lines = bytes.size() / kBase64LineBytes;
  size_t tail = bytes.size() % kBase64LineBytes;
  // Exact size: 58 bytes give one line of 78 characters plus (1+2)/3*4 = 4, so 82 in total.
  std::string text(Base64LinesSize(lines) + (tail + 2) / 3 * 4, '\0');
  char* end = EncodeBase64Lines(in, lines, text.data());
  end = EncodeBase64Tail(in + lines * kBase64LineBytes, tail, end);
  text.resize(static_cast<size_t>(end - text.data()));
  return text;
}

char* TBase64Decoder::EmitGroup(char* out) {
  FGroupCount = 0;
  unsigned char c[4];
  // "=" counts as 0 so the shifts below still work. Whether to write each byte is decided from
  // FGroup.
  for (int i = 0; i < 4; ++i) c[i] = FGroup[i] == '=' ? 0 : kDecode[FGroup[i]];
  // A group with "=" first or second gives no bytes.
  if (FGroup[0] == '=' || FGroup[1] == '=') return out;
  uint32_t v = (uint32_t{c[0]} << 18) | (uint32_t{c[1]} << 12) | (uint32_t{c[2]} << 6) | c[3];
  *out++ = static_cast<char>(v >> 16);
  if (FGroup[2] == '=') return out;
  *out++ = static_cast<char>((v >> 8) & 0xFF);
  if (FGroup[3] == '=') return out;
  *out++ = static_cast<char>(v & 0xFF);
  return out;
}

char* TBase64Decoder::Feed(const char* data, size_t size, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* end = p + size;
  while (p < end) {
    if (FGroupCount == 0) {
      // Whole groups of alphabet characters: the common case, four characters at a time.
      while (end - p >= 4) {
        unsigned char a = kDecode[p[0]], b = kDecode[p[1]], c = kDecode[p[2]], d = kDecode[p[3]];
        // Any skipped or padding byte among the four leaves the fast loop for the byte-by-byte
        // path below, which keeps partial groups.
        if (((a | b | c | d) & (kSkip | kPad)) != 0) break;
        uint32_t v = (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
        out[0] = static_cast<char>(v >> 16);
        out[1] = static_cast<char>((v >> 8) & 0xFF);
        out[2] = static_cast<char>(v & 0xFF);
        out += 3;
        p += 4;
      }
      if (p == end) break;
    }
    unsigned char byte = *p++;
    // Skipped bytes, such as CR LF, never enter a group.
    if (kDecode[byte] & kSkip) continue;
    FGroup[FGroupCount++] = byte;
    if (FGroupCount == 4) out = EmitGroup(out);
  }
  return out;
}

char* TBase64Decoder::Finish(char* out) {
  // Two or three pending characters are padded and decoded, giving one or two bytes. A lone
  // character is dropped.
  if (FGroupCount >= 2) {
    for (int i = FGroupCount; i < 4; ++i) FGroup[i] = '=';
    return EmitGroup(out);
  }
  FGroupCount = 0;
  return out;
}

std::string DecodeBase64(std::string_view text) {
  // MaxOutput bounds Feed; the 3 spare bytes leave room for what Finish adds.
  std::string bytes(TBase64Decoder::MaxOutput(text.size()) + 3, '\0');
  TBase64Decoder decoder;
  char* end = decoder.Feed(text.data(), text.size(), bytes.data());
  end = decoder.Finish(end);
  bytes.resize(static_cast<size_t>(end - bytes.data()));
  return bytes;
}

}  // namespace scrivet
