#pragma once

// The built-in commands' handlers, by schema identifier. Each family file registers its own
// (RegisterVariableCommands and the others); adding a command is its schema row plus its handler.

#include <array>

#include "setup/script/command_schema.h"

namespace setup {

class TCommandCall;
struct TInterpreterContext;

// Reads its parameters through the call, does its work and returns, or raises a run-time error
// (ESetupError), or sets TInterpreterContext::EndRequested.
using TCommandHandler = void (*)(TCommandCall& call);

class TCommandHandlers {
public:
  // Throws std::logic_error when the identifier has a handler already.
  void Register(TCommandId id, TCommandHandler handler);
  // Null when the command has no handler in this version.
  TCommandHandler Find(TCommandId id) const;

private:
  std::array<TCommandHandler, CommandCount> FHandlers{};
};

// Every family's handlers, registered once.
const TCommandHandlers& BuiltInHandlers();

// Runs the built-in command at `index` with its handler. A command of the schema without a
// handler raises the run-time error "<name> is not available in this version of ScrivetSetup.";
// a name that is not in the schema does nothing.
void RunBuiltInCommand(TInterpreterContext& context, int index);

}  // namespace setup
