// The engine's side of the window module (built with the window layer; this file itself uses no Qt):
// the module is loaded only for a windowed run, so a silent or headless run never needs Qt.
#include <iostream>
#include <memory>

#include "setup/app/run_modes.h"
#include "setup/platform/environment.h"

namespace setup {
namespace {

// The loaded window module, never closed; kept here so that a leak checker does not take it for lost.
ILibrary* volatile GWindowedModule = nullptr;

}  // namespace

bool WindowsAvailable(IEnvironment& environment) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (!environment.Variable(name).value_or("").empty()) return true;
  }
  return false;
}

int RunWindowed(IEnvironment& environment, int argc, char** argv, const std::string& executablePath,
                const TCommandLine& commandLine) {
  const std::string::size_type slash = executablePath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string("./") : executablePath.substr(0, slash + 1);
  std::unique_ptr<ILibrary> module;
  TStatus status = environment.LoadLibrary(folder + kWindowedModuleName, module);
  void* entry = status.Ok() ? module->Symbol(kWindowedEntryName) : nullptr;
  if (entry == nullptr) {
    const std::string reason = status.Ok() ? std::string("it has no entry point") : status.Message();
    std::cerr << "The windows cannot be shown (" << reason << "); the setup runs in the terminal.\n";
    return RunHeadless(environment, executablePath, commandLine);
  }
  // Qt stays loaded to the end of the process: its exit handlers run then.
  GWindowedModule = module.release();
  return reinterpret_cast<TWindowedEntry>(entry)(environment, argc, argv, executablePath, commandLine);
}

}  // namespace setup
