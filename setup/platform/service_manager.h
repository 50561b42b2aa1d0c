// The system's services (on Linux: systemd units) as the engine's queries see them.
#pragma once

#include <memory>
#include <string>

namespace setup {

class IProcessRunner;

// A service's current state. NotInstalled also stands for a service that cannot be asked about.
enum class TServiceState {
  NotInstalled,
  Stopped,
  Starting,
  Stopping,
  Running,
  ContinuePending,
  PausePending,
  Paused,
};

// "STOPPED", "STARTING", "STOPPING", "RUNNING", "CONTINUE_PENDING", "PAUSE_PENDING", "PAUSED",
// "NOTINSTALLED".
const char* ServiceStateWord(TServiceState state);

class IServiceManager {
public:
  virtual ~IServiceManager() = default;
  // The state of the service of this computer; `name` is a unit name ("cron.service") or a
  // service name ("cron", taken as "cron.service").
  virtual TServiceState State(const std::string& name) = 0;
};

// The state from the properties `systemctl show` prints ("LoadState=loaded" lines):
//   LoadState not-found (or none)             NotInstalled
//   FreezerState frozen / freezing / thawing  Paused / PausePending / ContinuePending
//   ActiveState active or reloading           Running
//   ActiveState activating                    Starting
//   ActiveState deactivating                  Stopping
//   ActiveState inactive, failed, maintenance Stopped
//   anything else                             NotInstalled
TServiceState ServiceStateFromProperties(const std::string& properties);

// Asks systemd's system manager through `systemctl show` (run by `runner`, at most 10 seconds);
// a name that systemctl could mistake for an option, or a systemctl that cannot be run or fails,
// gives NotInstalled. `runner` must outlive the object.
std::unique_ptr<IServiceManager> CreateSystemServiceManager(IProcessRunner& runner);

}  // namespace setup
