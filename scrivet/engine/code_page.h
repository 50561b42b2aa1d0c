#pragma once
// The process code page: the 8-bit encoding of every text the engine holds and writes.
//
// It is the codeset of the user's locale (LC_ALL / LC_CTYPE / LANG), except that the plain "C"
// locale's ASCII counts as UTF-8. The environment variable SCRIVET_CODEPAGE overrides it: a number
// names a Windows code page ("1252" -> "CP1252", "65001" -> "UTF-8"), anything else is an iconv name.
#include <string>
#include <string_view>

namespace scrivet {

// The iconv name of the process code page, determined at first use.
const std::string& ProcessCodePage();
// True when the process code page is UTF-8.
bool ProcessCodePageIsUtf8();
// For tests and start-up: replaces the process code page (a name as SCRIVET_CODEPAGE takes it).
void SetProcessCodePage(const std::string& name);

// Turns a code-page name as SCRIVET_CODEPAGE takes it into an iconv name.
std::string CodePageIconvName(const std::string& name);

// Converts well-formed UTF-8 to the process code page, appending to `out`. A character that the code
// page cannot hold becomes "?".
void AppendUtf8AsCodePage(std::string_view utf8, std::string& out);
// Converts text in the process code page to UTF-8 (for locale-aware comparison). Bytes that are not
// valid in the code page become U+FFFD.
std::string CodePageToUtf8(std::string_view text);

}  // namespace scrivet
