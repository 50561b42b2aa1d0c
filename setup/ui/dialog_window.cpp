/*
 * Builds a Qt window from a dialog model's form description and keeps it in step with the model.
 * The constructor makes one view per control, each placed on its container's view, then syncs,
 * lays out and sets the tab order. Only after that does it register as the model's observer, so
 * ControlChanged, FocusNext and ResultChanged can only reach views that already exist. FSyncing
 * counts nested syncs, so views can tell model-driven updates from user edits through Syncing().
 * Closing and Escape never close the window: they go to the host or to a Cancel button.
 */
#include "setup/ui/dialog_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include "setup/dialogs/control_layout.h"
#include "setup/dialogs/dialog_host.h"
#include "setup/dialogs/form_style.h"
#include "setup/dialogs/text_compare.h"
#include "setup/ui/dialog_style.h"
#include "setup/ui/dialog_widgets.h"

namespace setup {
namespace {

// Only the two sizeable border styles allow resizing; any other or absent value gives a fixed-size
// window in SyncForm.
bool Resizable(const TDialogForm& form) {
  const std::string border = form.Text(0, "BorderStyle");
  return SameTextIgnoringCase(border, "bsSizeable") || SameTextIgnoringCase(border, "bsSizeToolWin");
}

bool HasBorderIcon(const TDialogForm& form, const char* icon) {
  const TFormValue* icons = form.Value(0, "BorderIcons");
  // With no BorderIcons value, or one that is not a set, every icon counts as present.
  if (!icons || icons->Kind != TFormValueKind::Set) return true;
  for (const std::string& name : icons->Names)
    if (SameTextIgnoringCase(name, icon)) return true;
  return false;
}

}  // namespace

TDialogWindow::TDialogWindow(TPoolTemplate& dialog, TDialogHost* host, std::string supportFolder)
    : QDialog(nullptr), FDialog(dialog), FHost(host), FSupportFolder(std::move(supportFolder)) {
  Build();
  FDialog.SetObserver(this);
}

TDialogWindow::~TDialogWindow() {
  FDialog.SetObserver(nullptr);
  if (FWaitLoop) FWaitLoop->quit();
}

void TDialogWindow::Build() {
  const TDialogForm& form = FDialog.Form();
  setObjectName(DialogText(form.Control(0).Name));
  // Its own taskbar button, no close button: the dialog refuses to be closed by the user.
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  const bool dialogBorder = SameTextIgnoringCase(form.Text(0, "BorderStyle"), "bsDialog");
  // A bsDialog border gets no minimise button even when biMinimize is listed, and a maximise
  // button needs a sizeable border as well as biMaximize.
  if (!dialogBorder && HasBorderIcon(form, "biMinimize")) flags |= Qt::WindowMinimizeButtonHint;
  if (Resizable(form) && HasBorderIcon(form, "biMaximize")) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  setSizeGripEnabled(false);

  // Slot 0 is the form and stays null. Views are made in index order, so a control whose Parent
  // index is higher than its own finds no parent view yet and is placed directly on the window.
  FViews.resize(static_cast<std::size_t>(form.Count()));
  for (int control = 1; control < form.Count(); ++control) {
    const int parent = form.Control(control).Parent;
    TControlView* parentView = parent > 0 ? FViews[static_cast<std::size_t>(parent)].get() : nullptr;
    QWidget* parentWidget = parentView ? parentView->ChildParent() : this;
    FViews[static_cast<std::size_t>(control)] = MakeControlView(*this, control, parentWidget);
    // MakeControlView may return null; such a control has no widget and its parent is not told of
    // it.
    if (parentView && FViews[static_cast<std::size_t>(control)])
      parentView->ChildAdded(*FViews[static_cast<std::size_t>(control)]);
  }
  // The count wraps the first sync, so Syncing() is true while the views take their initial state
  // from the model.
  ++FSyncing;
  SyncForm();
  for (const auto& view : FViews)
    if (view) view->Sync();
  --FSyncing;
  Relayout();
  SetTabOrders();
}

QWidget* TDialogWindow::ControlWidget(int control) const {
  // Control 0 is the form itself, whose widget is this window.
  if (control == 0) return const_cast<TDialogWindow*>(this);
  TControlView* view = View(control);
  return view ? view->Widget() : nullptr;
}

QWidget* TDialogWindow::ControlWidget(const std::string& name) const {
  const int control = FDialog.Form().Find(name);
  return control < 0 ? nullptr : ControlWidget(control);
}

TControlView* TDialogWindow::View(int control) const {
  // Index 0 and indices outside FViews give null.
  if (control <= 0 || static_cast<std::size_t>(control) >= FViews.size()) return nullptr;
  return FViews[static_cast<std::size_t>(control)].get();
}

void TDialogWindow::SyncForm() {
  const TDialogForm& form = FDialog.Form();
  setWindowTitle(DialogText(form.Text(0, "Caption")));
  const QFont font = FontOf(ResolveFont(form, 0), QApplication::font());
  // Setting the font only when it differs avoids a change that Qt would pass on to every child
  // widget.
  if (this->font() != font) setFont(font);
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, ColourOf(form.Text(0, "Color"), palette, palette.color(QPalette::Window)));
  setPalette(palette);
  setAutoFillBackground(true);
  const QSize size(FDialog.ClientWidth(), FDialog.ClientHeight());
  // A resizable window takes the model's size only while hidden, so a later sync does not undo the
  // user's resizing. A fixed window is pinned with setFixedSize, skipped when its minimum and
  // maximum already match.
  if (Resizable(form)) {
    if (this->size() != size && !isVisible()) resize(size);
  } else if (minimumSize() != size || maximumSize() != size) {
    setFixedSize(size);
  }
}

