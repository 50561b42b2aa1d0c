// scrivetsetup: the installer engine. A package made by scrivetsetup-build is this program with the
// compiled setup script appended; see docs/setup-bootstrap.md.
#include <clocale>
#include <filesystem>
#include <iostream>
#include <memory>

#include "setup/app/run_modes.h"
#include "setup/runtime/command_line.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string> all(argv, argv + argc);
  std::vector<std::string> arguments(all.begin() + (argc > 0 ? 1 : 0), all.end());
  const setup::TCommandLine commandLine = setup::ParseCommandLine(arguments, setup::JoinCommandLine(all));

  std::error_code ec;
  std::string executable = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec || executable.empty()) executable = std::filesystem::absolute(argc > 0 ? argv[0] : "", ec).string();

  if (commandLine.Headless || commandLine.Silent || !setup::WindowsAvailable()) {
    return setup::RunHeadless(executable, commandLine);
  }
  return setup::RunWindowed(argc, argv, executable, commandLine);
}
