#pragma once
// String routines of the program.
#include <string>

namespace scrivet {

// Replaces every occurrence of `find` in `text` by `replace`, searching again from the start after
// each replacement, until none is left. Case-sensitive. `replace` must not contain `find` (else the
// loop would not end); an empty `find` leaves the text as it is.
std::string ReplaceAll(std::string text, const std::string& find, const std::string& replace);

// `text` with the letters a to z turned into A to Z; no other byte changes.
std::string UpperCaseAscii(std::string text);

// `text` without the characters of code 0 to 32 at both ends.
std::string TrimControl(const std::string& text);

// Converts `text` to a 32-bit signed integer: leading blanks are skipped, an optional "+" or "-"
// follows, then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X". False for
// an empty value, anything after the digits, or a value out of range.
bool TryStrToInt(const std::string& text, int& value);

// The name of a derived file of the program: the file name part of `programPath`, upper-cased,
// with every ".EXE" replaced by `extension` (".ini", ".chm"). A name without ".EXE", as programs
// have on Linux, gets the extension appended: "scrivet" gives "SCRIVET.ini".
std::string DerivedFileName(const std::string& programPath, const std::string& extension);

}  // namespace scrivet
