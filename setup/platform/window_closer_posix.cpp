/*
 * Adapts an X11 display connection to the window-closer interface, choosing the display from the
 * environment's DISPLAY at each call.
 */
#include "setup/platform/environment.h"
#include "setup/platform/window_closer.h"
#include "setup/platform/x11_display.h"

namespace setup {

namespace {

class TX11WindowCloser : public IWindowCloser {
public:
  explicit TX11WindowCloser(IEnvironment& environment) : FEnvironment(environment) {}

  std::vector<TTopWindow> TopLevelWindows() override {
    TX11Display* display = Display();
    return display != nullptr ? display->TopLevelWindows() : std::vector<TTopWindow>{};
  }

  bool RequestClose(std::uint64_t window) override {
    TX11Display* display = Display();
    return display != nullptr && display->RequestClose(window);
  }

private:
  // Reads DISPLAY on every call and reopens when the name changed or the last open gave null, so a
  // failed open is tried again next time; an unset DISPLAY becomes "", which Open turns into null,
  // giving no windows and false.
  TX11Display* Display() {
    const std::string name = FEnvironment.Variable("DISPLAY").value_or("");
    if (!FDisplay || name != FDisplayName) {
      FDisplay = TX11Display::Open(name);
      FDisplayName = name;
    }
    return FDisplay.get();
  }

  IEnvironment& FEnvironment;
  std::string FDisplayName;
  std::unique_ptr<TX11Display> FDisplay;
};

}  // namespace

std::unique_ptr<IWindowCloser> CreateSystemWindowCloser(IEnvironment& environment) {
  return std::make_unique<TX11WindowCloser>(environment);
}

}  // namespace setup
