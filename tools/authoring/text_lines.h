#pragma once

// Reading the authoring tool's own text files: UTF-8 (a byte-order mark is skipped), lines ending at
// CR LF, LF or CR.

#include <string>
#include <vector>

namespace setup::authoring {

// The whole file; throws EAuthoringError "Cannot read <path>" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The text split into lines, a leading UTF-8 byte-order mark removed.
std::vector<std::string> SplitLines(const std::string& text);
// The text without blanks and tabs at both ends.
std::string Trim(const std::string& text);

}  // namespace setup::authoring
