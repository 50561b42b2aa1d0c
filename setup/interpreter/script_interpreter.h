#pragma once

// The interpreter: runs the setup script from its first command to its last on the
// user-interface thread. A program counter walks the flat command list; If / Else If / Else
// / End blocks are entered by evaluating a condition and left by scanning forward, labels are
// jump targets, and a Wizard Loop moves forward and backward between dialogs. Each command's
// work is in its handler (command_handlers.h), its parameters are read by the rules of its row in
// the command schema (setup/script/command_schema.h).

#include <functional>
#include <string>

#include "setup/interpreter/interpreter_context.h"

namespace setup {

// How a run ended.
enum class TRunOutcome {
  Finished,          // the script ran (or ended early); the exit actions are done
  ValidationFailed,  // nothing ran; the caller must end the process at once with ExitCode (314)
};

struct TRunResult {
  TRunOutcome Outcome = TRunOutcome::Finished;
  int ExitCode = 0;  // also left in run.State.ExitCode
  // ValidationFailed: the offending command (or BalanceErrorIndex) and the message, for
  // diagnostics only; the engine shows neither.
  int ValidationIndex = -1;
  std::string ValidationMessage;
};

// Exit code of a script that fails validation.
inline constexpr int ValidationFailureExitCode = 314;

// How a run is driven besides its script; both are optional.
struct TScriptRunOptions {
  // Called with the counter before each command; false ends the run (with the exit actions).
  std::function<bool(int counter)> CanContinue;
  // Carries out the commands of the script's plug-in list; empty: they do nothing.
  TPluginRunner RunPlugin;
};

class ScriptInterpreter {
public:
  // Runs `script` with the environment and the services of `run` and the product's engine cache.
  // `databasePath` is the installer database in the support folder ("<support folder><base
  // name>.msi"). The dialogs must have been loaded into run.Dialogs (IDialogRuntime::LoadDialog)
  // for every enabled Display Dialog.
  //
  // Writes the setup-log tags of the run, validates (failure: nothing else happens, the result
  // is ValidationFailed with exit code 314), defines the predefined variables, chooses the
  // language, and executes the commands. A run-time error of a command shows "Runtime error in
  // setup script:" with its source file and line (unless silent) and ends the script. Errors
  // outside the command loop (start-up) propagate to the caller as exceptions.
  static TRunResult Run(const TRunContext& run, TSetupScript& script, IEngineCache& cache,
                        const std::string& databasePath, const TScriptRunOptions& options = {});
};

// The text of the run-time error box.
std::string RuntimeErrorText(const TSourceReference& source, const std::string& message);

}  // namespace setup
