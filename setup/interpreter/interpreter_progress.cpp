/*
 * Pushes PROGRESSTEXT and PROGRESS to the progress channel and the modeless dialog, and skips the
 * work when neither has changed since the last call.
 */
#include "setup/interpreter/interpreter_progress.h"

#include "setup/interpreter/dialog_runtime.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/number_text.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

void RefreshProgressDisplay(TInterpreterContext& context, bool force) {
  if (context.ModelessWindow == 0) return;
  TVariableManager& variables = context.Run.Variables;
  const std::string text = variables.GetValue("PROGRESSTEXT");
  const std::int32_t position = TextToInt32(variables.GetValue("PROGRESS"));
  // The last values live in the context, so unchanged values cause no report. The position is
  // always reported against a fixed 0 to 100 range.
  if (!force && text == context.LastProgressText && position == context.LastProgressPosition) return;
  context.LastProgressText = text;
  context.LastProgressPosition = position;
  variables.ReportProgress(text, 0, 100, position);
  context.Run.Dialogs.UpdateProgressDisplay("$DRAV$", false, 0, 0, 0);
}

}  // namespace setup
