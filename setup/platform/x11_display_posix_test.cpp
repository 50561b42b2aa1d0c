// Closing windows and reading the screen on a real X server (Xvfb), with libxcb loaded at run time.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "setup/platform/process_runner.h"
#include "setup/platform/window_closer.h"
#include "setup/platform/x11_display.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

// Starts a private Xvfb per test and keeps its own libxcb connection, linked directly rather than
// loaded, to create windows and watch for the messages the code under test sends.
class X11DisplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip rather than a failure where Xvfb is absent.
    if (FRunner->FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed: no X server to test with";
    const std::string numberFile = FEnvironment.Path("display");
    TProgramRequest request;
    // Xvfb writes the chosen display number and a newline to descriptor 3, which the shell points
    // at numberFile; one 1280x1024 screen at depth 24 and 96 dpi gives the values the screen test
    // expects.
    request.Arguments = {"sh", "-c",
                         "exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>'" + numberFile +
                             "' 2>/dev/null"};
    ASSERT_TRUE(FRunner->Start(request, FServer).Ok());
    // Waits up to 200 * 50 ms = 10 s for the whole line, since the file can exist empty or with a
    // partial number before the newline.
    for (int wait = 0; wait < 200; ++wait) {
      std::string number = testing::ReadBytes(numberFile);
      if (!number.empty() && number.back() == '\n') {
        number.pop_back();
        FDisplay = ":" + number;
        break;
      }
      ::usleep(50000);
    }
    ASSERT_FALSE(FDisplay.empty()) << "Xvfb did not start";
    FConnection = xcb_connect(FDisplay.c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(FConnection), 0);
    // The first screen, the only one Xvfb was started with.
    FScreen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
  }

  void TearDown() override {
    if (FConnection != nullptr) xcb_disconnect(FConnection);
    if (FServer) {
      FServer->Kill();
      FServer->Wait();
    }
  }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        FConnection, xcb_intern_atom(FConnection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
  }

  // A mapped top-level window of this connection with a class, a title and, when asked, the
  // close protocol.
  xcb_window_t Window(const std::string& classes, const std::string& title, bool closable) {
    // The window belongs to the fixture's connection, so close messages sent with an empty event
    // mask arrive here.
    const xcb_window_t window = xcb_generate_id(FConnection);
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, window, FScreen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual, 0, nullptr);
    // `classes` is written as raw bytes, so its embedded NULs become the instance and class
    // separators of WM_CLASS.
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(classes.size()), classes.data());
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    if (closable) {
      const xcb_atom_t remove = Atom("WM_DELETE_WINDOW");
      xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                          &remove);
    }
    // With no window manager running the window stays a direct child of the root carrying its own
    // WM_CLASS.
    xcb_map_window(FConnection, window);
    return window;
  }

  // The windows that received a close request, in order.
  std::vector<xcb_window_t> CloseRequests(std::size_t expected) {
    const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
    const xcb_atom_t remove = Atom("WM_DELETE_WINDOW");
    std::vector<xcb_window_t> windows;
    // Polls up to 100 * 20 ms = 2 s, stopping early once `expected` requests have arrived.
    for (int wait = 0; wait < 100 && windows.size() < expected; ++wait) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
        // The high bit marks events delivered through SendEvent, as these are, so it is masked off
        // before comparing the type.
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
          auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
          // Only WM_DELETE_WINDOW requests count; data32[0] is the protocol atom as RequestClose
          // sends it.
          if (message->type == protocols && message->data.data32[0] == remove) windows.push_back(message->window);
        }
        std::free(event);
      }
      ::usleep(20000);
    }
    return windows;
  }

  testing::TTestEnvironment FEnvironment;
  std::unique_ptr<IProcessRunner> FRunner = CreateSystemProcessRunner(FEnvironment);
  std::unique_ptr<IStartedProgram> FServer;
  std::string FDisplay;
  xcb_connection_t* FConnection = nullptr;
  xcb_screen_t* FScreen = nullptr;
};

TEST_F(X11DisplayTest, TheScreenIsReadFromTheDisplay) {
  std::unique_ptr<TX11Display> display = TX11Display::Open(FDisplay);
  ASSERT_TRUE(display);
  const TScreenFacts screen = display->Screen();
  EXPECT_EQ(screen.Width, 1280);
  EXPECT_EQ(screen.Height, 1024);
  // Depth 24 stored in 32-bit pixels according to the server's pixmap formats.
  EXPECT_EQ(screen.BitsPerPixel, 32);
  EXPECT_EQ(screen.DotsPerInch, 96);
  // An empty name gives null without loading libxcb.
  EXPECT_EQ(TX11Display::Open(""), nullptr);
}

TEST_F(X11DisplayTest, WindowsAreListedAndAskedToClose) {
  // The explicit length keeps the embedded NULs; the plain const char* constructor would stop at
  // the first one and leave only the instance name.
  const xcb_window_t first = Window(std::string("editor\0Scrivet Editor\0", 22), "Notes - Editor", true);
  const xcb_window_t second = Window(std::string("viewer\0Scrivet Viewer\0", 22), "Notes - Viewer", true);
  const xcb_window_t stubborn = Window(std::string("old\0Old\0", 8), "Without protocols", false);
  xcb_flush(FConnection);
  // A round trip after the flush makes sure the server has created and mapped all three windows
  // before another connection lists them.
  xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr);
  std::free(sync);

  FEnvironment.SetVariable("DISPLAY", FDisplay);
  std::unique_ptr<IWindowCloser> closer = CreateSystemWindowCloser(FEnvironment);
  const std::vector<TTopWindow> windows = closer->TopLevelWindows();
  // Without a window manager this goes through the root-children path, whose stacking order is
  // creation order here.
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0].Id, first);
  EXPECT_EQ(windows[0].InstanceName, "editor");
  EXPECT_EQ(windows[0].ClassName, "Scrivet Editor");
  EXPECT_EQ(windows[0].Title, "Notes - Editor");
  EXPECT_EQ(windows[1].ClassName, "Scrivet Viewer");
  // Each request takes the WM_DELETE_WINDOW path; asking in reverse order checks that each message
  // names the right window.
  EXPECT_TRUE(closer->RequestClose(second));
  EXPECT_TRUE(closer->RequestClose(first));
  // This window has no WM_PROTOCOLS and the root has no _NET_SUPPORTED, so nothing can be sent.
  EXPECT_FALSE(closer->RequestClose(stubborn));
  const std::vector<xcb_window_t> expected = {second, first};
  EXPECT_EQ(CloseRequests(2), expected);

  // The closer reads DISPLAY again, gets an empty name and reports no windows.
  FEnvironment.Unset("DISPLAY");
  EXPECT_TRUE(closer->TopLevelWindows().empty());
}

}  // namespace
}  // namespace setup
