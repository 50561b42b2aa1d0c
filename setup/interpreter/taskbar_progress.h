#pragma once

// The taskbar progress state of the setup: it follows the variable PROGRESSMODE ("MARQUEE"
// indeterminate, "ERROR" error, "PAUSE" paused, anything else normal), and engine boxes and prompts
// pause it (or show the error state) while they are open. The state logic lives here; the host
// window shows it where the desktop can. Calls are made on the user-interface thread.

#include <cstdint>
#include <string>

namespace setup {

class IHostWindow;
class TVariableManager;

class TTaskbarProgress {
public:
  // Both must outlive the object.
  TTaskbarProgress(IHostWindow& host, TVariableManager& variables);

  // override: saves PROGRESSMODE (unless a saved value is pending) and replaces it by "ERROR"
  // (error) or "PAUSE". Not override: PROGRESSMODE receives the value saved last (empty when
  // none was ever saved) and nothing is pending any more. Then the taskbar shows PROGRESSMODE.
  void SetTaskbarProgressMode(bool override, bool error);

  // The progress display's refresh: for any mode but "MARQUEE" the normal state with the
  // position and maximum, then the error or paused state for "ERROR" or "PAUSE"; "MARQUEE" shows
  // the indeterminate state.
  void ShowProgress(std::int64_t position, std::int64_t maximum);

  // Puts the overlay icon on the taskbar button with the description TITLE, or takes it off.
  void SetTaskbarOverlay(bool on);

  bool SavedModePending() const { return FPending; }

private:
  void ShowMode();

  IHostWindow& FHost;
  TVariableManager& FVariables;
  std::string FSavedMode;
  bool FPending = false;
};

}  // namespace setup
