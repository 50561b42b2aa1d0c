/*
 * Tests the message commands with the harness, which answers boxes from a given answer list and
 * records host events in order. Each run ends with "tray off" and "balloon timer stopped", which
 * is why those close most event lists.
 */
#include "setup/interpreter/commands_messages.h"

#include <gtest/gtest.h>

#include "setup/interpreter/taskbar_progress.h"
#include "setup/interpreter/test_support.h"

namespace setup {
namespace {

using testing::TCommandSpec;
using testing::TInterpreterHarness;

TCommandSpec Set(const std::string& name, const std::string& value) {
  return {"Set Variable", {name, value}};
}

TEST(MessageBox, ShowsTheBoxAndStoresTheAnswer) {
  TInterpreterHarness harness;
  // The answers "no" and "ignore" go to the first two boxes. The OK-only third box still stores
  // "OK" with no third answer given.
  harness.Run({Set("WHO", "you"),
               {"MessageBox", {"Question", "Continue, $WHO$?", "1", "5", "ANSWER"}},
               {"MessageBox", {"Abort", "Disk error", "2", "0", "A2"}},
               {"MessageBox", {"Done", "Finished", "0", "1", "A3"}}},
              {"no", "ignore"});
  EXPECT_EQ(harness.Var("ANSWER"), "NO");
  EXPECT_EQ(harness.Var("A2"), "IGNORE");
  EXPECT_EQ(harness.Var("A3"), "OK");
  EXPECT_NE(harness.Output().find("[MessageBox] Question (Question; YES/NO/CANCEL; default YES)\n"
                                  "Continue, you?\n[Answer] NO (answer file)\n"),
            std::string::npos)
      << harness.Output();
  EXPECT_NE(harness.Output().find("[MessageBox] Abort (Warning; ABORT/RETRY/IGNORE; default ABORT)"),
            std::string::npos);
}

TEST(MessageBox, PausesTheTaskbarOrShowsTheErrorState) {
  TInterpreterHarness harness;
  // The Error/OK box shows the error state and the Question/YesNo box pauses. After each, the
  // saved MARQUEE mode comes back as "indeterminate", and PROGRESSMODE reads MARQUEE again.
  harness.Run({Set("PROGRESSMODE", "MARQUEE"),
               {"MessageBox", {"T", "Failed", "3", "1"}},
               {"MessageBox", {"T", "Sure?", "1", "4"}},
               Set("MODE", "$PROGRESSMODE$")});
  EXPECT_EQ(harness.Var("MODE"), "MARQUEE");
  EXPECT_EQ(harness.Host.Events,
            (std::vector<std::string>{"taskbar error", "taskbar indeterminate", "taskbar paused",
                                      "taskbar indeterminate", "tray off", "balloon timer stopped"}));
}

// A silent run shows nothing and leaves the earlier value in the result variable.
TEST(MessageBox, SilentRunShowsNothingAndKeepsTheVariable) {
  TInterpreterHarness harness;
  harness.Run({Set("SILENT", "TRUE"), Set("ANSWER", "kept"), {"MessageBox", {"T", "Text", "0", "4", "ANSWER"}}});
  EXPECT_EQ(harness.Var("ANSWER"), "kept");
  EXPECT_EQ(harness.Output(), "");
}

// The icon is converted before anything is shown, so "warning" raises a runtime error that ends
// the script.
TEST(MessageBox, IconThatIsNotANumberIsARuntimeError) {
  TInterpreterHarness harness;
  harness.Run({{"MessageBox", {"T", "Text", "warning", "1"}}, Set("AFTER", "x")});
  EXPECT_EQ(harness.Var("AFTER"), "");
  EXPECT_NE(harness.Output().find("'warning' is not a valid integer value"), std::string::npos);
}

// "5" is raised to 10 seconds, which is where the 10000 in the events comes from.
TEST(MessageBalloon, SecondsAreLimitedAndTheTaskbarIsRestoredAtExpiry) {
  EXPECT_EQ(BalloonSeconds("5"), 10);
  EXPECT_EQ(BalloonSeconds("60"), 30);
  EXPECT_EQ(BalloonSeconds("15"), 15);
  EXPECT_EQ(BalloonSeconds("soon"), 10);

  TInterpreterHarness harness;
  // The balloon's time runs out before the third command.
  harness.Continue = [&harness](int counter) {
    if (counter == 3 && harness.Host.BalloonExpired) harness.Host.BalloonExpired();
    return true;
  };
  harness.Run({{"MessageBalloon", {"Ready", "Installed $TITLE$", "1", "5"}},
               Set("DURING", "$PROGRESSMODE$"),
               Set("AFTER", "[$PROGRESSMODE$]")});
  // During the balloon PROGRESSMODE reads PAUSE. After expiry it is back to the empty mode it had
  // before the balloon.
  EXPECT_EQ(harness.Var("DURING"), "PAUSE");
  EXPECT_EQ(harness.Var("AFTER"), "[]");
  EXPECT_EQ(harness.Host.Events,
            (std::vector<std::string>{"tray on: Demo", "balloon: Ready / Installed Demo / icon 1 / 10000",
                                      "taskbar paused", "balloon timer 10000", "taskbar normal",
                                      "tray off", "balloon timer stopped"}));
}

// "true" and "True" are not the exact text, so the first run only records the end-of-run events.
// In the second run, step 1 then step 4 show and remove the icon, and the run's end adds another
// "tray off".
TEST(SystemTray, StepsInOrderAndOnlyForExactTrue) {
  TInterpreterHarness harness;
  harness.Run({{"System Tray", {"true", "True", "", ""}}});
  EXPECT_EQ(harness.Host.Events, (std::vector<std::string>{"tray off", "balloon timer stopped"}));

  TInterpreterHarness second;
  second.Run({{"System Tray", {"TRUE", "", "", ""}}, {"System Tray", {"", "", "", "TRUE"}}});
  EXPECT_EQ(second.Host.Events,
            (std::vector<std::string>{"tray on: Demo", "overlay on: Demo", "tray off", "overlay off",
                                      "tray off", "balloon timer stopped"}));
}

// The modeless dialog gives System Tray a window to hide. Activating the icon during the third
// command restores it, and the harness drops the handler when the run ends.
TEST(SystemTray, ClickOnTheIconRestoresTheHiddenWindow) {
  TInterpreterHarness harness;
  bool activatedDuringRun = false;
  harness.Continue = [&](int counter) {
    if (counter == 3 && harness.Host.Activated) {
      harness.Host.Activated();
      activatedDuringRun = true;
    }
    return true;
  };
  harness.Run({{"Display Dialog", {"Progress", "", "FALSE", "", "", ""}},
               {"System Tray", {"TRUE", "", "", ""}},
               {"Hide Dialog", {}}});
  EXPECT_TRUE(activatedDuringRun);
  EXPECT_NE(harness.Output().find("[Dialog] Progress (modeless)"), std::string::npos);
  EXPECT_FALSE(harness.Host.Activated);  // dropped when the run ended
}

// Two overrides in a row save the mode only once, so restoring returns MARQUEE rather than the
// paused state. ShowProgress with PROGRESSMODE at ERROR records normal, the progress, and then
// error again.
TEST(TaskbarProgress, TwoOverridesSaveTheModeOnce) {
  TVariableManager variables;
  testing::TRecordingHostWindow host;
  TTaskbarProgress taskbar(host, variables);
  variables.SetValue("PROGRESSMODE", "MARQUEE");
  taskbar.SetTaskbarProgressMode(true, false);
  taskbar.SetTaskbarProgressMode(true, true);
  EXPECT_EQ(variables.GetValue("PROGRESSMODE"), "ERROR");
  taskbar.SetTaskbarProgressMode(false, false);
  EXPECT_EQ(variables.GetValue("PROGRESSMODE"), "MARQUEE");
  EXPECT_FALSE(taskbar.SavedModePending());
  variables.SetValue("PROGRESSMODE", "ERROR");
  taskbar.ShowProgress(30, 100);
  EXPECT_EQ(host.Events,
            (std::vector<std::string>{"taskbar paused", "taskbar error", "taskbar indeterminate",
                                      "taskbar normal", "taskbar progress 30/100", "taskbar error"}));
}

}  // namespace
}  // namespace setup
