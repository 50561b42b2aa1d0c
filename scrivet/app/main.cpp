// Scrivet's program entry: the headless command line (--run, --help, --version) needs no display;
// the window needs one, and a command line it cannot take is refused before any window is made.
#include <iostream>
#include <string>
#include <vector>

#include "scrivet/headless/command_line.h"
#include "scrivet/headless/headless_run.h"
#include "scrivet/shell/gui_main.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  std::string error;
  switch (scrivet::ClassifyInvocation(arguments, error)) {
    case scrivet::TInvocation::Headless:
      return scrivet::RunHeadless(arguments);
    case scrivet::TInvocation::UsageError:
      return scrivet::ReportArgumentError(error);
    case scrivet::TInvocation::Window:
      break;
  }
  if (!scrivet::WindowPlatformAvailable(arguments)) {
    std::cerr << "scrivet: there is no display to open the window on (DISPLAY is not set).\n"
                 "To run a script without a window: scrivet --run FILE\n";
    return 2;
  }
  return scrivet::RunGui(argc, argv);
}
