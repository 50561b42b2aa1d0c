/*
 * Tests TDataModule_Debug through a recording view on a 1920 x 1200 screen. Each test calls
 * TraceBegin and TraceEnd, adds lines to the module's debug box, and compares the recorded lines
 * with the module's Depth and the call stack's current name. BEG and END lines carry one tab per
 * open routine that encloses them, while text passed straight to AddLine is kept as written. A
 * hidden box records nothing, yet depth and stack still move. Further cases cover the
 * first-argument switch, the shared instance reset by scoped recording, and the stream view.
 */
#include "scrivet/trace/data_module_debug.h"

#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "scrivet/testing/recording_trace_view.h"
#include "scrivet/testing/scoped_trace_recording.h"
#include "scrivet/trace/stream_trace_view.h"

namespace scrivet {
namespace {

using Lines = std::vector<std::string>;

class DataModuleDebugTest : public testing::Test {
 protected:
  DataModuleDebugTest() : FModule(FStack) {
    FModule.cscDebugBox1().SetView(&FView);
  }
  void Show() { FModule.cscDebugBox1().SetVisible(true); }

  // Declared before FModule, so the view and the stack already exist when FModule takes the stack
  // in its initializer and the view in the fixture body; they also outlive the module, which is
  // destroyed first.
  TRecordingTraceView FView{1920, 1200};
  TCallStack FStack;
  TDataModule_Debug FModule;
};

TEST_F(DataModuleDebugTest, TraceWindowIsConfiguredHidden500By1000TopRight) {
  TcscDebugBox& box = FModule.cscDebugBox1();
  EXPECT_EQ(box.Caption(), "Debug Box");
  EXPECT_FALSE(box.Visible());
  EXPECT_EQ(box.Width(), 500);
  EXPECT_EQ(box.Height(), 1000);
  EXPECT_EQ(box.Position(), poTopRight);
  Show();
  // Top right on a 1920-wide screen: left = 1920 - 500 = 1420, top 0.
  EXPECT_EQ(FView.Placements.back(), (TRecordingTraceView::TPlacement{1420, 0, 500, 1000}));
}

TEST_F(DataModuleDebugTest, NestedRoutinesIndentWithTabsAndPairBegAndEnd) {
  Show();
  FModule.TraceBegin("TForm_Main.EditCopy1Execute");
  FModule.TraceBegin("TForm_Main.AdvMemoAction");
  FModule.cscDebugBox1().AddLine("Value = >2<");
  FModule.TraceEnd();
  FModule.TraceEnd();
  // The outer routine is written with no tab and the nested one with one tab, while the AddLine
  // text gets none; after both ends the depth is back to 0 and the stack names nothing.
  EXPECT_EQ(FView.Lines, (Lines{
                             "BEG    TForm_Main.EditCopy1Execute",
                             "\tBEG    TForm_Main.AdvMemoAction",
                             "Value = >2<",
                             "\tEND    TForm_Main.AdvMemoAction",
                             "END    TForm_Main.EditCopy1Execute",
                         }));
  EXPECT_EQ(FModule.Depth(), 0);
  EXPECT_EQ(FStack.Current(), "");
}

TEST_F(DataModuleDebugTest, RoutineLeftByExceptionLeavesLaterLinesOneTabDeeper) {
  Show();
  auto failing = [&] {
    FModule.TraceBegin("Unit.Failing");
    throw std::runtime_error("disk error");
  };
  FModule.TraceBegin("Unit.Outer");
  // The throw skips Failing's TraceEnd, so Failing stays open at depth 2 and the next begin is
  // written with two tabs.
  EXPECT_THROW(failing(), std::runtime_error);
  FModule.TraceBegin("Unit.After");
  FModule.TraceEnd();
  FModule.TraceEnd();  // Outer's own TraceEnd pairs with the name Failing left behind.
  FModule.TraceBegin("Unit.Later");
  FModule.TraceEnd();
  EXPECT_EQ(FView.Lines, (Lines{
                             "BEG    Unit.Outer",
                             "\tBEG    Unit.Failing",
                             "\t\tBEG    Unit.After",
                             "\t\tEND    Unit.After",
                             "\tEND    Unit.Failing",
                             "\tBEG    Unit.Later",
                             "\tEND    Unit.Later",
                         }));
  // Outer's begin is still unmatched after the two ends, so one level stays open.
  EXPECT_EQ(FModule.Depth(), 1);
  EXPECT_EQ(FStack.Current(), "Unit.Outer");
}

TEST_F(DataModuleDebugTest, TraceEndAtDepthOneIsNotIndentedAndExtraEndIsHarmless) {
  Show();
  FModule.TraceBegin("A.B");
  FModule.TraceEnd();
  FModule.TraceEnd();  // no matching begin: depth -1, empty name, no error
  EXPECT_EQ(FView.Lines, (Lines{"BEG    A.B", "END    A.B", "END    "}));
  EXPECT_EQ(FModule.Depth(), -1);
}

TEST_F(DataModuleDebugTest, HiddenWindowKeepsCountingAndShowsOnlyLaterLinesAtCurrentDepth) {
  FModule.TraceBegin("A.Outer");
  FModule.TraceBegin("A.Inner");
  // The box is hidden, so this line is dropped, but the two begins above have still raised the
  // depth to 2.
  FModule.cscDebugBox1().AddLine("lost detail");
  EXPECT_TRUE(FView.Lines.empty());
  EXPECT_EQ(FModule.Depth(), 2);
  EXPECT_EQ(FStack.Current(), "A.Inner");
  Show();
  // Shown now with depth 2 already counted, so Deep is written with two tabs and the inner and
  // outer ends with one tab and none.
  FModule.TraceBegin("A.Deep");
  FModule.cscDebugBox1().AddLine("detail");
  FModule.TraceEnd();
  FModule.TraceEnd();
  FModule.TraceEnd();
  EXPECT_EQ(FView.Lines, (Lines{"\t\tBEG    A.Deep", "detail", "\t\tEND    A.Deep", "\tEND    A.Inner", "END    A.Outer"}));
}

TEST_F(DataModuleDebugTest, FirstArgumentDebugInAnyCaseShowsTheWindow) {
  struct TCase {
    std::vector<std::string> Arguments;
    bool Visible;
  };
  // Only the first argument after the program name counts, matched as /DEBUG in any case; a later
  // /DEBUG, another first argument, a longer word or no argument leaves the box hidden.
  const TCase cases[] = {
      {{"scrivet", "/DEBUG"}, true},
      {{"scrivet", "/debug"}, true},
      {{"scrivet", "/Debug", "/script", "a.qvs"}, true},
      {{"scrivet", "/script", "a.qvs", "/DEBUG"}, false},
      {{"scrivet", "x", "/DEBUG"}, false},
      {{"scrivet", "/DEBUGX"}, false},
      {{"scrivet"}, false},
      {{}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Arguments));
    TCallStack stack;
    TDataModule_Debug module(stack);
    module.DataModuleCreate(c.Arguments);
    EXPECT_EQ(module.cscDebugBox1().Visible(), c.Visible);
  }
}

TEST(DataModuleDebugSingletonTest, OneInstanceResetByTestsAndRecordedThroughScopedRecording) {
  EXPECT_EQ(&DataModule_Debug(), &DataModule_Debug());
  EXPECT_EQ(&DataModule_Debug().CallStack(), &DebugCallStack());
  {
    TScopedTraceRecording trace;
    DataModule_Debug().TraceBegin("X.Y");
    DataModule_Debug().TraceBegin("X.Left");  // left open on purpose
    EXPECT_EQ(trace.View.Lines, (Lines{"BEG    X.Y", "\tBEG    X.Left"}));
  }
  // Leaving the scoped recording puts the shared module back: depth 0, an empty stack, a hidden
  // box and the configured width of 500 rather than the box's own 320.
  EXPECT_EQ(DataModule_Debug().Depth(), 0);
  EXPECT_EQ(DebugCallStack().Current(), "");
  EXPECT_EQ(DebugCallStack().Count(), 0);
  EXPECT_FALSE(DataModule_Debug().cscDebugBox1().Visible());
  EXPECT_EQ(DataModule_Debug().cscDebugBox1().Width(), 500);
}

TEST(StreamTraceViewTest, WritesEachLineWithNewline) {
  std::ostringstream out;
  TStreamTraceView view(out);
  TCallStack stack;
  TDataModule_Debug module(stack);
  module.cscDebugBox1().SetView(&view);
  module.cscDebugBox1().SetVisible(true);
  module.TraceBegin("A.B");
  module.TraceEnd();
  // Each line reaches the stream in order, followed by a newline.
  EXPECT_EQ(out.str(), "BEG    A.B\nEND    A.B\n");
}

}  // namespace
}  // namespace scrivet
