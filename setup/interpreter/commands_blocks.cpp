#include "setup/interpreter/commands_blocks.h"

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/interpreter_context.h"

namespace setup {

void CmdGoToLabel(TCommandCall& call) {
  TInterpreterContext& context = call.Context();
  // The label's own index becomes the counter, so the "Label" is the next command taken.
  context.Counter = context.Script.ResolveLabel(call.Text(1));
  context.SkipToBranch = false;
  context.SkipToEnd = false;
  context.ElseIfToEvaluate = -1;
  context.WizardMode = false;
}

}  // namespace setup
