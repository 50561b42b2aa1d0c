/*
 * Tests the ending commands by running each between two Set Variable commands; B staying empty
 * shows the script ended there. The checks are the exit code in both the run result and the setup
 * state, the fake restarter's call count, the run-once entry read back, and the host's last event,
 * which shows the balloon timer was stopped at the end.
 */
#include "setup/interpreter/commands_ending.h"

#include <gtest/gtest.h>

#include "setup/interpreter/test_support.h"

namespace setup {
namespace {

using testing::TCommandSpec;
using testing::TInterpreterHarness;

TCommandSpec Set(const std::string& name, const std::string& value) {
  return {"Set Variable", {name, value}};
}

TEST(EndingCommands, EndTheRunWithTheirExitCode) {
  const struct {
    TCommandSpec Command;
    int ExitCode;
    int Restarts;
  } cases[] = {
      {{"Terminate Install", {}}, 0, 0},
      {{"Terminate with Exit Code", {"7"}}, 7, 0},
      {{"Terminate with Exit Code", {"abc"}}, 0, 0},
      {{"Reboot Computer", {}}, 0, 1},
  };
  for (const auto& test : cases) {
    TInterpreterHarness harness;
    const TRunResult result = harness.Run({Set("A", "1"), test.Command, Set("B", "2")});
    EXPECT_EQ(result.ExitCode, test.ExitCode) << test.Command.Name;
    EXPECT_EQ(harness.State.ExitCode, test.ExitCode) << test.Command.Name;
    EXPECT_EQ(harness.Var("B"), "") << test.Command.Name;
    EXPECT_EQ(harness.Environment.FakeRestart.Calls, test.Restarts) << test.Command.Name;
    EXPECT_EQ(harness.Host.Events.back(), "balloon timer stopped") << test.Command.Name;
  }
}

TEST(EndingCommands, RebootAndResumeRegistersTheRunOnceEntry) {
  // The entry name "1234ABCD" is the eight characters after the brace of the harness's product
  // code. ALLUSERS picks the hive.
  for (const bool allUsers : {false, true}) {
    TInterpreterHarness harness;
    harness.State.PackagePath = "/media/pkg/setup.run";
    harness.State.CommandLineRest = "/s NAME=x";
    harness.Run({Set("ALLUSERS", allUsers ? "TRUE" : "FALSE"), {"Reboot and Resume", {}}, Set("B", "2")});
    const THive hive = allUsers ? THive::LocalMachine : THive::CurrentUser;
    EXPECT_EQ(harness.Environment.Registry().ReadString(hive, RunOnceKey, "1234ABCD").value_or("none"),
              "/media/pkg/setup.run /s NAME=x");
    EXPECT_EQ(harness.Environment.FakeRestart.Calls, 1);
    EXPECT_EQ(harness.Var("B"), "");
  }
  // With no package path and no extra arguments the value is the executable path alone, and the
  // unset ALLUSERS selects the current user.
  TInterpreterHarness plain;
  plain.Run({{"Reboot and Resume", {}}});
  EXPECT_EQ(
      plain.Environment.Registry().ReadString(THive::CurrentUser, RunOnceKey, "1234ABCD").value_or("none"),
      plain.State.ExecutablePath);
}

TEST(EndingCommands, ResumeValueNameIsTheFirstEightDigits) {
  EXPECT_EQ(ResumeValueName("{432F7A50-944D-4F75-848E-CD6D0D8FA35E}"), "432F7A50");
  EXPECT_EQ(ResumeValueName(""), "");
}

}  // namespace
}  // namespace setup
