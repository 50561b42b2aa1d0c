// The system's conversion of 8-bit text between character sets, and the character set the
// process's texts are in. Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>

namespace setup {

// The value of SCRIVET_CODEPAGE, which chooses the character set of the engine's texts instead of
// the locale's (a code page number or a name); empty when it is not set.
std::string CodePageSetting();

// The character set of the process's locale (POSIX: nl_langinfo(CODESET); the program calls
// setlocale(LC_ALL, "") at start); "ASCII" when the locale names none.
std::string LocaleCharacterSet();

// Converts `text` from the character set `from` to `to` (names as the system knows them, such as
// "CP1252" or "UTF-8"). Bytes that are not valid in `from` and characters that `to` cannot hold
// become "?", one for each. Nothing when the system knows one of the two not; `unknown` then
// receives its name.
std::optional<std::string> ConvertCharacterSet(const std::string& text, const std::string& from,
                                               const std::string& to, std::string& unknown);

}  // namespace setup
