// Fakes of the platform interfaces besides the environment: system facts with fixed answers, a
// host window that records what it was asked, a message pump that counts its turns, and a restart
// that only counts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup/platform/host_window.h"
#include "setup/platform/message_pump.h"
#include "setup/platform/system_facts.h"
#include "setup/platform/system_restart.h"

namespace setup::testing {

// Facts with the answers of its fields.
class TFakeSystemFacts : public TSystemFacts {
public:
  bool IsAdministrator() const override { return Administrator; }
  std::string RegisteredOwner() const override { return Owner; }
  std::string RegisteredOrganization() const override { return Organization; }
  std::uint64_t TickCount() const override { return Ticks; }
  std::string ShortDate() const override { return Date; }
  std::string LongTime() const override { return Time; }
  std::string UserLocaleName() const override { return UserLocale; }
  std::string SystemLocaleName() const override { return SystemLocale; }

  bool Administrator = false;
  std::string Owner = "Tester";
  std::string Organization = "Test Org";
  std::uint64_t Ticks = 123456;
  std::string Date = "13/12/2026";
  std::string Time = "01:02:03";
  std::string UserLocale = "en_US.UTF-8";
  std::string SystemLocale = "en_US.UTF-8";
};

// Every call becomes one line of Events ("tray on: <hint>", "taskbar paused", ...).
class TRecordingHostWindow : public IHostWindow {
public:
  void ShowTrayIcon(const std::string& hint) override;
  void HideTrayIcon() override;
  void ShowBalloon(const std::string& title, const std::string& text, TBalloonIcon icon,
                   int milliseconds) override;
  void SetTaskbarState(TTaskbarState state) override;
  void SetTaskbarProgress(std::int64_t position, std::int64_t maximum) override;
  void SetTaskbarOverlay(bool on, const std::string& description) override;
  void StartBalloonTimer(int milliseconds, std::function<void()> expired) override;
  void StopBalloonTimer() override;
  void SetTrayActivated(std::function<void()> activated) override;

  std::vector<std::string> Events;
  std::function<void()> BalloonExpired;  // the running balloon timer's callback
  std::function<void()> Activated;
};

class TCountingPump : public IMessagePump {
public:
  void ProcessPendingMessages() override { ++AllCalls; }
  bool ProcessOneMessage() override {
    ++OneCalls;
    return false;
  }
  int AllCalls = 0;
  int OneCalls = 0;
};

class TFakeRestart : public ISystemRestart {
public:
  bool RestartMachine() override {
    ++Calls;
    return Accept;
  }
  int Calls = 0;
  bool Accept = true;
};

}  // namespace setup::testing
