#pragma once

// A private X server (Xvfb) for tests of real windows, and a driver that finds top-level windows by
// title, takes pictures of them and types and clicks like a user (through the XTEST extension).

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace setup::testing_x11 {

class TXServer {
public:
  // Starts Xvfb on a free display with one 1280x1024 screen; Ok() tells whether it runs.
  TXServer();
  ~TXServer();
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;
  bool Ok() const { return FPid > 0 && !FDisplay.empty(); }
  const std::string& DisplayName() const { return FDisplay; }  // ":N"
  const std::string& Problem() const { return FProblem; }

private:
  pid_t FPid = -1;
  std::string FDisplay;
  std::string FProblem;
};

struct TXWindow {
  unsigned long Id = 0;
  std::string Title;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

class TXDriver {
public:
  // Connects to `display`; Ok() is false when it cannot, or when XTEST is not available.
  explicit TXDriver(const std::string& display);
  ~TXDriver();
  TXDriver(const TXDriver&) = delete;
  TXDriver& operator=(const TXDriver&) = delete;
  bool Ok() const { return FDisplay != nullptr && FFakeKey != nullptr; }
  const std::string& Problem() const { return FProblem; }

  // The viewable top-level windows.
  std::vector<TXWindow> Windows();
  // Waits until a viewable top-level window with the title exists that `accept` takes.
  std::optional<TXWindow> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                                        const std::function<bool(const TXWindow&)>& accept = {});
  // Waits until the window is no longer viewable.
  bool WaitUntilGone(unsigned long id, std::chrono::milliseconds timeout);

  // Saves a picture of the window's contents as PNG.
  bool Picture(const TXWindow& window, const std::string& path);
  // Presses and releases a key (an X keysym name such as "Return", "Tab", "End", "space", "r"),
  // holding the modifiers ("Control_L", "Alt_L", "Shift_L") meanwhile.
  void Key(const std::string& key, const std::vector<std::string>& modifiers = {});
  // Clicks the left button at a point of the window.
  void Click(const TXWindow& window, int x, int y);

private:
  Display* FDisplay = nullptr;
  void* FXtest = nullptr;
  int (*FFakeKey)(Display*, unsigned int, int, unsigned long) = nullptr;
  int (*FFakeButton)(Display*, unsigned int, int, unsigned long) = nullptr;
  int (*FFakeMotion)(Display*, int, int, int, unsigned long) = nullptr;
  std::string FProblem;
};

}  // namespace setup::testing_x11
