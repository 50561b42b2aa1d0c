/*
 * Runs dialogs without a display. A modal dialog's description goes to IDialogAnswers, and its
 * answer is turned into a click on a button found by tag (1 Next, 2 Back, 5 custom by name) or
 * into a result set directly. Window handles and frames are only bookkeeping: FFrames is keyed by
 * the dialog's address, and FLastProgressLine is shared so repeated progress lines are dropped
 * until a modeless dialog is shown. THeadlessDialogClock holds timers in a map until a waiting
 * loop calls RunDueTimers.
 */
#include "setup/dialogs/headless_dialog_backend.h"

#include <algorithm>

#include "setup/dialogs/dialog_transcript.h"
#include "setup/dialogs/text_compare.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

// Drops the text from the last dot onward: "Welcome.dfm" gives "Welcome", and a name without a dot
// comes back whole.
std::string Stem(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// Lines are separated by "\n", with no trailing newline.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\n";
    text += lines[i];
  }
  return text;
}

// The enabled clickable control of a role tag; -1 when the dialog has none.
int RoleControl(const TDialogForm& form, std::int64_t tag, bool& disabledOnly) {
  // The search skips control 0, and the first enabled, visible match wins. disabledOnly ends true
  // when at least one control carried the tag but none was enabled and visible.
  disabledOnly = false;
  for (int c = 1; c < form.Count(); ++c) {
    if (!IsClickable(form.Control(c).Kind) || form.Tag(c) != tag) continue;
    if (form.Bool(c, "Enabled", true) && form.Bool(c, "Visible", true)) return c;
    disabledOnly = true;
  }
  return -1;
}

}  // namespace

std::string TUserInterfaceAnswers::AskDialog(const std::string& request, const std::string& fallback) {
  return FUserInterface.AskDialog(request, fallback);
}

void TUserInterfaceAnswers::Note(const std::string& line) { FUserInterface.Note(line); }

// Ids start at 1 and only grow. A negative delay is clamped to 0, so the timer is due at the next
// RunDueTimers.
IDialogClock::TTimerId THeadlessDialogClock::StartTimer(int milliseconds, std::function<void()> expired) {
  const TTimerId id = ++FLastId;
  FTimers[id] = TTimer{FNow() + static_cast<std::uint64_t>(std::max(0, milliseconds)), std::move(expired)};
  return id;
}

void THeadlessDialogClock::StopTimer(TTimerId id) { FTimers.erase(id); }

// Due timers are collected first and sorted by due time, then id, so callbacks that start or stop
// timers cannot disturb the iteration. A timer stopped by an earlier callback fails the find and
// is skipped. Timers started during the run are not in `due` and wait. Each timer is erased before
// its callback runs, so stopping it from inside the callback does nothing.
void THeadlessDialogClock::RunDueTimers() {
  const std::uint64_t now = FNow();
  std::vector<std::pair<std::uint64_t, TTimerId>> due;
  for (const auto& [id, timer] : FTimers)
    if (timer.Due <= now) due.emplace_back(timer.Due, id);
  std::sort(due.begin(), due.end());
  for (const auto& [when, id] : due) {
    const auto found = FTimers.find(id);
    if (found == FTimers.end()) continue;
    std::function<void()> expired = std::move(found->second.Expired);
    FTimers.erase(found);
    expired();
  }
}

// Handles are a counter starting at 1000. The frame starts at the origin with the dialog's client
// size.
std::uintptr_t THeadlessDialogBackend::CreateDialogWindow(TPoolTemplate& dialog) {
  FFrames[&dialog] = TWindowRect{0, 0, dialog.ClientWidth(), dialog.ClientHeight()};
  return FNextWindow++;
}

// A dialog with no recorded frame gets a fresh one without it being stored.
TWindowRect THeadlessDialogBackend::Frame(TPoolTemplate& dialog) const {
  const auto found = FFrames.find(&dialog);
  if (found != FFrames.end()) return found->second;
  return TWindowRect{0, 0, dialog.ClientWidth(), dialog.ClientHeight()};
}

// For an unrecorded dialog, operator[] inserts a default-constructed frame and only Left and Top
// are set.
void THeadlessDialogBackend::MoveDialogWindow(TPoolTemplate& dialog, int left, int top) {
  TWindowRect& frame = FFrames[&dialog];
  frame.Left = left;
  frame.Top = top;
}

