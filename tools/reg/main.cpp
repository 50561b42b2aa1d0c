// scrivetsetup-reg: reads and changes the setup engine's registry store from the command line.
#include <iostream>

#include "setup/platform/registry_store.h"
#include "tools/reg/reg_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::unique_ptr<setup::IRegistry> registry = setup::OpenRegistryStore({}, &error);
  if (!error.empty()) std::cerr << "WARNING: " << error << "\n";
  return setup::RunRegCommand(args, *registry, std::cin, std::cout, std::cerr);
}
