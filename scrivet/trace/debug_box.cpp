/*
 * Holds the trace window's settings and forwards them to an ITraceView, falling back to the box's
 * own null view whenever no view is given. Setters store the value and, only while the box is
 * visible, recompute the corner placement from the view's screen size and show the window there.
 */
#include "scrivet/trace/debug_box.h"

namespace scrivet {

TcscDebugBox::TcscDebugBox() : TcscDebugBox(nullptr) {}

TcscDebugBox::TcscDebugBox(ITraceView* view) : FView(view != nullptr ? view : &FNullView) {
  int screenWidth = 0;
  int screenHeight = 0;
  FView->ScreenSize(screenWidth, screenHeight);
  // The height fills the screen less 25 pixels; with the null view's 768 rows that is 743.
  FHeight = screenHeight - 25;
  FView->SetCaption(FCaption);
}

void TcscDebugBox::SetView(ITraceView* view) {
  ITraceView* next = view != nullptr ? view : &FNullView;
  // Setting the same view again does nothing, so a visible window is not hidden and shown again.
  if (next == FView) return;
  if (FVisible) FView->HideView();
  FView = next;
  FView->SetCaption(FCaption);
  if (FVisible) ApplyPlacement();
}

void TcscDebugBox::Reset() {
  FView = &FNullView;
  FCaption = "Debug Box";
  FPosition = poTopRight;
  FVisible = false;
  FWidth = 320;
  int screenWidth = 0;
  int screenHeight = 0;
  FView->ScreenSize(screenWidth, screenHeight);
  FHeight = screenHeight - 25;
}

void TcscDebugBox::SetCaption(const std::string& caption) {
  FCaption = caption;
  FView->SetCaption(FCaption);
}

void TcscDebugBox::SetPosition(TPositions position) {
  FPosition = position;
  if (FVisible) ApplyPlacement();
}

void TcscDebugBox::SetVisible(bool visible) {
  FVisible = visible;
  // Hides first even when turning visible, so each call reaches HideView once before any ShowAt.
  FView->HideView();
  if (visible) ApplyPlacement();
}

void TcscDebugBox::SetWidth(int width) {
  FWidth = width;
  if (FVisible) ApplyPlacement();
}

void TcscDebugBox::SetHeight(int height) {
  FHeight = height;
  if (FVisible) ApplyPlacement();
}

void TcscDebugBox::AddLine(const std::string& text) {
  if (!FVisible) return;
  FView->AppendLine(text);
}

void TcscDebugBox::PlacementOrigin(int& left, int& top) const {
  int screenWidth = 0;
  int screenHeight = 0;
  FView->ScreenSize(screenWidth, screenHeight);
  // Example: on a 1920 x 1080 screen, a 500 x 600 box at poBottomRight gets left 1420 and top 480.
  switch (FPosition) {
    case poTopLeft:
      left = 0;
      top = 0;
      break;
    case poBottomLeft:
      left = 0;
      top = screenHeight - FHeight;
      break;
    case poTopRight:
      left = screenWidth - FWidth;
      top = 0;
      break;
    case poBottomRight:
      left = screenWidth - FWidth;
      top = screenHeight - FHeight;
      break;
  }
}

void TcscDebugBox::ApplyPlacement() {
  int left = 0;
  int top = 0;
  PlacementOrigin(left, top);
  FView->ShowAt(left, top, FWidth, FHeight);
}

}  // namespace scrivet
