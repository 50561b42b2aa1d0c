#include <QApplication>
#include <iostream>

#include "setup/app/run_modes.h"
#include "setup/interpreter/headless_dialog_runtime.h"
#include "setup/platform/environment.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/ui/qt_host_window.h"
#include "setup/ui/qt_message_pump.h"
#include "setup/ui/qt_user_interface.h"
#include "setup/ui/splash_screens.h"

namespace setup {

bool WindowsAvailable(IEnvironment& environment) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (!environment.Variable(name).value_or("").empty()) return true;
  }
  return false;
}

int RunWindowed(IEnvironment& environment, int argc, char** argv, const std::string& executablePath,
                const TCommandLine& commandLine) {
  QApplication application(argc, argv);
  TEngineRun engine(environment);
  TQtUserInterface userInterface;
  // The author's dialogs are announced on standard output and answered with their defaults until
  // the Qt dialog runtime is wired in.
  THeadlessUserInterface dialogAnswers({}, std::cout);
  THeadlessDialogRuntime dialogs(dialogAnswers, engine.Variables, engine.State);
  TQtHostWindow hostWindow;
  TQtMessagePump pump;
  TQtSplashScreens splash;
  return RunEngine(engine, userInterface, dialogs, hostWindow, pump, splash, executablePath, commandLine);
}

}  // namespace setup
