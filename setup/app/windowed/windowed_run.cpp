// The window module "scrivetsetup-ui.so": the engine's windowed run with Qt (splash, preparing
// window, message boxes and the author's dialogs as Qt windows). The engine loads it only when a
// window can be shown; everything it calls of the engine is resolved against the engine program.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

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
namespace {

int RunWithWindows(IEnvironment& environment, int argc, char** argv, const std::string& executablePath,
                   const TCommandLine& commandLine) {
  // A package with its own Qt keeps the platform plug-ins in qt/plugins beside the engine; Qt's
  // libraries themselves are found through the module's run path ($ORIGIN/qt/lib).
  const QString plugins =
      QFileInfo(QString::fromStdString(executablePath)).absoluteDir().filePath(QStringLiteral("qt/plugins"));
  if (QDir(plugins).exists()) QCoreApplication::addLibraryPath(plugins);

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
  dialogs.ReleaseDialogs();
  dialogs.SetWindows(nullptr);
  return exitCode;
}

}  // namespace
}  // namespace setup

extern "C" __attribute__((visibility("default"))) int ScrivetSetupRunWindowed(
    setup::IEnvironment& environment, int argc, char** argv, const std::string& executablePath,
    const setup::TCommandLine& commandLine) {
  return setup::RunWithWindows(environment, argc, argv, executablePath, commandLine);
}
