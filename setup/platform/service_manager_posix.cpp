/*
 * Implements the service manager by running `systemctl show` through the given process runner and
 * passing its output to ServiceStateFromProperties. A failed run or a nonzero exit gives
 * NotInstalled.
 */
#include "setup/platform/process_runner.h"
#include "setup/platform/service_manager.h"

namespace setup {

namespace {

class TSystemdServiceManager : public IServiceManager {
public:
  explicit TSystemdServiceManager(IProcessRunner& runner) : FRunner(runner) {}

  TServiceState State(const std::string& name) override {
    // Empty names and names starting with '-' are refused before anything runs; the "--" argument
    // also keeps systemctl from reading the name as an option.
    if (name.empty() || name[0] == '-') return TServiceState::NotInstalled;
    TProgramRequest request;
    request.Arguments = {"systemctl", "show", "--property=LoadState,ActiveState,SubState,FreezerState", "--", name};
    // 10000 is the ten-second limit.
    request.TimeLimit = 10000;
    TProgramResult result;
    if (!FRunner.Run(request, result).Ok() || result.ExitCode != 0) return TServiceState::NotInstalled;
    return ServiceStateFromProperties(result.Output);
  }

private:
  IProcessRunner& FRunner;
};

}  // namespace

std::unique_ptr<IServiceManager> CreateSystemServiceManager(IProcessRunner& runner) {
  return std::make_unique<TSystemdServiceManager>(runner);
}

}  // namespace setup
