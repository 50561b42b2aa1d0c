#pragma once

// The Qt window of one author's dialog: a top-level dialog with its own taskbar button whose
// controls are real Qt widgets at the description's positions and sizes. It draws the dialog
// model (TPoolTemplate) and hands every user action to it; the model tells it what changed.
// Use on the QApplication's thread.

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "setup/dialogs/pool_template.h"

class QEventLoop;

namespace setup {

class TControlView;
class TDialogHost;

class TDialogWindow : public QDialog, public IDialogObserver {
  Q_OBJECT
public:
  // `dialog` must outlive the window; `host` (may be null) hears of close requests and
  // minimising; relative files (animations) are found in `supportFolder`.
  TDialogWindow(TPoolTemplate& dialog, TDialogHost* host, std::string supportFolder);
  ~TDialogWindow() override;

  TPoolTemplate& Dialog() { return FDialog; }
  const std::string& SupportFolder() const { return FSupportFolder; }
  // The widget of a control (by index or name); nullptr for controls without one.
  QWidget* ControlWidget(int control) const;
  QWidget* ControlWidget(const std::string& name) const;
  TControlView* View(int control) const;
  bool Syncing() const { return FSyncing > 0; }

  // Runs the window's event loop until the dialog has a result.
  void WaitForResult();

  void ControlChanged(int control) override;
  void FocusNext(int control) override;
  void ResultChanged() override;

  // Lays out every control again for the current size.
  void Relayout();

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;

private:
  void Build();
  void SyncForm();
  void SyncControl(int control);
  void LayoutChildrenOf(int parent);
  void SetTabOrders();

  TPoolTemplate& FDialog;
  TDialogHost* FHost;
  std::string FSupportFolder;
  std::vector<std::unique_ptr<TControlView>> FViews;
  int FSyncing = 0;
  QEventLoop* FWaitLoop = nullptr;
};

}  // namespace setup
