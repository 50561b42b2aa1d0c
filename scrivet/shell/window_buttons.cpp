/*
 * Builds the _MOTIF_WM_HINTS value for a Qt window and writes it on the window's X11 window.
 * MotifWmHintsFor turns the window flags and a resizable choice into function and decoration bits.
 * ApplyWindowButtons reads both from the widget and sets the property through the xcb connection
 * Qt already holds.
 */
#include "scrivet/shell/window_buttons.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace scrivet {

// Example: only Qt::WindowCloseButtonHint, not resizable, gives Flags 3, Functions 4|32 = 36,
// Decorations 2|8 = 10. Close sets a function bit only.
TMotifWmHints MotifWmHintsFor(Qt::WindowFlags flags, bool resizable) {
  TMotifWmHints hints;
  hints.Flags = kMwmHintsFunctions | kMwmHintsDecorations;
  hints.Functions = kMwmFuncMove;
  hints.Decorations = kMwmDecorBorder | kMwmDecorTitle;
  if (resizable) {
    hints.Functions |= kMwmFuncResize;
    hints.Decorations |= kMwmDecorResizeH;
  }
  if (flags & Qt::WindowSystemMenuHint) hints.Decorations |= kMwmDecorMenu;
  if (flags & Qt::WindowMinimizeButtonHint) {
    hints.Functions |= kMwmFuncMinimize;
    hints.Decorations |= kMwmDecorMinimize;
  }
  if (flags & Qt::WindowMaximizeButtonHint) {
    hints.Functions |= kMwmFuncMaximize;
    hints.Decorations |= kMwmDecorMaximize;
  }
  if (flags & Qt::WindowCloseButtonHint) hints.Functions |= kMwmFuncClose;
  return hints;
}

// Returns without effect when the application is not on X11 or has no connection.
void ApplyWindowButtons(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  // A window whose minimum and maximum sizes are equal counts as fixed-size, so it gets neither
  // the resize function nor the resize handle.
  const bool resizable = window.minimumSize() != window.maximumSize();
  const TMotifWmHints hints = MotifWmHintsFor(window.windowFlags(), resizable);
  static const char kName[] = "_MOTIF_WM_HINTS";
  // only_if_exists is 0, so the server creates the atom if it is missing; the reply is malloc'd
  // and freed below.
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(kName), kName), nullptr);
  if (atom == nullptr) return;
  // Order must match the property's five 32-bit fields: flags, functions, decorations, input mode,
  // status.
  const uint32_t values[5] = {hints.Flags, hints.Functions, hints.Decorations, static_cast<uint32_t>(hints.InputMode),
                              hints.Status};
  // winId() makes the native window if it does not exist yet. The atom is also used as the
  // property type, with five 32-bit items replacing any earlier value.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom->atom,
                      atom->atom, 32, 5, values);
  xcb_flush(connection);
  std::free(atom);
}

}  // namespace scrivet
