// What one run of the engine works with, handed explicitly to every part that needs it: the
// system (the environment), the run's state, variables and setup log, and the services of the
// window layer. The program makes one for the run; tests make theirs over fakes. Every reference
// must outlive the run.
//
// Where a service joins: what the engine asks of the operating system (the registry store, a
// process runner, the service manager, the task scheduler) is an accessor of IEnvironment, like
// Registry(); a service of the run itself (the installer service driver, the downloader) is one
// more member here, like Dialogs. Command handlers reach both through TCommandCall (Run(),
// Environment()), the bootstrap and the engine cache through the context they are given.
#pragma once

namespace setup {

namespace installer {
class IInstallerService;
}

class IDialogRuntime;
class IEnvironment;
class IHostWindow;
class IMessagePump;
class IUserInterface;
class TSetupLog;
class TVariableManager;
struct TSetupState;

struct TRunContext {
  IEnvironment& Environment;
  TSetupState& State;
  TVariableManager& Variables;
  TSetupLog& Log;
  IUserInterface& UserInterface;  // the engine's own boxes and prompts
  IHostWindow& HostWindow;
  IMessagePump& Pump;
  IDialogRuntime& Dialogs;  // the author's wizard dialogs
  // Installs, repairs, modifies, patches and removes the product for the apply commands.
  installer::IInstallerService& Installer;
};

}  // namespace setup
