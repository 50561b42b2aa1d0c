#include "scrivet/engine/code_page.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace scrivet {
namespace {

bool NameIsUtf8(const std::string& name) {
  std::string plain;
  for (char c : name) {
    if (c != '-' && c != '_') plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return plain == "UTF8";
}

struct TCodePageState {
  std::string Name;
  bool IsUtf8 = true;

  void Set(const std::string& name) {
    Name = CodePageIconvName(name);
    IsUtf8 = NameIsUtf8(Name);
  }
};

std::string LocaleCodeSet() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return "UTF-8";
  std::string codeSet = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  // The plain "C" locale knows only ASCII; such a process is taken to work in UTF-8, as modern
  // tools do, so that nothing beyond ASCII is lost.
  if (codeSet.empty() || codeSet == "ANSI_X3.4-1968" || codeSet == "ASCII") return "UTF-8";
  return codeSet;
}

TCodePageState& State() {
  static TCodePageState state = [] {
    TCodePageState initial;
    const char* overrideName = std::getenv("SCRIVET_CODEPAGE");
    initial.Set(overrideName != nullptr && *overrideName != '\0' ? overrideName : LocaleCodeSet());
    return initial;
  }();
  return state;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  return 1;
}

class TIconv {
 public:
  TIconv(const std::string& to, const std::string& from) : FHandle(iconv_open(to.c_str(), from.c_str())) {
    if (FHandle == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("The code page \"" + (to == "UTF-8" ? from : to) +
                               "\" is not known to this system.");
    }
  }
  ~TIconv() { iconv_close(FHandle); }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  // Converts `input`, appending to `out`. `onInvalid` is called with the remaining input when a
  // character cannot be converted; it appends a replacement and returns how many bytes to skip.
  template <typename TOnInvalid>
  void Convert(std::string_view input, std::string& out, TOnInvalid onInvalid) {
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[16384];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t result = iconv(FHandle, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      if (result == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: an unconvertible or incomplete character.
        size_t skip = onInvalid(std::string_view(in, inLeft), out);
        if (skip > inLeft) skip = inLeft;
        in += skip;
        inLeft -= skip;
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
      }
    }
  }

 private:
  iconv_t FHandle;
};

}  // namespace

const std::string& ProcessCodePage() { return State().Name; }

bool ProcessCodePageIsUtf8() { return State().IsUtf8; }

void SetProcessCodePage(const std::string& name) { State().Set(name); }

std::string CodePageIconvName(const std::string& name) {
  bool digits = !name.empty();
  for (char c : name) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) return name;
  if (name == "65001") return "UTF-8";
  if (name == "1200") return "UTF-16LE";
  if (name == "1201") return "UTF-16BE";
  return "CP" + name;
}

void AppendUtf8AsCodePage(std::string_view utf8, std::string& out) {
  if (ProcessCodePageIsUtf8()) {
    out.append(utf8);
    return;
  }
  TIconv converter(ProcessCodePage(), "UTF-8");
  converter.Convert(utf8, out, [](std::string_view rest, std::string& target) {
    target += '?';
    return Utf8SequenceLength(static_cast<unsigned char>(rest.front()));
  });
}

std::string CodePageToUtf8(std::string_view text) {
  if (ProcessCodePageIsUtf8()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  TIconv converter("UTF-8", ProcessCodePage());
  converter.Convert(text, out, [](std::string_view, std::string& target) {
    target += "\xEF\xBF\xBD";
    return size_t{1};
  });
  return out;
}

}  // namespace scrivet
