#pragma once

// The edit mask of a masked edit in the designer's syntax ("!99/99/0000;1;_") and its
// translation into the input-mask syntax of the window layer.

#include <string>

namespace setup {

struct TEditMask {
  std::string InputMask;     // the window layer's mask, blank character included ("99/99/9999;_")
  bool SaveLiterals = true;  // the text keeps the mask's literal characters
  char Blank = '_';
};

// Designer's mask characters: L/l letter, A/a letter or digit, C/c any character, 0/9 digit,
// # digit or sign (upper case required, lower case optional), > and < change letter case, <>
// ends that, \ takes the next character literally, ! and the separators : / _ as written. An
// empty mask gives an empty input mask.
TEditMask TranslateEditMask(const std::string& mask);

}  // namespace setup