// The first described line becomes "Stem (modeless): text". For example, "Welcome.dfm" with first
// line "Setup" gives "Welcome: Setup".
std::string THeadlessDialogBackend::Heading(const TPoolTemplate& dialog) const {
  std::vector<std::string> lines = DescribeDialog(dialog);
  lines.front() = Stem(dialog.SourceName()) + (dialog.NotModal() ? " (modeless)" : "") +
                  (lines.front().empty() ? std::string() : ": " + lines.front());
  return Join(lines);
}

void THeadlessDialogBackend::ShowDialogWindow(TPoolTemplate& dialog, bool modal) {
  // A modal dialog is written together with its answer in WaitForResult.
  if (modal) return;  // written with its answer by WaitForResult
  FAnswers.Note("[Dialog] " + Heading(dialog));
  // Clearing makes the first progress line after a modeless dialog always be written, even if it
  // repeats the last one.
  FLastProgressLine.clear();
}

void THeadlessDialogBackend::WaitForResult(TPoolTemplate& dialog) {
  // When the answers run out, "NEXT" is used.
  const std::string answer = FAnswers.AskDialog(Heading(dialog), "NEXT");
  const TDialogForm& form = dialog.Form();
  if (answer == "CANCEL") {
    // A cancel clicks nothing. It only marks the context and the result.
    FContext.Set("DRAV_IsCancelled", "TRUE", "ShowDesign");
    dialog.SetResult(kResultCancel);
    return;
  }
  if (answer == "NEXT" || answer == "BACK") {
    const std::int64_t tag = answer == "NEXT" ? 1 : 2;
    bool disabledOnly = false;
    const int control = RoleControl(form, tag, disabledOnly);
    // Clicking lets the page's rules run. If no button exists or the click leaves the result
    // waiting, the result is forced, so a disabled button never blocks the run.
    if (control >= 0) dialog.Clicked(control);
    if (dialog.Result() == kResultWaiting) {
      if (disabledOnly) FAnswers.Note("[Note] the page's " + std::string(tag == 1 ? "Next" : "Back") +
                                      " button is disabled; the answer file passes the page anyway");
      dialog.SetResult(tag == 1 ? kResultNext : kResultBack);
    }
    return;
  }
  for (int c = 1; c < form.Count(); ++c) {
    const TDialogControl& control = form.Control(c);
    // The name is matched without regard to case, and the first tag-5 match is used. A click that
    // leaves the result waiting is treated as a disabled button and raises an error.
    if (IsClickable(control.Kind) && form.Tag(c) == 5 && SameTextIgnoringCase(control.Name, answer)) {
      dialog.Clicked(c);
      if (dialog.Result() == kResultWaiting) {
        throw ESetupError("The answer " + answer + " names the button " + control.Name + " of the dialog " +
                          Stem(dialog.SourceName()) + ", which is disabled");
      }
      return;
    }
  }
  throw ESetupError("The answer " + answer + " names no button of the dialog " + Stem(dialog.SourceName()) +
                    "; answer NEXT, BACK, CANCEL or the name of a custom (tag 5) button");
}

void THeadlessDialogBackend::ProgressShown(TPoolTemplate&, const TProgressValues& values) {
  // Working in long double keeps the differences from overflowing, and truncation drops the
  // fraction. For example, Minimum 0, Maximum 200 and Position 50 give 25%. An empty or inverted
  // range gives 0%, and a position outside the range is clamped to 0 or 100.
  const long double range = static_cast<long double>(values.Maximum) - static_cast<long double>(values.Minimum);
  const long double done = static_cast<long double>(values.Position) - static_cast<long double>(values.Minimum);
  const auto percent = range > 0 ? static_cast<std::int64_t>(std::clamp<long double>(done * 100 / range, 0, 100)) : 0;
  const std::string line = "[Progress] " + values.Text + " (" + std::to_string(percent) + "%)";
  // An identical line, with the same text and percentage, is not written again.
  if (line == FLastProgressLine) return;
  FLastProgressLine = line;
  FAnswers.Note(line);
}

}  // namespace setup
