// Running other programs: started without a shell (the arguments reach the program as they are),
// in a process group of their own, with standard input from /dev/null.
//
// The system's runner (CreateSystemProcessRunner) hands a started program the variables of the
// environment it was made for (so a test environment's HOME and XDG folders reach the programs
// it starts), with the request's additions on top.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/status.h"

namespace setup {

class IEnvironment;

struct TProgramRequest {
  // The program first; a name without "/" is looked up in PATH.
  std::vector<std::string> Arguments;
  // Empty: the current folder.
  std::string WorkingFolder;
  // "NAME=value" entries that replace or add to the environment's variables.
  std::vector<std::string> Variables;
  // Run(): milliseconds after which the program's whole process group is killed; 0 waits for ever.
  std::uint32_t TimeLimit = 0;
};

struct TProgramResult {
  // The exit code; 128 + the signal number when a signal ended the program.
  int ExitCode = -1;
  std::string Output;  // standard output
  std::string Errors;  // standard error
  bool TimedOut = false;
};

// A started program. Destroying the object neither waits for nor ends the program.
class IStartedProgram {
public:
  virtual ~IStartedProgram() = default;
  virtual std::int64_t ProcessId() const = 0;
  // The exit code once the program has ended; nothing while it runs.
  virtual std::optional<int> Poll() = 0;
  // Waits for the end; the exit code.
  virtual int Wait() = 0;
  // Kills the program's process group (the programs it started included) with SIGKILL.
  virtual void Kill() = 0;
};

class IProcessRunner {
public:
  virtual ~IProcessRunner() = default;
  // Starts the program; its output goes where the engine's goes. NotFound when there is no such
  // program.
  virtual TStatus Start(const TProgramRequest& request, std::unique_ptr<IStartedProgram>& program) = 0;
  // Runs the program to its end (or its time limit), collecting standard output and error. A
  // failure means it could not be started; a program that ran and failed is a success with its
  // exit code.
  virtual TStatus Run(const TProgramRequest& request, TProgramResult& result) = 0;
  // The full path of the program a name without "/" stands for (PATH searched), or of the path
  // itself when it is executable; empty when there is none.
  virtual std::string FindProgram(const std::string& name) = 0;
};

// `environment` (its variables and PATH) must outlive the runner.
std::unique_ptr<IProcessRunner> CreateSystemProcessRunner(IEnvironment& environment);

// The first line of a program's error text, or of its output when it wrote no errors, or
// "exit code N": what a log line says about a program that failed.
std::string FailureText(const TProgramResult& result);

}  // namespace setup
