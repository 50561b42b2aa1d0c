#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

#include "setup/platform/host_window.h"

class QSystemTrayIcon;

namespace setup {

// The host window's services with Qt: the notification-area icon and its balloons through
// QSystemTrayIcon (nothing is shown where the desktop has no notification area), the balloon
// timer as a QTimer. Taskbar progress and overlay have no portable Qt service: the state is kept
// (TaskbarState(), TaskbarOverlay()) and nothing is drawn. Use on the QApplication's thread.
class TQtHostWindow : public QObject, public IHostWindow {
  Q_OBJECT
public:
  explicit TQtHostWindow(QObject* parent = nullptr);
  ~TQtHostWindow() override;

  void ShowTrayIcon(const std::string& hint) override;
  void HideTrayIcon() override;
  void ShowBalloon(const std::string& title, const std::string& text, TBalloonIcon icon,
                   int milliseconds) override;
  void SetTaskbarState(TTaskbarState state) override { FTaskbarState = state; }
  void SetTaskbarProgress(std::int64_t position, std::int64_t maximum) override;
  void SetTaskbarOverlay(bool on, const std::string&) override { FOverlay = on; }
  void StartBalloonTimer(int milliseconds, std::function<void()> expired) override;
  void StopBalloonTimer() override;
  void SetTrayActivated(std::function<void()> activated) override { FActivated = std::move(activated); }

  bool TrayIconVisible() const override;
  TTaskbarState TaskbarState() const { return FTaskbarState; }
  bool TaskbarOverlay() const { return FOverlay; }
  bool BalloonTimerActive() const { return FBalloonTimer.isActive(); }

private:
  std::unique_ptr<QSystemTrayIcon> FTray;
  QTimer FBalloonTimer;
  std::function<void()> FBalloonExpired;
  std::function<void()> FActivated;
  TTaskbarState FTaskbarState = TTaskbarState::Normal;
  bool FOverlay = false;
  std::int64_t FPosition = 0;
  std::int64_t FMaximum = 0;
};

}  // namespace setup
