#pragma once

// Reading the compiled-script payload. The public entry points (LoadPayload,
// LoadPayloadFromExecutable, ReadAppendedPayload) are declared in script_model.h; this header
// holds the pieces they are made of, for the authoring tool and the tests.

#include <string>
#include <string_view>

#include "setup/script/script_model.h"

namespace setup {

// The payload's sections as they stand in the bytes: no code page conversion, escaped "$"
// parameters restored. Lines end at CR LF (a lone LF or CR is accepted too). Throws ESetupError
// "The setup script is damaged: ..." when a section is cut short.
TScriptLists ParsePayloadSections(std::string_view bytes);

// Every parameter line that is exactly "$WILD_DOLLAR$", then every one that is exactly "$DOLLAR$",
// becomes "$".
void RestoreEscapedDollars(TStringList& parameterBlock);

}  // namespace setup
