// Scrivet's program entry in a build without the window (SCRIVET_BUILD_GUI=OFF): only the headless
// command line.
#include <iostream>
#include <string>
#include <vector>

#include "scrivet/headless/command_line.h"
#include "scrivet/headless/headless_run.h"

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
  std::cerr << "scrivet: this build of scrivet has no window.\n"
               "To run a script without a window: scrivet --run FILE\n";
  return 2;
}
