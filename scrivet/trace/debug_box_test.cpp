/*
 * Checks TcscDebugBox against a recording view. The cases cover the constructed settings and show
 * that lines are kept only while the box is visible. They also cover the placement of each corner,
 * re-placement when a visible box is resized or moved, the hide before each visibility change, and
 * moving a visible box to another view.
 */
#include "scrivet/trace/debug_box.h"

#include <gtest/gtest.h>

#include "scrivet/testing/recording_trace_view.h"

namespace scrivet {
namespace {

using TPlacement = TRecordingTraceView::TPlacement;

TEST(DebugBoxTest, ConstructedSettings) {
  TRecordingTraceView view(1280, 1024);
  TcscDebugBox box(&view);
  EXPECT_EQ(box.Caption(), "Debug Box");
  EXPECT_EQ(view.Caption, "Debug Box");
  EXPECT_EQ(box.Position(), poTopRight);
  EXPECT_FALSE(box.Visible());
  EXPECT_EQ(box.Width(), 320);
  EXPECT_EQ(box.Height(), 1024 - 25);
  EXPECT_TRUE(view.Placements.empty());
}

TEST(DebugBoxTest, AddLineRecordsOnlyWhileVisible) {
  TRecordingTraceView view;
  TcscDebugBox box(&view);
  box.AddLine("lost");
  box.SetVisible(true);
  box.AddLine("kept 1");
  box.AddLine("\tkept 2");
  box.SetVisible(false);
  box.AddLine("lost again");
  EXPECT_EQ(view.Lines, (std::vector<std::string>{"kept 1", "\tkept 2"}));
  EXPECT_FALSE(view.Shown);
}

TEST(DebugBoxTest, PlacementOfEachCornerWithoutClamping) {
  struct TCase {
    TPositions Position;
    int Width, Height;
    TPlacement Expected;
  };
  // In the last case, left = 1920 - 2000 = -80 and top = 1080 - 1200 = -120, so the window hangs
  // past the left and top edges.
  const TCase cases[] = {
      {poTopLeft, 500, 1000, {0, 0, 500, 1000}},
      {poBottomLeft, 500, 600, {0, 1080 - 600, 500, 600}},
      {poTopRight, 500, 1000, {1920 - 500, 0, 500, 1000}},
      {poBottomRight, 500, 600, {1920 - 500, 1080 - 600, 500, 600}},
      // Larger than the screen: the window extends past the edge.
      {poBottomRight, 2000, 1200, {1920 - 2000, 1080 - 1200, 2000, 1200}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.Position << " " << c.Width << "x" << c.Height);
    TRecordingTraceView view(1920, 1080);
    TcscDebugBox box(&view);
    box.SetPosition(c.Position);
    box.SetWidth(c.Width);
    box.SetHeight(c.Height);
    EXPECT_TRUE(view.Placements.empty()) << "a hidden window is not shown by a setting";
    box.SetVisible(true);
    ASSERT_EQ(view.Placements.size(), 1u);
    EXPECT_EQ(view.Placements.back(), c.Expected);
    EXPECT_TRUE(view.Shown);
  }
}

TEST(DebugBoxTest, ResizingAVisibleWindowReanchorsItAtOnce) {
  TRecordingTraceView view(1920, 1080);
  TcscDebugBox box(&view);
  box.SetWidth(500);
  box.SetHeight(1000);
  box.SetVisible(true);
  box.SetHeight(1200);
  box.SetWidth(1000);
  // Each setter on the visible box records a placement: 1420 from 1920 - 500, the same left after
  // the height change, then 920 from 1920 - 1000.
  EXPECT_EQ(view.Placements, (std::vector<TPlacement>{{1420, 0, 500, 1000}, {1420, 0, 500, 1200}, {920, 0, 1000, 1200}}));
  box.SetPosition(poBottomLeft);
  // Switching corners re-places the window at once; top 1080 - 1200 is negative.
  EXPECT_EQ(view.Placements.back(), (TPlacement{0, 1080 - 1200, 1000, 1200}));
}

TEST(DebugBoxTest, SettingVisibleHidesFirst) {
  TRecordingTraceView view;
  TcscDebugBox box(&view);
  box.SetVisible(true);
  EXPECT_EQ(view.HideCount, 1);
  box.SetVisible(false);
  // SetVisible(false) still calls HideView, giving two hides for two calls.
  EXPECT_EQ(view.HideCount, 2);
  EXPECT_FALSE(view.Shown);
}

TEST(DebugBoxTest, SwitchingViewsMovesAVisibleWindow) {
  TRecordingTraceView first;
  TRecordingTraceView second;
  TcscDebugBox box(&first);
  box.SetVisible(true);
  box.AddLine("one");
  box.SetView(&second);
  box.AddLine("two");
  // The old view was hidden before the switch, and each view holds only the lines added while it
  // was current.
  EXPECT_FALSE(first.Shown);
  EXPECT_TRUE(second.Shown);
  EXPECT_EQ(second.Caption, "Debug Box");
  EXPECT_EQ(first.Lines, (std::vector<std::string>{"one"}));
  EXPECT_EQ(second.Lines, (std::vector<std::string>{"two"}));
}

}  // namespace
}  // namespace scrivet
