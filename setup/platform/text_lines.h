#pragma once

// Texts read from files as lines: answer files, property files, content files.

#include <string>
#include <vector>

namespace setup {

// Splits at CR LF, LF and CR; a final line break adds no empty line.
std::vector<std::string> SplitTextLines(const std::string& text);

}  // namespace setup
