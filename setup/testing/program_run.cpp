/*
 * Starts child programs for end-to-end tests with posix_spawn and collects what they print.
 * EnvironmentEntries builds the "NAME=value" list, SpawnProgram starts the child and returns its
 * pid, WaitForProgram reaps it and reads the output file, and RunProgram chains the two. The
 * output file is the child's only channel back to the test, and a pid of 0 means that no child
 * exists.
 */
#include "setup/testing/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "setup/testing/file_helpers.h"

namespace setup::testing {

std::vector<std::string> EnvironmentEntries(const std::map<std::string, std::string>& variables) {
  // The map is copied so the sanitizer entries can be added, and std::map yields the entries in
  // name order.
  std::map<std::string, std::string> all = variables;
  // Sanitizer builds: the programs report as the test does (suppressions, exit codes).
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    // A value that the test sets itself wins over the one inherited from the test process.
    if (value != nullptr && all.count(name) == 0) all[name] = value;
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : all) entries.push_back(name + "=" + value);
  return entries;
}

pid_t SpawnProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const std::string& folder, const std::string& outputFile, int input, int output) {
  if (arguments.empty()) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in order in the child: descriptor 2 is opened on the truncated file first,
  // and descriptor 1 is then duplicated from it, so both share one file offset and their writes
  // interleave instead of overwriting each other.
  posix_spawn_file_actions_addopen(&actions, 2, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // With output = -1 this is dup2(2, 1), so standard output joins standard error in the file.
  posix_spawn_file_actions_adddup2(&actions, output >= 0 ? output : 2, 1);
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  } else {
    // With no input given, the child reads end-of-file at once instead of blocking on the test's
    // own standard input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  // This glibc extension runs after the opens above, so a relative outputFile is resolved against
  // the test process's current folder, not against `folder`.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // posix_spawn takes arrays of non-const char*, so writable copies are made, and they live until
  // after the call.
  std::vector<std::string> argv = arguments;
  std::vector<char*> argvPointers;
  for (std::string& argument : argv) argvPointers.push_back(argument.data());
  argvPointers.push_back(nullptr);
  std::vector<std::string> env = environment;
  std::vector<char*> envPointers;
  for (std::string& entry : env) envPointers.push_back(entry.data());
  envPointers.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn, unlike posix_spawnp, does not search PATH, so argv[0] must be a path; it returns
  // an error number instead of setting errno.
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
  // The actions are destroyed whether or not the spawn succeeded.
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

TProgramRun WaitForProgram(pid_t pid, const std::string& outputFile) {
  TProgramRun run;
  int status = 0;
  // ExitCode changes only when this call reaps the child; a zero or failed pid leaves it at -1.
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The file is read even when the wait failed, so any partial output still reaches the test.
  run.Output = ReadBytes(outputFile);
  return run;
}

TProgramRun RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                       const std::string& folder, const std::string& outputFile) {
  const pid_t pid = SpawnProgram(arguments, environment, folder, outputFile);
  if (pid == 0) {
    TProgramRun run;
    // ExitCode keeps its default of -1, and Output holds the reason instead of program output.
    run.Output = "cannot start " + (arguments.empty() ? std::string() : arguments[0]);
    return run;
  }
  return WaitForProgram(pid, outputFile);
}

}  // namespace setup::testing
