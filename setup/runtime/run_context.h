// What one run of the engine works with, handed explicitly to every part that needs it: the
// system (the environment), the run's state, variables and setup log, and the services of the
// window layer. The program makes one for the run; tests make theirs over fakes. Every reference
// must outlive the run. Services that later parts of the run bring (the installer service driver,
// media acquisition) join here.
#pragma once

namespace setup {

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
};

}  // namespace setup
