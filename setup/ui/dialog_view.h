#pragma once

// The Qt window backend of the dialog runtime: one TDialogWindow per preloaded dialog, shown,
// placed and waited for as the runtime asks. Use on the QApplication's thread.

#include <map>
#include <memory>

#include "setup/dialogs/dialog_host.h"

namespace setup {

class TDialogWindow;

class TQtDialogWindows : public IDialogWindows {
public:
  // `host` must outlive the object; it hears of close requests and minimised windows.
  explicit TQtDialogWindows(TDialogHost& host);
  ~TQtDialogWindows() override;

  std::uintptr_t CreateDialogWindow(TPoolTemplate& dialog) override;
  void DestroyDialogWindow(TPoolTemplate& dialog) override;
  TWindowRect WorkArea() const override;
  TWindowRect Frame(TPoolTemplate& dialog) const override;
  void MoveDialogWindow(TPoolTemplate& dialog, int left, int top) override;
  void ShowDialogWindow(TPoolTemplate& dialog, bool modal) override;
  void HideDialogWindow(TPoolTemplate& dialog) override;
  void RestoreDialogWindow(TPoolTemplate& dialog) override;
  void WaitForResult(TPoolTemplate& dialog) override;
  void SetDrawingFrozen(TPoolTemplate& dialog, bool frozen) override;
  void ProgressShown(TPoolTemplate&, const TProgressValues&) override {}

  // The window of a dialog; nullptr when it has none.
  TDialogWindow* Window(TPoolTemplate& dialog) const;

private:
  TDialogHost& FHost;
  std::map<TPoolTemplate*, std::unique_ptr<TDialogWindow>> FWindows;
};

}  // namespace setup
