// GUID texts: the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and the installer's packed
// form (32 hexadecimal digits).
#pragma once

#include <string>

namespace setup::installer {

// Whether `text` is a GUID in registry form (braces, 8-4-4-4-12 hexadecimal digits, any case).
bool IsGuidText(const std::string& text);

// The packed form: braces and dashes removed, the characters of each of the first three groups
// reversed, the two digits of every byte of the last two groups swapped. Empty when `guid` is not
// in registry form. Letter case is kept.
std::string PackGuid(const std::string& guid);

// The registry form of a packed GUID (upper-case as given); empty when `packed` is not 32
// hexadecimal digits.
std::string UnpackGuid(const std::string& packed);

// A fresh random (version 4) GUID in registry form with upper-case digits, from the kernel's
// random source.
std::string NewGuid();

}  // namespace setup::installer