void TDialogWindow::SyncControl(int control) {
  if (control == 0) {
    SyncForm();
    return;
  }
  if (TControlView* view = View(control)) view->Sync();
}

void TDialogWindow::ControlChanged(int control) {
  ++FSyncing;
  SyncControl(control);
  --FSyncing;
  // Layout runs after the count is back down, because a changed control can change its siblings'
  // positions.
  Relayout();
}

void TDialogWindow::FocusNext(int control) {
  QWidget* widget = ControlWidget(control);
  // Focus moves on only when this control holds it, so a notification for an unfocused control
  // leaves focus alone.
  if (widget && widget->hasFocus()) focusNextPrevChild(true);
}

void TDialogWindow::ResultChanged() {
  if (FWaitLoop && FDialog.Result() != kResultWaiting) FWaitLoop->quit();
}

void TDialogWindow::WaitForResult() {
  // Returns at once when a result is already set, since no later ResultChanged would end the loop.
  // FWaitLoop points at the stack loop only while exec runs; ResultChanged or the destructor quits
  // it.
  if (FDialog.Result() != kResultWaiting) return;
  QEventLoop loop;
  FWaitLoop = &loop;
  loop.exec();
  FWaitLoop = nullptr;
}

void TDialogWindow::LayoutChildrenOf(int parent) {
  const TDialogForm& form = FDialog.Form();
  QWidget* host = parent == 0 ? this : (View(parent) ? View(parent)->ChildParent() : nullptr);
  if (!host) return;
  int width = host->width();
  int height = host->height();
  // Example: in a page control designed at 400x300, a hidden 0x0 page is laid out as 392x272.
  if (form.Control(parent).Kind == TControlKind::TabSheet && (width <= 0 || height <= 0 || !host->isVisible())) {
    // A page not laid out by its page control yet: the page control's area below its tabs.
    const TControlRect design = DesignRect(form, form.Control(parent).Parent);
    width = std::max(width, design.Width - 8);
    height = std::max(height, design.Height - 28);
  }
  for (const TPlacedControl& placed : LayoutChildren(form, parent, width, height)) {
    TControlView* view = View(placed.Control);
    // Tab sheets are skipped because their page control places them.
    if (!view || form.Control(placed.Control).Kind == TControlKind::TabSheet) continue;
    const QRect rect(placed.Rect.Left, placed.Rect.Top, placed.Rect.Width, placed.Rect.Height);
    view->Widget()->setGeometry(view->Fit(rect));
  }
}

void TDialogWindow::Relayout() {
  const TDialogForm& form = FDialog.Form();
  LayoutChildrenOf(0);
  for (int control = 1; control < form.Count(); ++control) {
    // Parents are laid out before their descendants only when they have lower indices, since
    // containers are visited in index order.
    if (IsContainer(form.Control(control).Kind) && View(control)) LayoutChildrenOf(control);
  }
}

void TDialogWindow::SetTabOrders() {
  const TDialogForm& form = FDialog.Form();
  std::vector<QWidget*> chain;
  // Depth-first walk in TabOrder order. Controls without a TabOrder sort after all others (key
  // 1<<20), and the stable sort keeps index order among equal keys. Only an explicit TabStop false
  // removes focus, and each control is chained before its own children.
  std::function<void(int)> walk = [&](int parent) {
    std::vector<int> children = form.Control(parent).Children;
    std::stable_sort(children.begin(), children.end(), [&](int a, int b) {
      return form.Integer(a, "TabOrder", 1 << 20) < form.Integer(b, "TabOrder", 1 << 20);
    });
    for (int child : children) {
      QWidget* widget = ControlWidget(child);
      if (!widget) continue;
      if (!form.Bool(child, "TabStop", true) && form.Value(child, "TabStop")) widget->setFocusPolicy(Qt::NoFocus);
      if (widget->focusPolicy() & Qt::TabFocus) chain.push_back(widget);
      walk(child);
    }
  };
  walk(0);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void TDialogWindow::closeEvent(QCloseEvent* event) {
  // The event is always refused; the host decides what a close request does.
  event->ignore();
  if (FHost) FHost->CloseRequested(FDialog);
}

void TDialogWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && FHost) {
    // Deferred to the next event-loop turn and checked again, so the host hears of minimising only
    // if the window is still minimised then.
    QTimer::singleShot(0, this, [this] {
      if (FHost && isMinimized()) FHost->DialogMinimised(FDialog);
    });
  }
}

void TDialogWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Relayout();
}

void TDialogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Relayout();
  // Focus goes to ActiveControl after layout and only if that widget is enabled.
  if (QWidget* active = ControlWidget(FDialog.Form().Text(0, "ActiveControl"))) {
    if (active->isEnabled()) active->setFocus(Qt::ActiveWindowFocusReason);
  }
  for (const auto& view : FViews)
    if (view) view->Shown();
}

void TDialogWindow::reject() {
  // Escape presses the button marked Cancel; the window itself never closes on its own.
  const TDialogForm& form = FDialog.Form();
  // The first enabled, visible Cancel button in index order is clicked; with none, Escape does
  // nothing.
  for (int control = 1; control < form.Count(); ++control) {
    const TControlKind kind = form.Control(control).Kind;
    if ((kind == TControlKind::Button || kind == TControlKind::BitBtn) && form.Bool(control, "Cancel", false) &&
        form.Bool(control, "Enabled", true) && form.Bool(control, "Visible", true)) {
      FDialog.Clicked(control);
      return;
    }
  }
}

}  // namespace setup
