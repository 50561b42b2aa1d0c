#include <iostream>

#include "setup/app/run_modes.h"
#include "setup/app/script_host.h"
#include "setup/interpreter/headless_dialog_runtime.h"
#include "setup/platform/environment.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/platform/host_window.h"
#include "setup/platform/message_pump.h"
#include "setup/runtime/bootstrap.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/command_line.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/support_folder.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

TEngineRun::TEngineRun(IEnvironment& environment)
    : Environment(environment), Variables(true, &State), Log(environment), Installer(environment) {
  Variables.SetTickSource([&environment] { return environment.TickCount(); });
}

int RunEngine(TEngineRun& engine, IUserInterface& userInterface, IDialogRuntime& dialogs,
              IHostWindow& hostWindow, IMessagePump& pump, ISplashScreens& splash,
              const std::string& executablePath, const TCommandLine& commandLine) {
  // Ctrl+C or a termination request must not leave the support folder in the temporary folder.
  TInterruptCleanup interruptCleanup(engine.Environment);
  const TRunContext run{engine.Environment, engine.State, engine.Variables, engine.Log, userInterface,
                        hostWindow,         pump,         dialogs,          engine.Installer};
  TScriptHost host(run);
  TBootstrap bootstrap(run, splash, host);
  bootstrap.PrepareProcess(executablePath);
  try {
    bootstrap.LoadArchiveLibrary();
  } catch (const std::exception& e) {
    TMessageBoxRequest request;
    request.Text = Msg(bmRuntimeErrorInInstall) + e.what();
    request.Caption = WizardTitle();
    request.Icon = TMessageIcon::Error;
    userInterface.ShowMessageBox(request);
    return kExitRuntimeError;
  }
  return bootstrap.Run(commandLine);
}

int RunHeadless(IEnvironment& environment, const std::string& executablePath,
                const TCommandLine& commandLine) {
  std::vector<std::string> answers;
  if (commandLine.Headless) {
    try {
      answers = THeadlessUserInterface::ReadAnswerFile(environment, commandLine.AnswerFile);
    } catch (const std::exception& e) {
      std::cerr << Msg(bmRuntimeErrorInInstall) << e.what() << "\n";
      return kExitRuntimeError;
    }
  }
  TEngineRun engine(environment);
  THeadlessUserInterface userInterface(answers, std::cout);
  THeadlessDialogRuntime dialogs(userInterface, engine.Variables, engine.State);
  TNullHostWindow hostWindow;
  TNullMessagePump pump;
  TNoSplashScreens splash;
  return RunEngine(engine, userInterface, dialogs, hostWindow, pump, splash, executablePath, commandLine);
}

}  // namespace setup
