#pragma once
// Base64 text as the conversion commands write and read it: the RFC 4648 alphabet with "=" padding,
// CR LF after every 76th character, so the text ends with CR LF exactly when the input is a
// non-empty whole multiple of 57 bytes. Nothing else is written.
//
// Decoding is lenient: every byte outside the alphabet and "=" is skipped; the rest is taken in
// groups of four, a group giving one byte when its third character is "=", two when only its fourth
// is, three otherwise, and decoding goes on after a padded group. Not well-formed text: a group whose
// first or second character is "=" gives nothing; a last group of two or three characters gives one
// or two bytes as though padded; a last lone character gives nothing.
#include <cstddef>
#include <string>
#include <string_view>

namespace scrivet {

inline constexpr size_t kBase64LineBytes = 57;
inline constexpr size_t kBase64LineChars = 76;

// Characters that EncodeBase64Lines writes for `lines` whole lines: 78 each.
inline constexpr size_t Base64LinesSize(size_t lines) { return lines * (kBase64LineChars + 2); }

// Encodes `lines` whole 57-byte lines from `in`, each followed by CR LF; returns the end of output.
char* EncodeBase64Lines(const unsigned char* in, size_t lines, char* out);
// Encodes a last partial line of `size` bytes (below 57) without line break; returns the end.
char* EncodeBase64Tail(const unsigned char* in, size_t size, char* out);

// The whole Base64 text of `bytes`.
std::string EncodeBase64(std::string_view bytes);

// A decoder fed in pieces of any size.
class TBase64Decoder {
 public:
  // Upper bound of the bytes one Feed of `size` characters can produce.
  static size_t MaxOutput(size_t size) { return (size / 4 + 1) * 3; }
  // Decodes `size` characters, writing to `out` (at least MaxOutput(size) bytes); returns the end.
  char* Feed(const char* data, size_t size, char* out);
  // Decodes what is left of an unfinished group (at most 2 bytes); returns the end.
  char* Finish(char* out);

 private:
  char* EmitGroup(char* out);

  unsigned char FGroup[4] = {};
  int FGroupCount = 0;
};

// The bytes that the Base64 text `text` stands for.
std::string DecodeBase64(std::string_view text);

}  // namespace scrivet
