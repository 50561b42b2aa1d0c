#include "setup/app/run_modes.h"

namespace setup {

int RunWindowed(int, char**, const std::string& executablePath, const TCommandLine& commandLine) {
  // The Qt user interface and dialog runtime are not wired yet: run headless meanwhile.
  return RunHeadless(executablePath, commandLine);
}

}  // namespace setup
