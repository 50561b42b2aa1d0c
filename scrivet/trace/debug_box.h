#pragma once
// TcscDebugBox: the trace window component. It keeps the window's settings, applies the corner
// placement and appends lines to its view while Visible. The view is lent by the caller.
#include <string>

#include "scrivet/trace/trace_view.h"

namespace scrivet {

enum TPositions { poTopLeft, poBottomLeft, poTopRight, poBottomRight };

class TcscDebugBox {
 public:
  // Uses a null view until SetView is called. Caption "Debug Box", Position poTopRight,
  // Visible false, Width 320, Height = screen height of the view minus 25.
  TcscDebugBox();
  explicit TcscDebugBox(ITraceView* view);
  TcscDebugBox(const TcscDebugBox&) = delete;
  TcscDebugBox& operator=(const TcscDebugBox&) = delete;

  // Switches to another view (nullptr: the null view). `view` must outlive its use by this box.
  // When the box is visible, the old view is hidden and the new one shown at the placement.
  void SetView(ITraceView* view);
  ITraceView& View() const { return *FView; }
  // Returns to the constructed state with the null view, without calling the old view (which may
  // be gone already). For tests.
  void Reset();

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  TPositions Position() const { return FPosition; }
  void SetPosition(TPositions position);
  bool Visible() const { return FVisible; }
  // Stores the value and hides the window; when true, then applies Width, Height and the
  // placement, in that order, and shows the window.
  void SetVisible(bool visible);
  int Width() const { return FWidth; }
  void SetWidth(int width);
  int Height() const { return FHeight; }
  void SetHeight(int height);

  // Appends `text` as a new last line; does nothing while the box is not visible.
  void AddLine(const std::string& text);

  // Top-left corner of the window for the current Position, Width, Height and screen size.
  // No clamping: a window larger than the screen extends past its edge.
  void PlacementOrigin(int& left, int& top) const;

 private:
  void ApplyPlacement();

  TNullTraceView FNullView;
  ITraceView* FView;
  std::string FCaption = "Debug Box";
  TPositions FPosition = poTopRight;
  bool FVisible = false;
  int FWidth = 320;
  int FHeight = 0;
};

}  // namespace scrivet
