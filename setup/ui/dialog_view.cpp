/*
 * Keeps one Qt window per dialog template, keyed by the template's address, and passes the
 * runtime's requests to place, show, hide and wait on a dialog through to that window.
 * CreateDialogWindow builds and stores the window and returns its native id, and
 * DestroyDialogWindow erases the entry, which deletes the widget. Every other request first looks
 * the window up with Window and does nothing, or returns an empty rectangle, when the dialog has
 * none.
 */
#include "setup/ui/dialog_view.h"

#include <QGuiApplication>
#include <QScreen>

#include "setup/ui/dialog_window.h"

namespace setup {

TQtDialogWindows::TQtDialogWindows(TDialogHost& host) : FHost(host) {}

TQtDialogWindows::~TQtDialogWindows() = default;

std::uintptr_t TQtDialogWindows::CreateDialogWindow(TPoolTemplate& dialog) {
  // The handle is read before the window moves into the map. Assigning through operator[] for a
  // dialog that already has a window replaces that window and deletes it.
  auto window = std::make_unique<TDialogWindow>(dialog, &FHost, FHost.Context().SupportFolder);
  const auto handle = static_cast<std::uintptr_t>(window->winId());
  FWindows[&dialog] = std::move(window);
  return handle;
}

void TQtDialogWindows::DestroyDialogWindow(TPoolTemplate& dialog) { FWindows.erase(&dialog); }

TDialogWindow* TQtDialogWindows::Window(TPoolTemplate& dialog) const {
  const auto found = FWindows.find(&dialog);
  return found == FWindows.end() ? nullptr : found->second.get();
}

TWindowRect TQtDialogWindows::WorkArea() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen the work area falls back to a fixed 1024×768 area at the origin.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  return {area.left(), area.top(), area.width(), area.height()};
}

TWindowRect TQtDialogWindows::Frame(TPoolTemplate& dialog) const {
  TDialogWindow* window = Window(dialog);
  if (!window) return {};
  const QRect frame = window->frameGeometry();
  // The position is the outer frame's corner, but the size is the client area's, so width and
  // height leave out the title bar and borders.
  return {frame.left(), frame.top(), window->width(), window->height()};
}

void TQtDialogWindows::MoveDialogWindow(TPoolTemplate& dialog, int left, int top) {
  if (TDialogWindow* window = Window(dialog)) window->move(left, top);
}

// The modal flag is not used here: showing is the same either way, and the modal wait happens
// separately in WaitForResult.
void TQtDialogWindows::ShowDialogWindow(TPoolTemplate& dialog, bool) {
  TDialogWindow* window = Window(dialog);
  if (!window) return;
  window->show();
  window->raise();
  window->activateWindow();
}

void TQtDialogWindows::HideDialogWindow(TPoolTemplate& dialog) {
  if (TDialogWindow* window = Window(dialog)) window->hide();
}

void TQtDialogWindows::RestoreDialogWindow(TPoolTemplate& dialog) {
  TDialogWindow* window = Window(dialog);
  if (!window) return;
  // Only the minimised bit is cleared, so a maximised state is kept when the window comes back.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

void TQtDialogWindows::WaitForResult(TPoolTemplate& dialog) {
  if (TDialogWindow* window = Window(dialog)) window->WaitForResult();
}

void TQtDialogWindows::SetDrawingFrozen(TPoolTemplate& dialog, bool frozen) {
  // While frozen, the window skips repaints until drawing is enabled again.
  if (TDialogWindow* window = Window(dialog)) window->setUpdatesEnabled(!frozen);
}

}  // namespace setup
