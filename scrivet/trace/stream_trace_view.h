#pragma once
// A trace view that writes every line, followed by a newline, to a stream (a trace file or standard
// error). Placement calls do nothing; the screen is a nominal 1024 x 768.
#include <ostream>
#include <string>

#include "scrivet/trace/trace_view.h"

namespace scrivet {

class TStreamTraceView : public ITraceView {
 public:
  // `out` must outlive the view.
  explicit TStreamTraceView(std::ostream& out) : FOut(out) {}

  // Writes the line and flushes, so that the trace is complete up to the last routine even when
  // the program ends abnormally.
  void AppendLine(const std::string& line) override;
  void ShowAt(int, int, int, int) override {}
  void HideView() override {}
  void ScreenSize(int& width, int& height) const override {
    width = 1024;
    height = 768;
  }

 private:
  std::ostream& FOut;
};

}  // namespace scrivet
