/*
 * Provides the Qt window layer. WindowsAvailable reports whether the environment names a display.
 * RunWindowed builds the engine run with the Qt user interface, host window, pump, splash, clock
 * and shell. It then attaches Qt dialog windows to the dialog host, runs the engine and detaches
 * them again.
 */
#include <QApplication>
#include <iostream>

#include "setup/app/run_modes.h"
#include "setup/dialogs/dialog_host.h"
#include "setup/dialogs/engine_dialog_services.h"
#include "setup/dialogs/environment_dialog_files.h"
#include "setup/platform/environment.h"
#include "setup/ui/dialog_view.h"
#include "setup/ui/qt_dialog_clock.h"
#include "setup/ui/qt_dialog_shell.h"
#include "setup/ui/qt_host_window.h"
#include "setup/ui/qt_message_pump.h"
#include "setup/ui/qt_user_interface.h"
#include "setup/ui/splash_screens.h"

namespace setup {

bool WindowsAvailable(IEnvironment& environment) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    // value_or treats an unset variable like an empty one.
    if (!environment.Variable(name).value_or("").empty()) return true;
  }
  return false;
}

int RunWindowed(IEnvironment& environment, int argc, char** argv, const std::string& executablePath,
                const TCommandLine& commandLine) {
  // Created before every Qt object below and destroyed after them.
  QApplication application(argc, argv);
  TEngineRun engine(environment);
  TQtUserInterface userInterface;
  TQtHostWindow hostWindow;
  TQtMessagePump pump;
  TQtSplashScreens splash;
  // The author's dialogs as Qt windows.
  TEngineDialogServices dialogServices(environment, engine.Variables, engine.State, userInterface, hostWindow);
  TEnvironmentDialogFiles files(environment);
  TQtDialogClock clock;
  TQtDialogShell shell;
  TDialogServices services{engine.Variables, files,          dialogServices, clock,         dialogServices,
                           dialogServices,   dialogServices, shell,          dialogServices};
  TDialogHost dialogs(services, nullptr);
  TQtDialogWindows windows(dialogs);
  dialogs.SetWindows(&windows);
  const int exitCode = RunEngine(engine, userInterface, dialogs, dialogServices, hostWindow, pump, splash,
                                 executablePath, commandLine);
  // The dialogs are released and the windows detached, because windows, declared after dialogs, is
  // destroyed ahead of it.
  dialogs.ReleaseDialogs();
  dialogs.SetWindows(nullptr);
  return exitCode;
}

}  // namespace setup
