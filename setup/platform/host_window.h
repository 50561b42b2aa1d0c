#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace setup {

// State of the progress shown on the taskbar button.
enum class TTaskbarState { Normal, Indeterminate, Error, Paused };

// Icon of a notification-area balloon.
enum class TBalloonIcon { Information, Warning, Error };

// The hidden host window behind the wizard dialogs: notification-area icon and balloons, taskbar
// progress and overlay, and the balloon timer. Where the desktop offers no such service the call
// does nothing. Every call is made on the user-interface thread.
class IHostWindow {
public:
  virtual ~IHostWindow() = default;

  // Shows the notification-area icon with the hint text (tooltip).
  virtual void ShowTrayIcon(const std::string& hint) = 0;
  virtual void HideTrayIcon() = 0;
  // Shows a balloon from the notification-area icon for `milliseconds`.
  virtual void ShowBalloon(const std::string& title, const std::string& text, TBalloonIcon icon,
                           int milliseconds) = 0;

  virtual void SetTaskbarState(TTaskbarState state) = 0;
  virtual void SetTaskbarProgress(std::int64_t position, std::int64_t maximum) = 0;
  // Puts the overlay picture on the taskbar button with the description, or takes it off.
  virtual void SetTaskbarOverlay(bool on, const std::string& description) = 0;

  // Starts the one-shot balloon timer (a running one is restarted); `expired` is called on the
  // user-interface thread when it runs out, from the message loop.
  virtual void StartBalloonTimer(int milliseconds, std::function<void()> expired) = 0;
  // Stops the balloon timer and drops its callback (the run that started it is over).
  virtual void StopBalloonTimer() = 0;

  // Called when the user clicks or double-clicks the notification-area icon.
  virtual void SetTrayActivated(std::function<void()> activated) = 0;
  // Whether the notification-area icon is shown (a minimised dialog then hides there).
  virtual bool TrayIconVisible() const { return false; }
};

// A host window for runs without a desktop: nothing is shown and no timer ever fires.
class TNullHostWindow : public IHostWindow {
public:
  void ShowTrayIcon(const std::string&) override {}
  void HideTrayIcon() override {}
  void ShowBalloon(const std::string&, const std::string&, TBalloonIcon, int) override {}
  void SetTaskbarState(TTaskbarState) override {}
  void SetTaskbarProgress(std::int64_t, std::int64_t) override {}
  void SetTaskbarOverlay(bool, const std::string&) override {}
  void StartBalloonTimer(int, std::function<void()>) override {}
  void StopBalloonTimer() override {}
  void SetTrayActivated(std::function<void()>) override {}
};

}  // namespace setup
