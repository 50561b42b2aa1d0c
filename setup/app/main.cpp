// scrivetsetup: the installer engine. A package made by scrivetsetup-build is this program with the
// compiled setup script appended; see docs/setup-bootstrap.md.
#include <clocale>
#include <memory>

#include "setup/app/run_modes.h"
#include "setup/platform/environment.h"
#include "setup/runtime/command_line.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string> all(argv, argv + argc);
  std::vector<std::string> arguments(all.begin() + (argc > 0 ? 1 : 0), all.end());
  const setup::TCommandLine commandLine = setup::ParseCommandLine(arguments, setup::JoinCommandLine(all));

  std::unique_ptr<setup::IEnvironment> environment = setup::CreateSystemEnvironment();
  const std::string executable = environment->ExecutablePath();

  if (commandLine.Headless || commandLine.Silent || !setup::WindowsAvailable(*environment)) {
    return setup::RunHeadless(*environment, executable, commandLine);
  }
  return setup::RunWindowed(*environment, argc, argv, executable, commandLine);
}
