// The two ways the engine runs: headless (answer file, or silent, or no display: every box is
// printed on standard output and answered from the answer file or with its default; without
// either switch the questions are asked on the terminal, and with no terminal the first question
// ends the run with exit code 17) and windowed (Qt, in the window module: splash, preparing
// window, message boxes and the author's dialogs). A build without Qt runs headless only.
#pragma once

#include <string>

#include "setup/installer/local_installer_service.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

struct TCommandLine;
class IEnvironment;
class IUserInterface;
class IDialogRuntime;
class TEngineDialogServices;
class IHostWindow;
class IMessagePump;
class ISplashScreens;

// The run's own parts over the system's environment, one per process: its state, its variable
// store (ticks from the environment, the command-line override from the state), its setup log and
// the installer service of this system.
// `environment` must outlive the object.
class TEngineRun {
public:
  explicit TEngineRun(IEnvironment& environment);
  TEngineRun(const TEngineRun&) = delete;
  TEngineRun& operator=(const TEngineRun&) = delete;

  IEnvironment& Environment;
  TSetupState State;
  TVariableManager Variables;
  TSetupLog Log;
  installer::TLocalInstallerService Installer;
};

// Whether windows can be shown: the program has its window layer and a window system can be
// reached (a display, or a Qt platform chosen explicitly).
bool WindowsAvailable(IEnvironment& environment);

// Both return the process exit code. `environment` is the system the run works on.
int RunHeadless(IEnvironment& environment, const std::string& executablePath, const TCommandLine& commandLine);
// The windowed run: the window module beside the engine runs it. When the module cannot be loaded
// (no Qt on the machine), one line on standard error says why and the run is headless.
int RunWindowed(IEnvironment& environment, int argc, char** argv, const std::string& executablePath,
                const TCommandLine& commandLine);

// The window module: a shared object beside the engine holding the Qt window layer, and its entry
// point, which runs the whole windowed run and returns the exit code. It uses the engine's own code
// (RunEngine and the libraries below it), which the engine program exports.
inline constexpr char kWindowedModuleName[] = "scrivetsetup-ui.so";
inline constexpr char kWindowedEntryName[] = "ScrivetSetupRunWindowed";
using TWindowedEntry = int (*)(IEnvironment& environment, int argc, char** argv, const std::string& executablePath,
                               const TCommandLine& commandLine);

// The run itself with the given window layer: prepares the process, loads the archive library and
// runs the bootstrap. `dialogServices` are the engine's side of the dialogs' services (the script
// host tells them the script). Returns the exit code.
int RunEngine(TEngineRun& run, IUserInterface& userInterface, IDialogRuntime& dialogs,
              TEngineDialogServices& dialogServices, IHostWindow& hostWindow, IMessagePump& pump,
              ISplashScreens& splash, const std::string& executablePath, const TCommandLine& commandLine);

}  // namespace setup
