// The desktop's top-level windows, and asking one of them to close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace setup {

class IEnvironment;

struct TTopWindow {
  std::uint64_t Id = 0;
  std::string ClassName;     // the program's class ("Firefox")
  std::string InstanceName;  // the instance's name ("Navigator"), where the system has one
  std::string Title;
};

class IWindowCloser {
public:
  virtual ~IWindowCloser() = default;
  // The top-level windows, in the order the desktop keeps them; none without a desktop.
  virtual std::vector<TTopWindow> TopLevelWindows() = 0;
  // Asks the window to close, as its close button does; does not wait. False when the request
  // could not be sent.
  virtual bool RequestClose(std::uint64_t window) = 0;
};

// X11 (also Xwayland) on the display named by the environment's DISPLAY, through libxcb loaded
// when first needed: the window manager's client list (_NET_CLIENT_LIST, else the root window's
// children), WM_CLASS, _NET_WM_NAME (else WM_NAME); a close request is the window manager's
// _NET_CLOSE_WINDOW when it offers one, else WM_DELETE_WINDOW sent to the window. Without DISPLAY,
// without libxcb or when the display cannot be opened, there are no windows. `environment` must
// outlive the object.
std::unique_ptr<IWindowCloser> CreateSystemWindowCloser(IEnvironment& environment);

}  // namespace setup
