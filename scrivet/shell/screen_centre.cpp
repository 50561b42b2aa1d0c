/*
 * Centres a window's frame in its screen's available area, falling back to the primary screen;
 * with no screen at all the window is not moved.
 */
#include "scrivet/shell/screen_centre.h"

#include <QGuiApplication>
#include <QScreen>

namespace scrivet {

void MoveToScreenCentre(QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize outer = window.frameGeometry().size();
  window.move(area.left() + (area.width() - outer.width()) / 2,
              area.top() + (area.height() - outer.height()) / 2);
}

}  // namespace scrivet
