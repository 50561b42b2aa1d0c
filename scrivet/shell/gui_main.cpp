/*
 * Brings the program up in a fixed order: the trace module with its view, then the start-up
 * module, then the main window built from the global paths and names read after start-up. RunGui
 * adds the Qt application and the event loop around this and detaches the trace view afterwards.
 */
#include "scrivet/shell/gui_main.h"

#include "scrivet/engine/application_global.h"
#include "scrivet/engine/application_startup.h"
#include "scrivet/engine/shell_folders.h"
#include "scrivet/engine/string_util.h"
#include "scrivet/shell/application_errors.h"
#include "scrivet/shell/main_form.h"
#include "scrivet/shell/trace_window.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {

std::unique_ptr<TForm_Main> StartProgram(const std::vector<std::string>& arguments,
                                         ITraceView& traceView, IShellDialogs* dialogs) {
  // The trace module first: it decides from the first argument whether the trace window shows.
  TDataModule_Debug& debug = DataModule_Debug();
  // SetView comes before DataModuleCreate so that the module has a view to show or hide while it
  // reads the arguments.
  debug.cscDebugBox1().SetView(&traceView);
  debug.DataModuleCreate(arguments);

  TXdgSpecialFolders folders;
  TDataModule_ApplicationStartup startup(arguments, folders);
  startup.DataModuleCreate();

  // An empty argument list passes an empty string; the help file name is HelpPath plus the ".chm"
  // name derived from this program path.
  const std::string program = ProgramFilePath(arguments.empty() ? std::string() : arguments[0]);
  TMainFormSettings settings;
  settings.Arguments = arguments;
  settings.ApplicationName = ApplicationName;
  settings.HelpFileName = HelpPath + DerivedFileName(program, ".chm");
  settings.ApplicationPath = ApplicationPath;
  settings.CommonDataPath = CommonDataPath;
  settings.Dialogs = dialogs;
  return std::make_unique<TForm_Main>(std::move(settings));
}

int RunGui(int argc, char** argv) {
  // The application object takes out its own options (such as "-platform"); the rest is ours.
  TScrivetApplication application(argc, argv);
  // Copied after the application object is built, so the options it removes from argv are not seen
  // here.
  const std::vector<std::string> arguments(argv, argv + argc);
  TTraceWindow traceWindow;
  int exitCode = 0;
  RunGuarded([&] {
    // The form lives only inside this block and is destroyed when exec returns; exitCode stays 0
    // if the block does not reach the end of exec.
    std::unique_ptr<TForm_Main> form = StartProgram(arguments, traceWindow);
    form->show();
    exitCode = application.exec();
  });
  // The trace window is a local of this function, so the debug box is hidden and lets go of it
  // before it is destroyed on return.
  TcscDebugBox& debugBox = DataModule_Debug().cscDebugBox1();
  debugBox.SetVisible(false);
  debugBox.SetView(nullptr);
  return exitCode;
}

}  // namespace scrivet
