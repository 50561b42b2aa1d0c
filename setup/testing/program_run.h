#pragma once

// Programs started by end-to-end tests as a user would start them, but in a private world: standard
// input from /dev/null, standard output and error together into one file, the test's own folder as
// the current folder (relative paths a broken run might write land there), and exactly the
// environment the test gives.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace setup::testing {

struct TProgramRun {
  int ExitCode = -1;   // 128 + the signal when a signal ended it; -1 when it could not start
  std::string Output;  // standard output and standard error together
};

// "NAME=value" entries of `variables`, with the sanitizer options of the test's own environment
// (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS, TSAN_OPTIONS) unless `variables` names them.
std::vector<std::string> EnvironmentEntries(const std::map<std::string, std::string>& variables);

// Starts `arguments` (the program's path first) without waiting; 0 when it cannot be started.
// Descriptors given as `input` and `output` take the place of standard input and output (standard
// error still goes to the file).
pid_t SpawnProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const std::string& folder, const std::string& outputFile, int input = -1, int output = -1);
// Waits for a started program and reads its output file.
TProgramRun WaitForProgram(pid_t pid, const std::string& outputFile);
// Starts a program and waits for its end.
TProgramRun RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                       const std::string& folder, const std::string& outputFile);

}  // namespace setup::testing
