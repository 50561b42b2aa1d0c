#pragma once
// Scrivet's headless run: `scrivet --run FILE [--trace FILE]`, `--help`, `--version`. Runs a script
// without any window; message boxes are printed to standard output.
#include <string>
#include <vector>

namespace scrivet {

// Runs the headless command line (`arguments[0]` is the program). Exit status: 0 the run ended
// normally (or --help/--version), 1 an error ended the run, 2 usage error.
int RunHeadless(const std::vector<std::string>& arguments);

}  // namespace scrivet
