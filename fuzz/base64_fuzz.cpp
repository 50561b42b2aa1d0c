// Scrivet's Base64 decoder on any text: decoding in pieces gives what decoding whole gives, and
// the encoder's output of any bytes decodes back to them.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "scrivet/engine/base64_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string whole = scrivet::DecodeBase64(text);

  // The same text fed in pieces whose lengths come from the text itself.
  scrivet::TBase64Decoder decoder;
  std::string pieces(scrivet::TBase64Decoder::MaxOutput(size) + 3, '\0');
  char* out = pieces.data();
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = std::min<std::size_t>(size - at, 1 + static_cast<unsigned char>(text[at]) % 7);
    out = decoder.Feed(text.data() + at, length, out);
    at += length;
  }
  out = decoder.Finish(out);
  pieces.resize(static_cast<std::size_t>(out - pieces.data()));
  fuzz::Check(pieces == whole, "decoding in pieces differs from decoding whole");

  fuzz::Check(scrivet::DecodeBase64(scrivet::EncodeBase64(text)) == text, "encoded bytes do not decode back");
  return 0;
}
