#pragma once

// Loading the translation lists that the interpreter uses once a setup language is chosen.

#include <string>

#include "setup/script/script_model.h"

namespace setup {

class IEnvironment;

// Reads from the support folder (with its trailing "/"): "translations.Map",
// "translations.Original", "translations.<language>" and "<baseName>.mtx". A missing file gives an
// empty list. Files are text: a byte-order mark (UTF-8, UTF-16 LE/BE) decides the encoding, else
// they are in "codePage" (the payload's code page; empty: the process code page); the text is
// converted to the process code page, ends at its first NUL, and splits at CR LF, LF and CR.
TTranslationTables LoadTranslationTables(IEnvironment& environment, const std::string& supportFolder,
                                         const std::string& language, const std::string& baseName,
                                         const std::string& codePage);

// One such text file as lines; false when it cannot be read.
bool ReadTextLines(IEnvironment& environment, const std::string& path, const std::string& codePage,
                   TStringList& lines);
// The same for the bytes of such a file.
TStringList TextLinesOf(std::string bytes, const std::string& codePage);

}  // namespace setup
