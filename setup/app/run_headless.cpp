/*
 * Runs the headless engine on process-wide state: SetupState, Variables and ProcessRegistry.
 * WindowsAvailable looks only at the process environment. RunEngine installs an archive library
 * from the engine folder for the length of the bootstrap run and clears it afterwards. RunHeadless
 * reads the answer file when asked and runs the engine with a headless dialog runtime and null
 * window, pump and splash.
 */
#include <cstdlib>
#include <iostream>

#include "setup/app/run_modes.h"
#include "setup/app/script_host.h"
#include "setup/interpreter/headless_dialog_runtime.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/platform/host_window.h"
#include "setup/platform/message_pump.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/system_facts.h"
#include "setup/platform/system_restart.h"
#include "setup/runtime/bootstrap.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/command_line.h"
#include "setup/runtime/setup_archive.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/support_folder.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

bool WindowsAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    // An empty value counts as unset; one non-empty value among the three names is enough.
    if (value && *value) return true;
  }
  return false;
}

int RunEngine(IUserInterface& userInterface, IDialogRuntime& dialogs, IHostWindow& hostWindow,
              IMessagePump& pump, ISplashScreens& splash, const std::string& executablePath,
              const TCommandLine& commandLine) {
  // Ctrl+C or a termination request must not leave the support folder in the temporary folder.
  TInterruptCleanup interruptCleanup;
  TSetupState& state = SetupState();
  TCommandSystemRestart restart;
  TScriptHost host({Variables(), state, SystemFacts(), userInterface, dialogs, hostWindow, pump,
                    ProcessRegistry(), restart});
  TBootstrap bootstrap(state, userInterface, splash, host);
  bootstrap.PrepareProcess(executablePath);
  try {
    // The engine cannot work without its archive library.
    SetArchiveLibrary(std::make_unique<TArchiveLibrary>(state.EngineFolder + "wdm.lib"));
  } catch (const std::exception& e) {
    TMessageBoxRequest request;
    request.Text = Msg(bmRuntimeErrorInInstall) + e.what();
    request.Caption = WizardTitle();
    request.Icon = TMessageIcon::Error;
    userInterface.ShowMessageBox(request);
    return kExitRuntimeError;
  }
  int exitCode = bootstrap.Run(commandLine);
  // Clears the library once the bootstrap has returned its exit code.
  SetArchiveLibrary(nullptr);
  return exitCode;
}

int RunHeadless(const std::string& executablePath, const TCommandLine& commandLine) {
  std::vector<std::string> answers;
  if (commandLine.Headless) {
    try {
      // Read only for a headless run; a failure prints one line on standard error.
      answers = THeadlessUserInterface::ReadAnswerFile(commandLine.AnswerFile);
    } catch (const std::exception& e) {
      std::cerr << Msg(bmRuntimeErrorInInstall) << e.what() << "\n";
      return kExitRuntimeError;
    }
  }
  THeadlessUserInterface userInterface(answers, std::cout);
  THeadlessDialogRuntime dialogs(userInterface, Variables(), SetupState());
  TNullHostWindow hostWindow;
  TNullMessagePump pump;
  TNoSplashScreens splash;
  return RunEngine(userInterface, dialogs, hostWindow, pump, splash, executablePath, commandLine);
}

}  // namespace setup
