/*
 * Ends the run and arranges resuming after a restart. Each ending command only sets EndRequested
 * and leaves stopping to the interpreter. Reboot and Resume first writes a run-once entry holding
 * the setup's command line, named from the product code. DeleteResumeEntry removes that entry from
 * both hives by the same name.
 */
#include "setup/interpreter/commands_ending.h"

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/number_text.h"
#include "setup/platform/environment.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/system_restart.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

std::string ProductCodeOf(const TInterpreterContext& context) {
  const std::string& state = context.Run.State.ProductCode;
  return state.empty() ? context.Script.Lists().FProductCode : state;
}

std::string ResumeValueName(const std::string& productCode) {
  // Skips the first character, the opening brace, and takes up to eight: "{432F7A50-...}" gives
  // "432F7A50". A code of one character or none gives an empty name, which callers treat as no
  // entry.
  return productCode.size() > 1 ? productCode.substr(1, 8) : std::string();
}

void DeleteResumeEntry(TInterpreterContext& context) {
  const std::string name = ResumeValueName(ProductCodeOf(context));
  if (name.empty()) return;
  IRegistry& registry = context.Run.Environment.Registry();
  registry.DeleteValue(THive::CurrentUser, RunOnceKey, name);
  registry.DeleteValue(THive::LocalMachine, RunOnceKey, name);
}

namespace {

void CmdTerminateInstall(TCommandCall& call) { call.Context().EndRequested = true; }

void CmdTerminateWithExitCode(TCommandCall& call) {
  // A parameter that is not a number gives exit code 0.
  call.State().ExitCode = TryTextToInt32(call.Text(1)).value_or(0);
  call.Context().EndRequested = true;
}

void CmdRebootComputer(TCommandCall& call) {
  call.Environment().Restart().RestartMachine();
  call.Context().EndRequested = true;
}

void CmdRebootAndResume(TCommandCall& call) {
  TInterpreterContext& context = call.Context();
  const TSetupState& state = context.Run.State;
  // The package path wins over the executable path, and the rest of the original command line
  // follows after a blank. With "/media/pkg/setup.run" and "/s NAME=x", the value is
  // "/media/pkg/setup.run /s NAME=x". A true ALLUSERS puts the entry under the machine's key,
  // anything else under the current user's.
  std::string command = state.PackagePath.empty() ? state.ExecutablePath : state.PackagePath;
  if (!state.CommandLineRest.empty()) command += " " + state.CommandLineRest;
  const THive hive = TextToBool(call.Variables().GetValue("ALLUSERS")) ? THive::LocalMachine
                                                                       : THive::CurrentUser;
  const std::string name = ResumeValueName(ProductCodeOf(context));
  // A failed registration does not keep the machine from restarting.
  if (!name.empty())
    call.Environment().Registry().WriteValue(hive, RunOnceKey, name, TRegValue::String(command));
  CmdRebootComputer(call);
}

}  // namespace

void RegisterEndingCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::TerminateInstall, CmdTerminateInstall);
  handlers.Register(TCommandId::TerminateWithExitCode, CmdTerminateWithExitCode);
  handlers.Register(TCommandId::RebootComputer, CmdRebootComputer);
  handlers.Register(TCommandId::RebootAndResume, CmdRebootAndResume);
}

}  // namespace setup
