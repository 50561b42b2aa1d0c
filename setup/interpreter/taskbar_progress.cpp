/*
 * Keeps the taskbar state in step with PROGRESSMODE through the host window.
 * SetTaskbarProgressMode lays a temporary "ERROR" or "PAUSE" over the script's mode and later puts
 * the saved mode back; FPending makes repeated overrides save only the first value.
 */
#include "setup/interpreter/taskbar_progress.h"

#include "setup/interpreter/command_call.h"
#include "setup/platform/host_window.h"
#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

constexpr const char* ModeReason = "SetTaskbarProgressMode";

}  // namespace

TTaskbarProgress::TTaskbarProgress(IHostWindow& host, TVariableManager& variables)
    : FHost(host), FVariables(variables) {}

void TTaskbarProgress::SetTaskbarProgressMode(bool override, bool error) {
  if (override) {
    // Only the first of several overrides saves, so a restore after two overrides brings back the
    // script's mode, not "PAUSE".
    if (!FPending) {
      FSavedMode = FVariables.GetValue("PROGRESSMODE");
      FPending = true;
    }
    FVariables.SetVariable("PROGRESSMODE", error ? "ERROR" : "PAUSE", ModeReason);
  } else {
    // A restore with nothing pending writes the last saved value, empty if none was ever saved.
    FVariables.SetVariable("PROGRESSMODE", FSavedMode, ModeReason);
    FPending = false;
  }
  ShowMode();
}

void TTaskbarProgress::ShowMode() {
  // Upper-casing makes "marquee" and "MARQUEE" the same mode.
  const std::string mode = UpperText(FVariables.GetValue("PROGRESSMODE"));
  if (mode == "MARQUEE") {
    FHost.SetTaskbarState(TTaskbarState::Indeterminate);
  } else if (mode == "ERROR") {
    FHost.SetTaskbarState(TTaskbarState::Error);
  } else if (mode == "PAUSE") {
    FHost.SetTaskbarState(TTaskbarState::Paused);
  } else {
    FHost.SetTaskbarState(TTaskbarState::Normal);
  }
}

void TTaskbarProgress::ShowProgress(std::int64_t position, std::int64_t maximum) {
  const std::string mode = UpperText(FVariables.GetValue("PROGRESSMODE"));
  if (mode == "MARQUEE") {
    FHost.SetTaskbarState(TTaskbarState::Indeterminate);
    return;
  }
  FHost.SetTaskbarState(TTaskbarState::Normal);
  // The position is set in the normal state first; ERROR or PAUSE is then laid over it.
  FHost.SetTaskbarProgress(position, maximum);
  if (mode == "ERROR") FHost.SetTaskbarState(TTaskbarState::Error);
  if (mode == "PAUSE") FHost.SetTaskbarState(TTaskbarState::Paused);
}

void TTaskbarProgress::SetTaskbarOverlay(bool on) {
  FHost.SetTaskbarOverlay(on, on ? FVariables.GetValue("TITLE") : std::string());
}

}  // namespace setup
