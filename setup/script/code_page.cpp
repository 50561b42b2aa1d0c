#include "setup/script/code_page.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include "setup/runtime/setup_error.h"

namespace setup {

namespace {

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// An open iconv descriptor, closed on scope exit.
class TIconv {
public:
  TIconv(const std::string& to, const std::string& from) : FHandle(iconv_open(to.c_str(), from.c_str())) {
    if (FHandle == reinterpret_cast<iconv_t>(-1))
      throw ESetupError("Unsupported code page: " + (IsKnown(to) ? from : to));
  }
  ~TIconv() { iconv_close(FHandle); }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  // Converts all of "input"; an unconvertible unit of "unitSize" bytes becomes "replacement".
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
  static bool IsKnown(const std::string& name) {
    iconv_t probe = iconv_open("UTF-32LE", name.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(probe);
    return true;
  }
  iconv_t FHandle;
};

}  // namespace

std::string CodeSetOf(const std::string& codePage) {
  if (codePage.empty()) return ProcessCodeSet();
  if (!IsNumber(codePage)) return codePage;
  const long number = std::strtol(codePage.c_str(), nullptr, 10);
  if (number == 65001) return "UTF-8";
  if (number == 20127) return "ASCII";
  if (number >= 28591 && number <= 28599) return "ISO-8859-" + std::to_string(number - 28590);
  if (number == 28605) return "ISO-8859-15";
  if (number == 1200) return "UTF-16LE";
  if (number == 1201) return "UTF-16BE";
  return "CP" + std::to_string(number);
}

std::string ProcessCodeSet() {
  const char* over = std::getenv("SCRIVET_CODEPAGE");
  if (over != nullptr && *over != '\0') return CodeSetOf(over);
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && *codeset != '\0' ? codeset : "ASCII";
}

std::string ConvertCodePage(const std::string& text, const std::string& fromCodePage,
                            const std::string& toCodePage) {
  const std::string from = CodeSetOf(fromCodePage);
  const std::string to = CodeSetOf(toCodePage);
  if (strcasecmp(from.c_str(), to.c_str()) == 0) return text;
  if (text.empty()) {
    TIconv check(to, from);
    return text;
  }
  // Through UTF-32 so that each failure is one character: invalid source bytes are skipped one at
  // a time, characters the target lacks one code point at a time.
  const char question[4] = {'?', 0, 0, 0};
  TIconv decode("UTF-32LE", from);
  const std::string wide = decode.Run(text, 1, std::string(question, 4));
  TIconv encode(to, "UTF-32LE");
  return encode.Run(wide, 4, "?");
}

}  // namespace setup
