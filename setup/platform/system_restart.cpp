#include "setup/platform/system_restart.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace setup {

TCommandSystemRestart::TCommandSystemRestart() : FCommand{"systemctl", "reboot"} {}

TCommandSystemRestart::TCommandSystemRestart(std::vector<std::string> command)
    : FCommand(std::move(command)) {}

bool TCommandSystemRestart::RestartMachine() {
  if (FCommand.empty()) return false;
  std::vector<char*> arguments;
  for (std::string& each : FCommand) arguments.push_back(each.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
    return false;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace setup
