#pragma once

// The Qt stand-ins of the 39 control classes. Each control of a dialog gets one view: it makes the
// widget, shows the model's state in it (Sync, with the widget's signals blocked) and reports the
// user's actions to the dialog model.

#include <QRect>

#include <memory>

#include "setup/dialogs/dialog_form.h"

class QWidget;

namespace setup {

class TDialogWindow;
class TPoolTemplate;

class TControlView {
public:
  TControlView(TDialogWindow& window, int control) : FWindow(window), FControl(control) {}
  virtual ~TControlView() = default;
  TControlView(const TControlView&) = delete;
  TControlView& operator=(const TControlView&) = delete;

  virtual QWidget* Widget() const = 0;
  // The widget the control's children are placed on (a page control's pages go to the page
  // control itself).
  virtual QWidget* ChildParent() const { return Widget(); }
  // Shows the model's state of the control.
  virtual void Sync() = 0;
  // The rectangle the control takes for its laid-out one (auto-sized labels fit their text).
  virtual QRect Fit(const QRect& rect) const { return rect; }
  // A child control was made on this one (tab sheets on a page control).
  virtual void ChildAdded(TControlView&) {}
  // The window was shown (watched texts that need no scrolling report that they are read).
  virtual void Shown() {}

  int Control() const { return FControl; }

protected:
  TPoolTemplate& Dialog() const;
  const TDialogForm& Form() const;
  const TDialogControl& Model() const;
  bool Syncing() const;
  // Common properties: Enabled, Visible, font, colours.
  void SyncCommon(QWidget* widget, bool background) const;

  TDialogWindow& FWindow;
  int FControl;
};

// The view of a control; nothing for inert objects and the designer's component.
std::unique_ptr<TControlView> MakeControlView(TDialogWindow& window, int control, QWidget* parent);

// The views of the list-like and file-system controls (dialog_widgets_lists.cpp,
// dialog_widgets_files.cpp).
std::unique_ptr<TControlView> MakeListView(TDialogWindow& window, int control, QWidget* parent);
std::unique_ptr<TControlView> MakeFileView(TDialogWindow& window, int control, QWidget* parent);

}  // namespace setup
