/*
 * Restarts the machine by running the stored command through the environment; only a zero exit
 * counts as success.
 */
#include "setup/platform/system_restart.h"

#include "setup/platform/environment.h"

namespace setup {

TCommandSystemRestart::TCommandSystemRestart(IEnvironment& environment)
    : FEnvironment(environment), FCommand{"systemctl", "reboot"} {}

TCommandSystemRestart::TCommandSystemRestart(IEnvironment& environment, std::vector<std::string> command)
    : FEnvironment(environment), FCommand(std::move(command)) {}

bool TCommandSystemRestart::RestartMachine() {
  if (FCommand.empty()) return false;
  // Starts at -1 so that a run which never sets the code cannot pass as exit code 0.
  int exitCode = -1;
  return FEnvironment.RunProgram({FCommand, {}}, exitCode).Ok() && exitCode == 0;
}

}  // namespace setup
