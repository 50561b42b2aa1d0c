#pragma once

// The build's checks of the author's dialogs, with the engine's own reading of the description
// and rule files (setup/dialogs), so that a dialog the engine would refuse at its start fails the
// build instead.

#include <string>
#include <vector>

#include "tools/authoring/script_source.h"
#include "tools/authoring/setup_project.h"

namespace setup::authoring {

// Checks "<name>.dfm" and "<name>.dfm.wdmf" in the project's support folder for every enabled
// Display Dialog (each name once). Throws EAuthoringError for the first error: a missing file
// ("<scriptFile>:<line>: The dialog description Welcome.dfm is missing from the support folder")
// or a file the engine refuses ("support/Welcome.dfm:12: Unknown control class TWebBrowser").
// Returns the warnings in the same form.
std::vector<std::string> CheckDialogs(const std::vector<TSourceCommand>& commands, const TSetupProject& project,
                                      const std::string& scriptFile);

}  // namespace setup::authoring
