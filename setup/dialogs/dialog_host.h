#pragma once

// The wizard dialog runtime: the table of preloaded dialogs and the display state of the process
// (current dialog, placement of the last dialog, the notification-area state), on top of a
// window backend - the Qt view (setup/ui/dialog_view.h) or the headless transcript
// (headless_dialog_backend.h). All calls are made on the user-interface thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "setup/dialogs/dialog_services.h"
#include "setup/dialogs/pool_template.h"
#include "setup/interpreter/dialog_runtime.h"

namespace setup {

struct TWindowRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// What a window system does for the runtime. Handles are never 0.
class IDialogWindows {
public:
  virtual ~IDialogWindows() = default;
  // Makes the (hidden) window of a loaded dialog and returns its handle.
  virtual std::uintptr_t CreateDialogWindow(TPoolTemplate& dialog) = 0;
  virtual void DestroyDialogWindow(TPoolTemplate& dialog) = 0;
  // The screen area dialogs are centred in.
  virtual TWindowRect WorkArea() const = 0;
  // Where the dialog's window is and how large it is, frame included.
  virtual TWindowRect Frame(TPoolTemplate& dialog) const = 0;
  virtual void MoveDialogWindow(TPoolTemplate& dialog, int left, int top) = 0;
  // Shows the window on top with the focus (modal: the engine waits for its result).
  virtual void ShowDialogWindow(TPoolTemplate& dialog, bool modal) = 0;
  virtual void HideDialogWindow(TPoolTemplate& dialog) = 0;
  // Shows the window again, un-minimised, on top and in the foreground.
  virtual void RestoreDialogWindow(TPoolTemplate& dialog) = 0;
  // Handles window messages (or answers) until the dialog's result is no longer kResultWaiting.
  virtual void WaitForResult(TPoolTemplate& dialog) = 0;
  virtual void SetDrawingFrozen(TPoolTemplate& dialog, bool frozen) = 0;
  // A refresh of the progress display reached the current dialog.
  virtual void ProgressShown(TPoolTemplate& dialog, const TProgressValues& values) = 0;
};

class TDialogHost : public IDialogRuntime {
public:
  // `services` must outlive the host; `windows` may be set later (SetWindows) but before the first
  // load, and must outlive the host or be taken away first (SetWindows(nullptr)).
  TDialogHost(TDialogServices& services, IDialogWindows* windows);
  ~TDialogHost() override;

  void SetWindows(IDialogWindows* windows) { FWindows = windows; }
  TDialogContext& Context() { return FContext; }

  // Remembers the support folder (a trailing "/" added) and the code page of the author's text
  // files, sets the recentre flag, starts with an empty table and no current dialog, and sets
  // DRAV_IsCancelled to "FALSE".
  void PrepareDialogHost(const std::string& supportFolder, const std::string& codePage) override;

  // Reads "<path>" and "<path>.wdmf" (exact names first, then ignoring letter case), parses both
  // and makes the window. Throws EFormError for a description or rule file that cannot be used
  // and ESetupError for one that is missing or unreadable.
  std::uintptr_t LoadDialog(const std::string& key, const std::string& formFilePath) override;
  bool HasDialog(const std::string& key) const override;
  void BindDialog(const std::string& key) override;
  void UnbindDialog(const std::string& key) override;
  TDialogDisplay ShowDialog(const std::string& key, bool modal) override;
  void HideCurrentDialog() override;
  void HideWindow(std::uintptr_t window) override;
  void RestoreWindow(std::uintptr_t window) override;
  void SetDrawingFrozen(std::uintptr_t window, bool frozen) override;
  bool UpdateProgressDisplay(const std::string& text, bool publishCancel, std::int64_t minimum,
                             std::int64_t maximum, std::int64_t position) override;
  void ReleaseDialogs() override;
  std::vector<std::string> SecretVariables() const override;

  // Shows the current dialog again: a form postponed while the dialogs were hidden in the
  // notification area is shown first and becomes the current window.
  void RestoreFromTray();
  // The user minimised a dialog: with the notification-area icon shown it is hidden there.
  void DialogMinimised(TPoolTemplate& dialog);
  // The user asked to close a dialog window: it stays and is brought back instead.
  void CloseRequested(TPoolTemplate& dialog);

  TPoolTemplate* Dialog(const std::string& key);
  TPoolTemplate* DialogOfWindow(std::uintptr_t window);
  const std::string& CurrentDialogKey() const { return FCurrentKey; }
  bool TrayHidden() const { return FTrayHidden; }

private:
  TPoolTemplate& Find(const std::string& key);
  void Place(TPoolTemplate& dialog);
  void Show(TPoolTemplate& dialog, bool modal);
  void RememberPosition(TPoolTemplate& dialog);

  TDialogServices& FServices;
  IDialogWindows* FWindows;
  TDialogContext FContext;
  std::map<std::string, std::unique_ptr<TPoolTemplate>> FDialogs;
  std::string FCurrentKey;
  TPoolTemplate* FShown = nullptr;      // the dialog window on screen
  TPoolTemplate* FPostponed = nullptr;  // to be shown when the dialogs come back from the tray
  bool FTrayHidden = false;
  bool FRecentre = true;
  int FLastLeft = 0;
  int FLastTop = 0;
  int FLastWidth = 0;
  int FLastHeight = 0;
};

}  // namespace setup
