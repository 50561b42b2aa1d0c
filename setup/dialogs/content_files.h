#pragma once

// The files a memo, rich edit, HTML viewer or movie frame shows by its tag, looked up in the
// support folder, and the engine's texts shown when none of them exists. With an active language
// L the names with L inserted are tried first ("readme.German.txt"); without one those names and
// their part of the text are left out.

#include <string>
#include <vector>

#include "setup/dialogs/control_classes.h"
#include "setup/platform/text_lines.h"

namespace setup {

// The file names to try in order; empty for a control and tag that show no file.
std::vector<std::string> ContentCandidates(TControlKind kind, long long tag, const std::string& language);
// The text shown when no candidate exists; empty for a control and tag that show no file.
std::string ContentFallbackText(TControlKind kind, long long tag, const std::string& language);

// A text file's bytes as text in the process code page: a byte-order mark (UTF-8, UTF-16 LE/BE)
// gives the encoding, else the bytes are in `codePage` (empty: the process code page). The text
// ends at its first NUL character.
std::string DecodeTextFile(const std::string& bytes, const std::string& codePage);

}  // namespace setup
