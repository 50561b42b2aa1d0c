// Comma text: the one-line form of a list of texts, used for variables handed to plug-ins and the
// installer service, property lists and saved variables.
#pragma once

#include <string>
#include <vector>

namespace setup {

// Joins the items with ",". An item holding a blank, a control character (below 0x20), a double
// quote or a comma is written between double quotes with every inner double quote doubled. A list
// of exactly one empty item is written as two double quotes; an empty list as the empty text.
std::string CommaTextOf(const std::vector<std::string>& items);

// Reads comma text. Blanks and control characters before an item are skipped; a quoted item runs to
// its closing double quote (a doubled double quote reads as one, a missing closing quote takes the
// rest); an unquoted item ends at the first blank, control character or comma; a comma at the very
// end adds an empty item. A NUL character ends the text. CommaTextOf's output reads back unchanged.
std::vector<std::string> ParseCommaText(const std::string& text);

}  // namespace setup
