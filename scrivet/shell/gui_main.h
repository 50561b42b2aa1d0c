// Scrivet's desktop program: builds the trace window, the start-up values and the main window in
// that order, then runs the Qt event loop until the main window closes.
#pragma once

namespace scrivet {

// Starts the window program with the process's arguments; returns the exit code.
// "/DEBUG" as the first argument shows the trace window; "/script FILE" opens FILE on the first page.
int RunGui(int argc, char** argv);

}  // namespace scrivet
