#pragma once

// What the interpreter asks of the wizard dialog runtime: the author's dialogs, preloaded by the
// bootstrap under their keys (the zero-based index of their Display Dialog command in decimal),
// bound to the variables, shown modally or modelessly, and fed with progress. The dialog runtime of
// setup/dialogs (dialog_host.h) implements it over the Qt view or the headless transcript. Every
// call is made on the user-interface thread.

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// Result codes of a display.
inline constexpr std::int64_t DialogNotModal = 0;
inline constexpr std::int64_t DialogCancel = 2;
inline constexpr std::int64_t DialogNext = 6;
inline constexpr std::int64_t DialogBack = 7;
inline constexpr std::int64_t DialogCustom = 8;

struct TDialogDisplay {
  // Modal: the result code. Modeless: the window handle (in a silent run the code 6).
  std::int64_t Value = 0;
  // The name of the control that produced DialogCustom; empty otherwise.
  std::string CustomResult;
};

class IDialogRuntime {
public:
  virtual ~IDialogRuntime() = default;

  // Prepares the runtime for the dialogs of the support folder (which ends with "/") before the
  // first load; text files without byte-order mark are in `codePage` (the payload's).
  virtual void PrepareDialogHost(const std::string& supportFolder, const std::string& codePage) = 0;

  // Loads (or reloads) the dialog of "<path>" (a ".dfm" form description and its ".wdmf" rules)
  // under the key. Returns its window handle. Throws ESetupError when it cannot be loaded.
  virtual std::uintptr_t LoadDialog(const std::string& key, const std::string& formFilePath) = 0;
  virtual bool HasDialog(const std::string& key) const = 0;

  // Connects the dialog's controls to the variables before a display, and disconnects them.
  virtual void BindDialog(const std::string& key) = 0;
  virtual void UnbindDialog(const std::string& key) = 0;

  // Shows the dialog. Modal: waits, handling window messages, until the user chose; the result
  // code and, for DialogCustom, the control name. Modeless: returns the window handle at once.
  // In a silent run nothing is shown and the value is DialogNext. Throws ESetupError when the
  // key was never loaded.
  virtual TDialogDisplay ShowDialog(const std::string& key, bool modal) = 0;

  // Hides the window of the current dialog, if any.
  virtual void HideCurrentDialog() = 0;

  // Hides or shows again (on top, not minimised, in the foreground) a dialog window, for the
  // notification-area commands. 0 is no window; nothing happens.
  virtual void HideWindow(std::uintptr_t window) = 0;
  virtual void RestoreWindow(std::uintptr_t window) = 0;

  // Stops or resumes repainting a dialog window while it is rebound. 0: nothing happens.
  virtual void SetDrawingFrozen(std::uintptr_t window, bool frozen) = 0;

  // Refreshes the progress display from the text and numbers (the text "$DRAV$" takes them from
  // the progress channel) and returns whether the user asked to cancel (DRAV_IsCancelled); with
  // `publishCancel` that answer is also stored in DRAV_thCancelled.
  virtual bool UpdateProgressDisplay(const std::string& text, bool publishCancel,
                                     std::int64_t minimum, std::int64_t maximum,
                                     std::int64_t position) = 0;

  // Frees every dialog; later calls find no dialog.
  virtual void ReleaseDialogs() = 0;

  // The variables that edits hiding their text (with a password character) of the loaded dialogs
  // are bound to: the setup log shows their values masked.
  virtual std::vector<std::string> SecretVariables() const = 0;
};

}  // namespace setup
