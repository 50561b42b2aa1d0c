#pragma once

// Turns a readable project and its script into the payload's lists.

#include <string>
#include <vector>

#include "setup/script/script_model.h"
#include "tools/authoring/fresh_identity.h"
#include "tools/authoring/script_source.h"
#include "tools/authoring/setup_project.h"

namespace setup::authoring {

// Every command that has parameters is stored with at least this many: the engine reads
// parameters by position in the whole block, so a short group would read the next command's lines.
inline constexpr std::size_t MinimumParameters = 20;

// Builds the lists: a fresh identity per command (and a fresh revision code unless the project
// gives one); a header for every enabled command that the installer service carries out (the
// schema's deferred commands), or the one written in the script; the default media folder for
// commands that need installation data (the schema says which) and plug-in commands;
// disabled commands named Comment with flag "C"; the line map "<scriptPath>*<zero-based line>".
// Texts stay in the process code page; FCodePage names the code page the payload is written in.
TScriptLists CompileScript(const TSetupProject& project, const std::vector<TSourceCommand>& commands,
                           const std::string& scriptPath, TFreshIdentity& identities);

// Runs the engine's validation on the compiled lists, as the engine does before the first
// command (a script that fails it makes the engine end at once with exit code 314). Throws
// EAuthoringError "<scriptFile>:<line>: <message>" (without line for the block-balance errors).
void ValidateCompiledScript(const TScriptLists& lists, const std::vector<TSourceCommand>& commands,
                            const std::string& scriptFile);

}  // namespace setup::authoring
