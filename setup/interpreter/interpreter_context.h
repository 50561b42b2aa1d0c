#pragma once

// The state of one script run, shared by the interpreter core and the command handlers. What the
// run works with comes from the run context (the environment and the run's services) and the
// engine cache; handlers reach them through TCommandCall.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "setup/interpreter/taskbar_progress.h"
#include "setup/interpreter/text_file_reader.h"
#include "setup/interpreter/text_file_writer.h"
#include "setup/platform/environment.h"
#include "setup/runtime/package_database.h"
#include "setup/runtime/run_context.h"
#include "setup/script/script_model.h"

namespace setup {

class IEngineCache;
class TCommandCall;

// Carries out a command whose name is in the script's plug-in list.
using TPluginRunner = std::function<void(TCommandCall& call)>;

// The interpreter's state of one run. Handlers read and change it through TCommandCall.
struct TInterpreterContext {
  // `run`, `script` and `cache` must outlive the context.
  TInterpreterContext(const TRunContext& run, TSetupScript& script, IEngineCache& cache)
      : Run(run), Script(script), Cache(cache), Taskbar(run.HostWindow, run.Variables) {}

  const TRunContext& Run;
  TSetupScript& Script;
  IEngineCache& Cache;
  // The taskbar's progress state, which engine boxes pause while they are open.
  TTaskbarProgress Taskbar;

  // Program counter: the number of commands taken so far; the current command is Counter - 1.
  int Counter = 0;
  std::string CurrentName;
  bool SkipToBranch = false;
  bool SkipToEnd = false;
  // Index of an Else If that the branch scan stopped at: it is evaluated, not a branch end.
  int ElseIfToEvaluate = -1;
  bool WizardMode = false;
  int WizardDirection = 1;
  // Set by the ending commands: leave the loop after the current command.
  bool EndRequested = false;

  std::string LastProgressText;
  std::int64_t LastProgressPosition = 0;

  // Dialog keys: the dialog being displayed, and the one to unbind before the next display.
  std::string CurrentDialogKey;
  std::string DialogToUnbind;
  // Window of the modeless dialog shown (0 when none); mirrored in WINDOWHANDLE.
  std::uintptr_t ModelessWindow = 0;
  // True while System Tray keeps the dialog window hidden.
  bool TrayHidden = false;

  // The one text file Read from Text File keeps open.
  TTextFileReader OpenTextFile;
  // Write to Text File's memory of the file it wrote last.
  TTextFileWriter TextFileWriter;
  // State of the Mathematics generator.
  std::int32_t GeneratorA = 0;
  std::int32_t GeneratorC = 0;
  std::int32_t GeneratorX = 0;
  // Network time-out of downloads in seconds; set through DRAV_TIMEOUT.
  int EngineTimeout = 10;

  // The language whose translation tables are loaded ("" before the first load) and the
  // language in force.
  std::string LoadedLanguage;
  std::string CurrentLanguage;

  // The single-instance lock this run holds (none when the package asks for none).
  std::unique_ptr<IPathLock> SingleInstanceLock;

  // The deferred changes of the run (commands_deferred.h): the package properties queued for the
  // next database preparation and the new-instance flags; the localization lists (shortcuts:
  // folder property, "SHORT~1|Long name", description; file types: identifier, translated
  // identifier, translated description); the new pin list ("shortcut|flags|alternate") and the
  // application identities (shortcut file, identity).
  TPackagePreparation Preparation;
  std::vector<TTextTriple> ShortcutList;
  std::vector<TTextTriple> FileTypeList;
  std::vector<std::string> NewPinList;
  std::vector<std::pair<std::string, std::string>> IdentityList;
  // Names of queued properties whose values are secrets (a service account's password): the setup
  // log shows them masked.
  std::vector<std::string> SecretProperties;
  // The database that a new instance's preparation renewed in this run; empty when none did.
  std::string PreparedDatabase;
};

}  // namespace setup
