#pragma once

// Writing the compiled-script payload that the engine reads back with LoadPayload.

#include <string>

#include "setup/script/script_model.h"

namespace setup::authoring {

// The payload text of the lists: sections 1 to 20, CR LF after every line, "$" after every list.
// A parameter that is exactly "$" is written as "$DOLLAR$". Texts are taken in "textCodePage"
// (the authoring tool's sources are UTF-8) and written in the code page of lists.FCodePage. Throws EAuthoringError when a text holds
// a line break, a list line other than a parameter is exactly "$", a parameter is exactly
// "$DOLLAR$" or "$WILD_DOLLAR$", or a character has no form in the payload's code page.
std::string WritePayload(const TScriptLists& lists, const std::string& textCodePage = "UTF-8");

// The stored form of a web media password: each byte as two hexadecimal digits, low digit first,
// then every character XORed with its zero-based position (modulo 256). This hides the password
// from a casual look; it is not encryption. Throws EAuthoringError when the stored form would hold
// a line break, a NUL or a byte above 127 (passwords of up to 24 bytes never do).
std::string StoredPassword(const std::string& password);

}  // namespace setup::authoring
