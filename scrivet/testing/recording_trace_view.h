/*
 * Test double for the trace view. It records appended lines, placements, hides and caption in
 * public fields, and reports a fixed screen size.
 */
#pragma once
// A trace view for tests: keeps every appended line and the calls that placed or hid the window.
#include <string>
#include <vector>

#include "scrivet/trace/trace_view.h"

namespace scrivet {

class TRecordingTraceView : public ITraceView {
 public:
  struct TPlacement {
    int Left, Top, Width, Height;
    bool operator==(const TPlacement&) const = default;
  };

  // The default screen size is 1920 by 1080 unless a test gives another.
  TRecordingTraceView(int screenWidth = 1920, int screenHeight = 1080)
      : FScreenWidth(screenWidth), FScreenHeight(screenHeight) {}

  void AppendLine(const std::string& line) override { Lines.push_back(line); }
  // Every call adds a placement, even one repeating the last.
  void ShowAt(int left, int top, int width, int height) override {
    Shown = true;
    Placements.push_back({left, top, width, height});
  }
  // Counts every call, including hides of a view already hidden.
  void HideView() override {
    Shown = false;
    ++HideCount;
  }
  void ScreenSize(int& width, int& height) const override {
    width = FScreenWidth;
    height = FScreenHeight;
  }
  void SetCaption(const std::string& caption) override { Caption = caption; }

  std::vector<std::string> Lines;
  std::vector<TPlacement> Placements;
  bool Shown = false;
  int HideCount = 0;
  std::string Caption;

 private:
  int FScreenWidth;
  int FScreenHeight;
};

}  // namespace scrivet
