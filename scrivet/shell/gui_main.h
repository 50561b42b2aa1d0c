// Scrivet's desktop program: builds the trace window, the start-up values and the main window in
// that order, then runs the Qt event loop until the main window closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace scrivet {

class ITraceView;
class IShellDialogs;
class TForm_Main;

// Starts the window program with the process's arguments; returns the exit code.
// "/DEBUG" as the first argument shows the trace window; "/script FILE" opens FILE on the first page.
int RunGui(int argc, char** argv);

// Program start without the event loop, for RunGui and the smoke test: attaches `traceView` to the
// trace module and lets it decide from the arguments whether it shows, runs the start-up module and
// creates the main window (not yet shown). A QApplication must exist. `dialogs` null: Qt's dialogs.
std::unique_ptr<TForm_Main> StartProgram(const std::vector<std::string>& arguments,
                                         ITraceView& traceView, IShellDialogs* dialogs = nullptr);

}  // namespace scrivet
