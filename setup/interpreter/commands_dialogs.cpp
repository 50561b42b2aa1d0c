/*
 * Runs Display Dialog and Hide Dialog against the dialog runtime, keeping their state in the
 * interpreter context. That state is the current dialog's key, a key left to unbind at the next
 * display, the modeless window and the wizard direction. A dialog is keyed by its command's index,
 * so each Display Dialog command uses its own loaded dialog. The window handle is mirrored into
 * WINDOWHANDLE, and the result reaches the script through DialogResultWord.
 */
#include "setup/interpreter/commands_dialogs.h"

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/dialog_runtime.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

// An empty word makes Display Dialog leave the result variable untouched.
std::string DialogResultWord(std::int64_t code, const std::string& customResult) {
  switch (code) {
    case DialogNotModal: return "NOTMODAL";
    case DialogCancel: return "CANCEL";
    case DialogNext: return "NEXT";
    case DialogBack: return "BACK";
    case DialogCustom: return UpperText(customResult);
    default: return std::string();
  }
}

namespace {

void CmdDisplayDialog(TCommandCall& call) {
  TInterpreterContext& context = call.Context();
  TVariableManager& variables = call.Variables();
  IDialogRuntime& dialogs = call.Run().Dialogs;

  // An empty parameter 4 means no condition. Otherwise the named variable's value is expanded and
  // read as a truth. When it equals parameter 6, the command does nothing: a value "TRUE" with
  // parameter 6 "TRUE" skips the dialog.
  if (!call.Raw(4).empty()) {
    const std::string condition = variables.Expand(variables.GetValue(call.VariableName(4)));
    if (TextToBool(condition) == call.Truth(6)) return;
  }

  const std::string key = std::to_string(call.Index());
  if (!dialogs.HasDialog(key)) throw ESetupError("Dialog not loaded: " + call.Raw(1));
  // The dialog left by the previous modal display or by Hide Dialog is unbound only now, just
  // before the next one is bound.
  if (!context.DialogToUnbind.empty()) {
    dialogs.UnbindDialog(context.DialogToUnbind);
    context.DialogToUnbind.clear();
  }
  context.CurrentDialogKey = key;

  // The modeless window's drawing is frozen during the bind and thawed on both paths, so a failing
  // bind is rethrown without leaving the window frozen.
  dialogs.SetDrawingFrozen(context.ModelessWindow, true);
  try {
    dialogs.BindDialog(key);
  } catch (...) {
    dialogs.SetDrawingFrozen(context.ModelessWindow, false);
    throw;
  }
  dialogs.SetDrawingFrozen(context.ModelessWindow, false);

  std::int64_t result = 0;
  std::string custom;
  // Wizard mode always shows the dialog modally and leaves WINDOWHANDLE alone. Outside it,
  // parameter 3 asks for a modal display, which resets the handle to 0. A modeless display returns
  // the window handle in Value; that becomes the new modeless window and is reported as NOTMODAL.
  if (context.WizardMode) {
    const TDialogDisplay display = dialogs.ShowDialog(key, true);
    result = display.Value;
    custom = display.CustomResult;
    context.DialogToUnbind = key;
  } else if (call.Truth(3)) {
    const TDialogDisplay display = dialogs.ShowDialog(key, true);
    result = display.Value;
    custom = display.CustomResult;
    context.ModelessWindow = 0;
    variables.SetVariable("WINDOWHANDLE", "0", call.Name());
    context.DialogToUnbind = key;
  } else {
    const TDialogDisplay display = dialogs.ShowDialog(key, false);
    context.ModelessWindow = static_cast<std::uintptr_t>(display.Value);
    variables.SetVariable("WINDOWHANDLE", std::to_string(display.Value), call.Name());
    result = DialogNotModal;
  }

  const std::string word = DialogResultWord(result, custom);
  if (!word.empty()) call.StoreResult(2, word);

  // Only NEXT, BACK and CANCEL change the direction. A custom result keeps the previous one.
  if (context.WizardMode) {
    if (result == DialogNext) context.WizardDirection = 1;
    if (result == DialogBack) context.WizardDirection = -1;
    if (result == DialogCancel) context.WizardDirection = 0;
  }
}

// The current key moves to the unbind slot, so the next Display Dialog unbinds it. The modeless
// window and WINDOWHANDLE are reset even when no dialog was current.
void CmdHideDialog(TCommandCall& call) {
  TInterpreterContext& context = call.Context();
  call.Run().Dialogs.HideCurrentDialog();
  if (!context.CurrentDialogKey.empty()) {
    context.DialogToUnbind = context.CurrentDialogKey;
    context.CurrentDialogKey.clear();
  }
  context.ModelessWindow = 0;
  call.Variables().SetVariable("WINDOWHANDLE", "0", call.Name());
}

}  // namespace

void RegisterDialogCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::DisplayDialog, CmdDisplayDialog);
  handlers.Register(TCommandId::HideDialog, CmdHideDialog);
}

}  // namespace setup
