// The engine built without its Qt window layer: every run is headless.
#include "setup/app/run_modes.h"

namespace setup {

bool WindowsAvailable(IEnvironment&) { return false; }

int RunWindowed(IEnvironment& environment, int, char**, const std::string& executablePath,
                const TCommandLine& commandLine) {
  return RunHeadless(environment, executablePath, commandLine);
}

}  // namespace setup
