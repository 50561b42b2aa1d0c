#pragma once
// The surface a TcscDebugBox draws on: the trace window of the desktop program, a file or stream
// for the headless command line, or nothing at all.
#include <string>

namespace scrivet {

class ITraceView {
 public:
  virtual ~ITraceView() = default;

  // Appends one line as the new last line of the view. Only called while the box is visible.
  virtual void AppendLine(const std::string& line) = 0;
  // Moves and resizes the window to the given screen rectangle (pixels) and shows it.
  virtual void ShowAt(int left, int top, int width, int height) = 0;
  // Hides the window; the lines it holds are kept.
  virtual void HideView() = 0;
  // Size of the screen the window lives on, in pixels.
  virtual void ScreenSize(int& width, int& height) const = 0;
  // Sets the window title. Views without a title ignore it.
  virtual void SetCaption(const std::string& caption) { (void)caption; }
};

// A view that draws nothing and reports a nominal 1024 x 768 screen, so that the placement
// arithmetic still gives meaningful numbers.
class TNullTraceView : public ITraceView {
 public:
  void AppendLine(const std::string&) override {}
  void ShowAt(int, int, int, int) override {}
  void HideView() override {}
  void ScreenSize(int& width, int& height) const override {
    width = 1024;
    height = 768;
  }
};

}  // namespace scrivet
