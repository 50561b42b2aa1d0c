/*
 * Each call to the recording host window appends one text line to Events. The balloon-timer and
 * tray callbacks are only stored, in BalloonExpired and Activated, so a test fires them by calling
 * those members itself.
 */
#include "setup/testing/fake_platform.h"

namespace setup::testing {

void TRecordingHostWindow::ShowTrayIcon(const std::string& hint) { Events.push_back("tray on: " + hint); }

void TRecordingHostWindow::HideTrayIcon() { Events.push_back("tray off"); }

void TRecordingHostWindow::ShowBalloon(const std::string& title, const std::string& text, TBalloonIcon icon,
                                       int milliseconds) {
  // The icon is written as its underlying number.
  Events.push_back("balloon: " + title + " / " + text + " / icon " + std::to_string(static_cast<int>(icon)) +
                   " / " + std::to_string(milliseconds));
}

void TRecordingHostWindow::SetTaskbarState(TTaskbarState state) {
  // Indexed by the state's underlying value, so these four names must stay in the order of
  // TTaskbarState's enumerators.
  static const char* names[] = {"normal", "indeterminate", "error", "paused"};
  Events.push_back(std::string("taskbar ") + names[static_cast<int>(state)]);
}

void TRecordingHostWindow::SetTaskbarProgress(std::int64_t position, std::int64_t maximum) {
  Events.push_back("taskbar progress " + std::to_string(position) + "/" + std::to_string(maximum));
}

void TRecordingHostWindow::SetTaskbarOverlay(bool on, const std::string& description) {
  Events.push_back(on ? "overlay on: " + description : "overlay off");
}

void TRecordingHostWindow::StartBalloonTimer(int milliseconds, std::function<void()> expired) {
  Events.push_back("balloon timer " + std::to_string(milliseconds));
  // The callback is kept, not run, so a test simulates expiry by invoking BalloonExpired.
  BalloonExpired = std::move(expired);
}

void TRecordingHostWindow::StopBalloonTimer() {
  Events.push_back("balloon timer stopped");
  // Clearing it means a stopped timer's callback can no longer be invoked by a test.
  BalloonExpired = nullptr;
}

void TRecordingHostWindow::SetTrayActivated(std::function<void()> activated) {
  // Only stored, not recorded in Events.
  Activated = std::move(activated);
}

}  // namespace setup::testing
