#pragma once
// Scrivet's headless command line: `scrivet --run FILE [--trace FILE]`, `--help`, `--version`.
// Runs a script without any window; message boxes are printed to standard output.

namespace scrivet {

// True when any argument starts with "--" (--run, --help, --version, or an unknown option, which
// RunHeadless reports). Everything else ("/DEBUG", "/script FILE") belongs to the window program.
bool IsHeadlessInvocation(int argc, char** argv);

// Runs the headless command line. Exit status: 0 the run ended normally (or --help/--version),
// 1 an error ended the run, 2 usage error.
int RunHeadless(int argc, char** argv);

}  // namespace scrivet
