#pragma once

// Checks of what the author wrote, made before the engine's own validation and reported with the
// script file and line: command names, block structure and the parameters of the deferred
// commands. The engine would pass over an unknown name silently, skip the rest of a script after a
// stray Else and end with exit code 314 on a missing End; the build refuses them instead.

#include <string>
#include <vector>

#include "tools/authoring/script_source.h"
#include "tools/authoring/setup_project.h"

namespace setup::authoring {

// Throws EAuthoringError "<scriptFile>:<line>: <problem>" for the first problem:
//   - an enabled command whose name is neither in the command schema nor in the project's
//     plug-in list ("did you mean" names the nearest schema name when one is close);
//   - Else If or Else outside an If, or after the Else of their If; an End without a block to
//     close; a Label inside a block; an If or Wizard Loop without its End;
//   - a deferred command with more parameters than the schema knows, or a literal number or
//     choice (a text without "$") that the schema does not accept.
// Disabled commands are not checked.
void CheckScriptSource(const std::vector<TSourceCommand>& commands, const TSetupProject& project,
                       const std::string& scriptFile);

}  // namespace setup::authoring
