#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "setup/platform/text_encoding.h"

namespace setup {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// An open iconv descriptor, closed on scope exit.
class TIconv {
public:
  TIconv(const std::string& to, const std::string& from) : FHandle(iconv_open(to.c_str(), from.c_str())) {}
  ~TIconv() {
    if (FHandle != kNoConverter) iconv_close(FHandle);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  bool Open() const { return FHandle != kNoConverter; }

  // Converts all of `input`; an unconvertible unit of `unitSize` bytes becomes `replacement`.
  std::string Run(const std::string& input, std::size_t unitSize, const std::string& replacement) {
    std::string output;
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
      char* out = buffer;
      std::size_t outLeft = sizeof(buffer);
      const std::size_t result = iconv(FHandle, &in, &inLeft, &out, &outLeft);
      output.append(buffer, static_cast<std::size_t>(out - buffer));
      if (result != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ: an invalid or unconvertible unit; EINVAL: an incomplete sequence at the end.
      output += replacement;
      const std::size_t skip = errno == EINVAL ? inLeft : std::min(unitSize, inLeft);
      in += skip;
      inLeft -= skip;
    }
    char* out = buffer;
    std::size_t outLeft = sizeof(buffer);
    iconv(FHandle, nullptr, nullptr, &out, &outLeft);
    output.append(buffer, static_cast<std::size_t>(out - buffer));
    return output;
  }

private:
  iconv_t FHandle;
};

bool IsKnown(const std::string& name) { return TIconv("UTF-32LE", name).Open(); }

}  // namespace

std::string CodePageSetting() {
  const char* value = std::getenv("SCRIVET_CODEPAGE");
  return value != nullptr ? value : "";
}

std::string LocaleCharacterSet() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && *codeset != '\0' ? codeset : "ASCII";
}

std::optional<std::string> ConvertCharacterSet(const std::string& text, const std::string& from,
                                               const std::string& to, std::string& unknown) {
  // Through UTF-32 so that each failure is one character: invalid source bytes are skipped one at
  // a time, characters the target lacks one code point at a time.
  TIconv decode("UTF-32LE", from);
  TIconv encode(to, "UTF-32LE");
  if (!decode.Open() || !encode.Open()) {
    unknown = IsKnown(to) ? from : to;
    return std::nullopt;
  }
  const char question[4] = {'?', 0, 0, 0};
  return encode.Run(decode.Run(text, 1, std::string(question, 4)), 4, "?");
}

}  // namespace setup
