#pragma once

#include <string>
#include <vector>

namespace setup {

class IEnvironment;

// Restarting the machine. Called on the user-interface thread.
class ISystemRestart {
public:
  virtual ~ISystemRestart() = default;
  // Asks the system to restart the machine; true when the request was accepted.
  virtual bool RestartMachine() = 0;
};

// Asks the system manager for a reboot by running a command (by default "systemctl reboot")
// through the environment, without a shell, and waiting for it; true when it exits with code 0.
// `environment` must outlive the object.
class TCommandSystemRestart : public ISystemRestart {
public:
  explicit TCommandSystemRestart(IEnvironment& environment);
  TCommandSystemRestart(IEnvironment& environment, std::vector<std::string> command);
  bool RestartMachine() override;

private:
  IEnvironment& FEnvironment;
  std::vector<std::string> FCommand;
};

}  // namespace setup
