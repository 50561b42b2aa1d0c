/*
 * Starts a private Xvfb server and drives it through Xlib. TXServer spawns Xvfb with -displayfd
 * and reads the display number it reports through a pipe. TXDriver opens that display, installs a
 * handler that only records X errors, and loads the XTEST functions at run time with dlopen.
 * Windows lists the viewable children of the root; WaitForWindow and WaitUntilGone poll that list
 * every 50 ms until a deadline. Picture turns a window's pixels into a PNG, and Key and Click send
 * faked input through the loaded XTEST functions, so they need Ok() to be true first.
 */
#include "tests/setup_dialogs_e2e/x11_session.h"

// Qt before Xlib: Xlib's macros (Status, CursorShape, ...) would break Qt's headers.
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace setup::testing_x11 {
namespace {

// An X error (a window that went away meanwhile) fails the request instead of ending the test.
int GLastError = 0;
// GLastError keeps only the latest error code; Picture clears it before its request.
int RecordError(Display*, XErrorEvent* event) {
  GLastError = event->error_code;
  return 0;
}

}  // namespace

TXServer::TXServer() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    FProblem = "pipe failed";
    return;
  }
  // Xvfb writes the display number it chose, then a newline, to this descriptor; for "99\n"
  // FDisplay becomes ":99".
  const std::string fd = std::to_string(pipeFds[1]);
  std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child closes the read end; with the write end closed in the parent too, the read loop ends
  // at end of file if Xvfb exits without reporting.
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&FPid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without this close the parent would keep the pipe writable itself, and the read below could
  // block forever.
  close(pipeFds[1]);
  if (spawned != 0) {
    FPid = -1;
    FProblem = "Xvfb cannot be started (install the xvfb package)";
    close(pipeFds[0]);
    return;
  }
  std::string number;
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  // FPid stays positive here, so Ok() is false only through the empty FDisplay, and the destructor
  // still stops the server.
  if (number.empty()) {
    FProblem = "Xvfb did not report its display";
    return;
  }
  FDisplay = ":" + number;
}

TXServer::~TXServer() {
  // waitpid reaps the terminated server so that no zombie process remains.
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  int status = 0;
  waitpid(FPid, &status, 0);
}

TXDriver::TXDriver(const std::string& display) {
  FDisplay = XOpenDisplay(display.c_str());
  // The handler is process-wide and is set even when the display cannot be opened.
  XSetErrorHandler(RecordError);
  if (!FDisplay) {
    FProblem = "cannot open display " + display;
    return;
  }
  FXtest = dlopen("libXtst.so.6", RTLD_NOW);
  if (!FXtest) {
    FProblem = "the XTEST library libXtst.so.6 is not installed";
    return;
  }
  FFakeKey = reinterpret_cast<decltype(FFakeKey)>(dlsym(FXtest, "XTestFakeKeyEvent"));
  FFakeButton = reinterpret_cast<decltype(FFakeButton)>(dlsym(FXtest, "XTestFakeButtonEvent"));
  FFakeMotion = reinterpret_cast<decltype(FFakeMotion)>(dlsym(FXtest, "XTestFakeMotionEvent"));
  // Ok() tests only FFakeKey, so clearing it makes Ok() false when any of the three functions is
  // missing.
  if (!FFakeKey || !FFakeButton || !FFakeMotion) {
    FFakeKey = nullptr;
    FProblem = "libXtst.so.6 lacks the XTEST functions";
  }
}

TXDriver::~TXDriver() {
  if (FDisplay) XCloseDisplay(FDisplay);
  if (FXtest) dlclose(FXtest);
}

namespace {

std::string TitleOf(Display* display, Window window) {
  // _NET_WM_NAME as UTF-8 is tried first; the length argument of 1024 is in 32-bit units, so
  // titles up to 4096 bytes are read. WM_NAME through XFetchName is the fallback.
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

}  // namespace

std::vector<TXWindow> TXDriver::Windows() {
  std::vector<TXWindow> windows;
  Window root = DefaultRootWindow(FDisplay);
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Only direct children of the root are examined; XQueryTree lists them in stacking order, bottom
  // first, so WaitForWindow returns the lowest match.
  if (!XQueryTree(FDisplay, root, &rootReturn, &parent, &children, &count)) return windows;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // A window that vanished meanwhile fails here, its error is only recorded, and it is skipped
    // like an unmapped one.
    if (!XGetWindowAttributes(FDisplay, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    TXWindow window;
    window.Id = children[i];
    window.Title = TitleOf(FDisplay, children[i]);
    window.Left = attributes.x;
    window.Top = attributes.y;
    window.Width = attributes.width;
    window.Height = attributes.height;
    windows.push_back(window);
  }
  if (children) XFree(children);
  return windows;
}

std::optional<TXWindow> TXDriver::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                                                const std::function<bool(const TXWindow&)>& accept) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // XSync sends queued requests, such as faked keys, before the tree is listed.
    XSync(FDisplay, False);
    for (const TXWindow& window : Windows()) {
      if (window.Title == title && (!accept || accept(window))) {
        // Give the window a moment to paint and take the focus.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return window;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

bool TXDriver::WaitUntilGone(unsigned long id, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    XSync(FDisplay, False);
    bool present = false;
    // An id that is not in the list counts as gone, so an id that never existed returns true at
    // once.
    for (const TXWindow& window : Windows()) present = present || window.Id == id;
    if (!present) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TXDriver::Picture(const TXWindow& window, const std::string& path) {
  GLastError = 0;
  XImage* image = XGetImage(FDisplay, window.Id, 0, 0, static_cast<unsigned>(window.Width),
                            static_cast<unsigned>(window.Height), AllPlanes, ZPixmap);
  if (!image) return false;
  QImage picture(window.Width, window.Height, QImage::Format_RGB32);
  for (int y = 0; y < window.Height; ++y) {
    for (int x = 0; x < window.Width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // The shifts fit the 24-bit screen started above, where red is 0xff0000: pixel 0x336699
      // gives red 0x33, green 0x66 and blue 0x99.
      picture.setPixel(x, y, qRgb(static_cast<int>((pixel & image->red_mask) >> 16),
                                  static_cast<int>((pixel & image->green_mask) >> 8),
                                  static_cast<int>(pixel & image->blue_mask)));
    }
  }
  XDestroyImage(image);
  return picture.save(QString::fromStdString(path), "PNG");
}

void TXDriver::Key(const std::string& key, const std::vector<std::string>& modifiers) {
  auto code = [&](const std::string& name) {
    return XKeysymToKeycode(FDisplay, XStringToKeysym(name.c_str()));
  };
  // Modifiers go down in order and come up in reverse; Key("End", {"Control_L"}) sends Control
  // down, End down, End up, Control up.
  for (const std::string& modifier : modifiers) FFakeKey(FDisplay, code(modifier), True, 0);
  FFakeKey(FDisplay, code(key), True, 0);
  FFakeKey(FDisplay, code(key), False, 0);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) FFakeKey(FDisplay, code(*it), False, 0);
  XSync(FDisplay, False);
  // The pause gives the application time to handle the events before the next step of a test.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void TXDriver::Click(const TXWindow& window, int x, int y) {
  // Screen -1 means the current screen; Left and Top are relative to the root, the parent of the
  // listed windows, so the point becomes absolute.
  FFakeMotion(FDisplay, -1, window.Left + x, window.Top + y, 0);
  FFakeButton(FDisplay, 1, True, 0);
  FFakeButton(FDisplay, 1, False, 0);
  XSync(FDisplay, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace setup::testing_x11
