#pragma once

// The state of one script run, shared by the interpreter core and the command handlers, and the
// services (platform and neighbouring subsystems) a run works with.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "setup/interpreter/text_file_reader.h"
#include "setup/interpreter/text_file_writer.h"
#include "setup/script/script_model.h"

namespace setup {

class IEnvironment;
class IUserInterface;
class IDialogRuntime;
class IHostWindow;
class IMessagePump;
class ICacheRoots;
class IRegistry;
class ISystemRestart;
class TSystemFacts;
class TVariableManager;
class TTaskbarProgress;
struct TSetupState;
class TCommandCall;

// Carries out a command whose name is in the script's plug-in list.
using TPluginRunner = std::function<void(TCommandCall& call)>;

// Everything a run uses besides the script. All references must outlive the run.
struct TInterpreterServices {
  TVariableManager& Variables;
  TSetupState& State;
  TSystemFacts& Facts;
  IUserInterface& UserInterface;
  IDialogRuntime& Dialogs;
  IHostWindow& HostWindow;
  TTaskbarProgress& Taskbar;
  IMessagePump& Pump;
  ICacheRoots& Cache;
  IRegistry& Registry;
  ISystemRestart& Restart;
  // Names of the variables saved with the product state; Set Variable appends to it and the
  // engine cache reads it (and fills it when it loads a saved state).
  std::vector<std::string>& PersistentVariableNames;
  // The deferred-property list: alternating lines property name, value. The start-up appends
  // "A<header>", "FALSE" for every command with a header; the apply commands save it.
  std::vector<std::string>& DeferredProperties;
  // Empty: plug-in commands do nothing.
  TPluginRunner RunPlugin = {};
  // The system the run works on (files, programs, system services); the system queries and the
  // platform services need it.
  IEnvironment* Environment = nullptr;
};

// The interpreter's state of one run. Handlers read and change it through TCommandCall.
struct TInterpreterContext {
  TInterpreterContext(TSetupScript& script, const TInterpreterServices& services)
      : Script(script), Services(services) {}

  TSetupScript& Script;
  const TInterpreterServices& Services;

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

  // Whether the single-instance marker was created by this run.
  std::string SingleInstanceMarker;
};

}  // namespace setup
