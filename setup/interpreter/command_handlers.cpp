/*
 * Keeps one handler slot per command id and runs the built-in command at a script index through
 * it. BuiltInHandlers fills its table once, on first use, by calling each command group's Register
 * function. RunBuiltInCommand looks up the command's id there and passes the handler a
 * TCommandCall built with the command's schema row.
 */
#include "setup/interpreter/command_handlers.h"

#include <stdexcept>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/commands_applying.h"
#include "setup/interpreter/commands_blocks.h"
#include "setup/interpreter/commands_deferred.h"
#include "setup/interpreter/commands_dialogs.h"
#include "setup/interpreter/commands_ending.h"
#include "setup/interpreter/commands_messages.h"
#include "setup/interpreter/commands_platform_services.h"
#include "setup/interpreter/commands_system_queries.h"
#include "setup/interpreter/commands_text_files.h"
#include "setup/interpreter/commands_variables.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/runtime/setup_error.h"

namespace setup {

void TCommandHandlers::Register(TCommandId id, TCommandHandler handler) {
  // at throws for an id past the table. A second registration for the same id throws
  // std::logic_error instead of replacing the first.
  TCommandHandler& slot = FHandlers.at(static_cast<std::size_t>(id));
  if (slot != nullptr)
    throw std::logic_error(std::string("A handler for ") + CommandName(id) + " is registered twice");
  slot = handler;
}

TCommandHandler TCommandHandlers::Find(TCommandId id) const {
  const std::size_t slot = static_cast<std::size_t>(id);
  // Unlike Register, an id past the table gives null.
  return slot < FHandlers.size() ? FHandlers[slot] : nullptr;
}

const TCommandHandlers& BuiltInHandlers() {
  static const TCommandHandlers handlers = [] {
    TCommandHandlers all;
    RegisterBlockCommands(all);
    RegisterVariableCommands(all);
    RegisterTextFileCommands(all);
    RegisterMessageCommands(all);
    RegisterEndingCommands(all);
    RegisterDialogCommands(all);
    RegisterDeferredCommands(all);
    RegisterApplyingCommands(all);
    RegisterPlatformServiceCommands(all);
    RegisterSystemQueryCommands(all);
    return all;
  }();
  return handlers;
}

void RunBuiltInCommand(TInterpreterContext& context, int index) {
  const TScriptCommand& command = context.Script.Command(index);
  // A command whose id is None runs nothing.
  if (command.FId == TCommandId::None) return;
  const TCommandHandler handler = BuiltInHandlers().Find(command.FId);
  // A command with no handler stops the script with a run-time error naming it, instead of passing
  // as if it had run.
  if (handler == nullptr)
    throw ESetupError(command.FName + " is not available in this version of ScrivetSetup.");
  TCommandCall call(context, index, &CommandSchema(command.FId));
  handler(call);
}

}  // namespace setup
