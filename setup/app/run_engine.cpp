/*
 * Builds and runs the installer engine over an IEnvironment. TEngineRun groups the per-run state,
 * variable store, log and installer service. RunEngine wraps them in a run context, prepares the
 * process, loads the archive library and hands the command line to the bootstrap. RunHeadless
 * reads the answer file when asked, chooses how questions are answered, wires the author's dialogs
 * to a headless backend and runs the engine. It then releases the dialogs and detaches the
 * backend.
 */
#include <unistd.h>

#include <iostream>

#include "setup/app/run_modes.h"
#include "setup/app/script_host.h"
#include "setup/dialogs/dialog_host.h"
#include "setup/dialogs/engine_dialog_services.h"
#include "setup/dialogs/environment_dialog_files.h"
#include "setup/dialogs/headless_dialog_backend.h"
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
  // The tick source holds a reference to environment, which therefore must outlive Variables.
  Variables.SetTickSource([&environment] { return environment.TickCount(); });
}

int RunEngine(TEngineRun& engine, IUserInterface& userInterface, IDialogRuntime& dialogs,
              TEngineDialogServices& dialogServices, IHostWindow& hostWindow, IMessagePump& pump,
              ISplashScreens& splash, const std::string& executablePath, const TCommandLine& commandLine) {
  // Ctrl+C or a termination request must not leave the support folder in the temporary folder.
  TInterruptCleanup interruptCleanup(engine.Environment);
  const TRunContext run{engine.Environment, engine.State, engine.Variables, engine.Log, userInterface,
                        hostWindow,         pump,         dialogs,          engine.Installer};
  TScriptHost host(run, dialogServices);
  TBootstrap bootstrap(run, splash, host);
  bootstrap.PrepareProcess(executablePath);
  try {
    // Loading the archive library follows PrepareProcess; on failure, an error box with the wizard
    // title is shown and kExitRuntimeError is returned without running the bootstrap.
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
      // The answer file is read only for a headless run, before any engine state is built; a read
      // failure prints one line on standard error and ends the run.
      answers = THeadlessUserInterface::ReadAnswerFile(environment, commandLine.AnswerFile);
    } catch (const std::exception& e) {
      std::cerr << Msg(bmRuntimeErrorInInstall) << e.what() << "\n";
      return kExitRuntimeError;
    }
  }
  TEngineRun engine(environment);
  THeadlessUserInterface userInterface(answers, std::cout);
  // When neither switch is given, questions are asked on the terminal if standard input is one;
  // otherwise a question sets the exit code to kExitNoOneToAsk.
  if (!commandLine.Headless && !commandLine.Silent) {
    // No display: questions go to the terminal, or end the run when there is none.
    if (::isatty(STDIN_FILENO) == 1) {
      userInterface.AskOnTerminal(std::cin);
    } else {
      userInterface.RefuseQuestions(std::cerr, [&engine] { engine.State.ExitCode = kExitNoOneToAsk; });
    }
  }
  TNullHostWindow hostWindow;
  TNullMessagePump pump;
  TNoSplashScreens splash;
  // The author's dialogs are written as the user would see them and answered from the answers.
  TEngineDialogServices dialogServices(environment, engine.Variables, engine.State, userInterface, hostWindow);
  TEnvironmentDialogFiles files(environment);
  THeadlessDialogClock clock([&environment] { return environment.TickCount(); });
  TDialogServices services{engine.Variables, files,          dialogServices, clock,         dialogServices,
                           dialogServices,   dialogServices, dialogServices, dialogServices};
  TDialogHost dialogs(services, nullptr);
  TUserInterfaceAnswers dialogAnswers(userInterface);
  THeadlessDialogBackend backend(dialogAnswers, dialogs.Context());
  dialogs.SetWindows(&backend);
  const int exitCode = RunEngine(engine, userInterface, dialogs, dialogServices, hostWindow, pump, splash,
                                 executablePath, commandLine);
  // The dialogs are released first and the backend detached after, so dialogs no longer points to
  // backend, which was declared later and is destroyed before it.
  dialogs.ReleaseDialogs();
  dialogs.SetWindows(nullptr);
  return exitCode;
}

}  // namespace setup
