#include "setup/interpreter/commands_blocks.h"

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/interpreter_context.h"

namespace setup {
namespace {

// The label named by parameter 1 becomes the next command; open branches and the wizard loop are
// left.
void CmdGoToLabel(TCommandCall& call) {
  TInterpreterContext& context = call.Context();
  // The label's own index becomes the counter, so the Label is the next command taken.
  context.Counter = context.Script.ResolveLabel(call.Text(1));
  context.SkipToBranch = false;
  context.SkipToEnd = false;
  context.ElseIfToEvaluate = -1;
  context.WizardMode = false;
}

void DoNothing(TCommandCall&) {}

}  // namespace

void RegisterBlockCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::GoToLabel, CmdGoToLabel);
  for (const TCommandId id :
       {TCommandId::Label, TCommandId::Comment, TCommandId::Ignore, TCommandId::CodeFoldingRegion})
    handlers.Register(id, DoNothing);
}

}  // namespace setup
