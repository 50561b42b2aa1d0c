#pragma once

// Code page conversion of 8-bit texts through the system's converter (setup/platform/
// text_encoding.h), for the payload (which names its own code page) and the authoring tool (which
// writes it).

#include <cstdint>
#include <string>

namespace setup {

// The system's name of a code page given as a Windows number ("1252" -> "CP1252", "65001" ->
// "UTF-8", "20127" -> "ASCII", "28591" .. "28599" -> "ISO-8859-n") or already as a name, which is
// returned unchanged. An empty text gives the process code set.
std::string CodeSetOf(const std::string& codePage);

// The process code page: the environment variable SCRIVET_CODEPAGE when set (a number or a code set
// name), else the code set of the current locale (LocaleCharacterSet()).
std::string ProcessCodeSet();

// Whether two code pages (names as CodeSetOf accepts) are the same code set.
bool SameCodeSet(const std::string& a, const std::string& b);

// Converts "text" from one code set to another (names as CodeSetOf accepts). Bytes that are not
// valid in the source and characters the target cannot hold become "?". Equal code sets return
// the text unchanged. Throws ESetupError "Unsupported code page: <name>" when the system knows
// either code set not.
std::string ConvertCodePage(const std::string& text, const std::string& fromCodePage,
                            const std::string& toCodePage);

// Appends the UTF-8 bytes of the character `code` (at most U+10FFFF).
void AppendUtf8(std::string& out, std::uint32_t code);

}  // namespace setup
