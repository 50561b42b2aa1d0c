/*
 * Serves the dialog runtime for a run without windows. Loading records each dialog under its
 * upper-cased key as a display name plus a counter-issued window number. Showing asks the headless
 * user interface for an answer and maps it to a result code. A silent run skips both the questions
 * and the progress output. Progress lines are noted only while a dialog is current and only when
 * the text changes.
 */
#include "setup/interpreter/headless_dialog_runtime.h"

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/number_text.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

THeadlessDialogRuntime::THeadlessDialogRuntime(THeadlessUserInterface& userInterface,
                                               TVariableManager& variables, const TSetupState& state)
    : FUserInterface(userInterface), FVariables(variables), FState(state) {}

std::uintptr_t THeadlessDialogRuntime::LoadDialog(const std::string& key,
                                                  const std::string& formFilePath) {
  // The form file's name without its folder and its extension.
  std::string name = formFilePath.substr(formFilePath.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  // "forms/Welcome.dfm" gives "Welcome". A name that only starts with a dot keeps it.
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  // Each load, including a reload under the same key, gets a fresh number that replaces the old
  // entry.
  const std::uintptr_t window = FNextWindow++;
  FDialogs[UpperText(key)] = TDialog{name, window};
  return window;
}

bool THeadlessDialogRuntime::HasDialog(const std::string& key) const {
  return FDialogs.count(UpperText(key)) > 0;
}

const THeadlessDialogRuntime::TDialog& THeadlessDialogRuntime::Find(const std::string& key) const {
  const auto found = FDialogs.find(UpperText(key));
  if (found == FDialogs.end()) throw ESetupError("Dialog not loaded: " + key);
  return found->second;
}

// Binding only checks that the key was loaded, raising ESetupError otherwise.
void THeadlessDialogRuntime::BindDialog(const std::string& key) { Find(key); }

void THeadlessDialogRuntime::UnbindDialog(const std::string&) {}

TDialogDisplay THeadlessDialogRuntime::ShowDialog(const std::string& key, bool modal) {
  const TDialog& dialog = Find(key);
  // The cancel flag is reset before every display, silent or not.
  FVariables.SetVariable("DRAV_IsCancelled", "FALSE", "ShowDesign");
  FCurrentKey = UpperText(key);
  // A silent or modeless display leaves FCurrentKey set. While a modeless dialog is up, its
  // progress lines are noted.
  if (FState.Silent) return {DialogNext, std::string()};
  if (!modal) {
    FUserInterface.Note("[Dialog] " + dialog.Name + " (modeless)");
    return {static_cast<std::int64_t>(dialog.Window), std::string()};
  }
  // "NEXT" is passed as the default answer. An answer other than NEXT, BACK or CANCEL is taken as
  // the custom control's name.
  const std::string answer = FUserInterface.AskDialog(dialog.Name, "NEXT");
  FCurrentKey.clear();
  if (answer == "NEXT") return {DialogNext, std::string()};
  if (answer == "BACK") return {DialogBack, std::string()};
  if (answer == "CANCEL") {
    FVariables.SetVariable("DRAV_IsCancelled", "TRUE", "ShowDesign");
    return {DialogCancel, std::string()};
  }
  return {DialogCustom, answer};
}

void THeadlessDialogRuntime::HideCurrentDialog() { FCurrentKey.clear(); }

void THeadlessDialogRuntime::HideWindow(std::uintptr_t) {}

void THeadlessDialogRuntime::RestoreWindow(std::uintptr_t) {}

bool THeadlessDialogRuntime::UpdateProgressDisplay(const std::string& text, bool publishCancel,
                                                   std::int64_t minimum, std::int64_t maximum,
                                                   std::int64_t position) {
  // The cancel answer always comes from DRAV_IsCancelled, even in a silent run.
  const bool cancel = TextToBool(FVariables.GetValue("DRAV_IsCancelled"));
  if (publishCancel) FVariables.SetVariable("DRAV_thCancelled", BoolToText(cancel), "ShowDesign");
  if (FState.Silent) return cancel;
  std::string shown = text;
  if (text == "$DRAV$") {
    shown = FVariables.GetValue("DRAV_thProgressText");
    // A progress variable that is not a number falls back to 0, 100 or 0.
    position = TryTextToInt64(FVariables.GetValue("DRAV_thProgress")).value_or(0);
    maximum = TryTextToInt64(FVariables.GetValue("DRAV_thMax")).value_or(100);
    minimum = TryTextToInt64(FVariables.GetValue("DRAV_thMin")).value_or(0);
  }
  const std::int64_t range = maximum - minimum;
  // With minimum 0, maximum 200 and position 50 the line shows 25%. A range of zero or less shows
  // 0%.
  const std::int64_t percent = range > 0 ? (position - minimum) * 100 / range : 0;
  const std::string line = "[Progress] " + shown + " (" + std::to_string(percent) + "%)";
  // Identical consecutive lines are noted once, and nothing is noted while no dialog is current.
  if (!FCurrentKey.empty() && line != FLastProgressLine) {
    FLastProgressLine = line;
    FUserInterface.Note(line);
  }
  return cancel;
}

void THeadlessDialogRuntime::ReleaseDialogs() {
  FDialogs.clear();
  // Clearing the key also stops progress lines until the next display.
  FCurrentKey.clear();
}

}  // namespace setup
