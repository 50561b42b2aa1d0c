/*
 * Gives each test a private folder tree and runs programs inside it. The constructor makes the
 * folders the environment points at, and CopyExampleProject and Build prepare a package from the
 * example project. Start spawns a program with that environment and its output in
 * <root>output.txt, and Wait polls it until it ends or a deadline passes. Run chains Start, Wait
 * and a read of the output file. Every start names the same output file, so Run reads it right
 * after its own program ends.
 */
#include "tests/setup_dialogs_e2e/package_runs.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "setup/testing/file_helpers.h"

namespace setup::testing {
namespace fs = std::filesystem;

TPackageRuns::TPackageRuns() {
  // Every folder the environment below points at must exist before a program starts.
  for (const char* folder : {"tmp", "home/.local/share", "home/.config", "registry", "common", "programs"})
    fs::create_directories(Root() + folder);
  // This sets mode 0700. tmp also serves as XDG_RUNTIME_DIR, which the XDG base directory rules
  // expect to be reachable by its owner only.
  fs::permissions(Root() + "tmp", fs::perms::owner_all, fs::perm_options::replace);
}

std::string TPackageRuns::CopyExampleProject(const std::string& name) const {
  const std::string folder = Root() + name + "/";
  // With only the recursive option, copying over files that already exist throws, so each name
  // serves for one copy per test.
  fs::copy(std::string(SCRIVET_SOURCE_DIR) + "/examples/setup/wizard", folder, fs::copy_options::recursive);
  return folder;
}

TProgramRun TPackageRuns::Build(const std::string& projectFolder) const {
  return Run({std::string(SCRIVET_BIN_DIR) + "/scrivetsetup-build", projectFolder + "setup.project", "--output",
              Root() + "package", "--force"});
}

std::vector<std::string> TPackageRuns::Environment(const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> values{
      {"PATH", "/usr/bin:/bin"},
      {"HOME", Root() + "home"},
      {"TMPDIR", Root() + "tmp"},
      {"XDG_RUNTIME_DIR", Root() + "tmp"},
      {"XDG_DATA_HOME", Root() + "home/.local/share"},
      {"XDG_CONFIG_HOME", Root() + "home/.config"},
      {"SCRIVET_REGISTRY_DIR", Root() + "registry"},
      {"SCRIVET_COMMON_DATA_DIR", Root() + "common"},
      {"SCRIVET_PROGRAM_FILES_DIR", Root() + "programs"},
      {"LANG", "C.UTF-8"},
  };
  // Entries in extra replace defaults of the same name or add new ones.
  for (const auto& [name, value] : extra) values[name] = value;
  return EnvironmentEntries(values);
}

pid_t TPackageRuns::Start(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& extra) const {
  return SpawnProgram(arguments, Environment(extra), Root(), Root() + "output.txt");
}

int TPackageRuns::Wait(pid_t pid, int seconds) const {
  // Polling every 20 ms with WNOHANG, instead of blocking, means a hung program cannot hold the
  // test past the deadline.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    // A program killed by a signal reports 128 plus the signal number, as a shell would.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // After the deadline the program is killed and reaped with a blocking waitpid, so no zombie
  // stays behind.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -2;
}

TProgramRun TPackageRuns::Run(const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& extra) const {
  TProgramRun run;
  const pid_t pid = Start(arguments, extra);
  // Start returns 0 when it cannot start the program; ExitCode then keeps its default and Output
  // says why.
  if (pid == 0) {
    run.Output = "cannot start " + arguments[0];
    return run;
  }
  // Each run gets two minutes before Wait kills it and returns -2.
  run.ExitCode = Wait(pid, 120);
  run.Output = ReadBytes(Root() + "output.txt");
  return run;
}

}  // namespace setup::testing
