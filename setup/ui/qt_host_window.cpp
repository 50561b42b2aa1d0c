/*
 * Backs the host window's notification-area services with a QSystemTrayIcon and a single-shot
 * QTimer. The constructor connects tray clicks and double clicks to the callback from
 * SetTrayActivated, and the timer's timeout to the callback from StartBalloonTimer. Each callback
 * runs only when set. Taskbar progress is stored and never shown.
 */
#include "setup/ui/qt_host_window.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

namespace setup {
namespace {

QString FromText(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TQtHostWindow::TQtHostWindow(QObject* parent) : QObject(parent), FTray(std::make_unique<QSystemTrayIcon>()) {
  FTray->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
  connect(FTray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && FActivated) {
      FActivated();
    }
  });
  FBalloonTimer.setSingleShot(true);
  connect(&FBalloonTimer, &QTimer::timeout, this, [this] {
    if (FBalloonExpired) FBalloonExpired();
  });
}

TQtHostWindow::~TQtHostWindow() = default;

void TQtHostWindow::ShowTrayIcon(const std::string& hint) {
  FTray->setToolTip(FromText(hint));
  FTray->show();
}

void TQtHostWindow::HideTrayIcon() { FTray->hide(); }

bool TQtHostWindow::TrayIconVisible() const { return FTray->isVisible(); }

void TQtHostWindow::ShowBalloon(const std::string& title, const std::string& text, TBalloonIcon icon,
                                int milliseconds) {
  QSystemTrayIcon::MessageIcon shown = QSystemTrayIcon::Information;
  if (icon == TBalloonIcon::Warning) shown = QSystemTrayIcon::Warning;
  if (icon == TBalloonIcon::Error) shown = QSystemTrayIcon::Critical;
  // Without a system tray the balloon is silently dropped.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    FTray->showMessage(FromText(title), FromText(text), shown, milliseconds);
  }
}

void TQtHostWindow::SetTaskbarProgress(std::int64_t position, std::int64_t maximum) {
  FPosition = position;
  FMaximum = maximum;
}

void TQtHostWindow::StartBalloonTimer(int milliseconds, std::function<void()> expired) {
  // Starting again replaces the callback and restarts the timer, so only the latest callback
  // fires.
  FBalloonExpired = std::move(expired);
  FBalloonTimer.start(milliseconds);
}

void TQtHostWindow::StopBalloonTimer() {
  FBalloonTimer.stop();
  // Clearing the callback after stopping means a stopped timer can never call an old callback.
  FBalloonExpired = nullptr;
}

}  // namespace setup
