// Scheduled tasks as systemd units: the files written, the systemctl calls, systemd's own check.
#include <gtest/gtest.h>

#include <cstdio>

#include "setup/platform/process_runner.h"
#include "setup/platform/task_scheduler.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

using testing::FileExists;
using testing::FolderNames;
using testing::ReadBytes;

// Each test gets a fresh environment, a runner that records commands instead of running them, and
// three unit folders below the environment.
class TaskSchedulerTest : public ::testing::Test {
protected:
  TaskSchedulerTest() {
    // The folders are for system, global user and user units, in that order; the fourth value is
    // Managed, which the systemd-analyze test turns off.
    FFolders = {FEnvironment.Path("units/system/"), FEnvironment.Path("units/global-user/"),
                FEnvironment.Path("units/user/"), true};
  }

  // Each call builds a new scheduler over the same folders and runner, so a later Schedule sees
  // the files an earlier one wrote.
  std::unique_ptr<ITaskScheduler> Scheduler() {
    return CreateSystemdTaskScheduler(FEnvironment, FRunner, FFolders);
  }

  static TScheduledTask NightlyCheck() {
    TScheduledTask task;
    task.Name = "Nightly Check";
    task.Program = "/opt/demo/bin/check";
    // The text is --quiet "C:\Demo Files\\" 100%: a quoted word whose doubled backslash before the
    // closing quote leaves one backslash, and a percent sign, which systemd reads as a specifier.
    task.Parameters = "--quiet \"C:\\Demo Files\\\\\" 100%";
    task.WorkingFolder = "/opt/demo";
    // The timer written in the first test shows this weekday as Wed.
    task.WeekDay = 2;
    task.Start = TLocalTime{2026, 12, 24, 21, 30, 5};
    task.AllUsers = true;
    task.Account = "backup";
    return task;
  }

  testing::TTestEnvironment FEnvironment;
  testing::TRecordingProcessRunner FRunner;
  TUnitFolders FFolders;
};

TEST_F(TaskSchedulerTest, AWeeklyTaskOfEveryUserIsAServiceAndATimerOfTheSystemManager) {
  ASSERT_TRUE(Scheduler()->Schedule(NightlyCheck()).Ok());
  // Unit names are the task name escaped as systemd-escape does, so the space becomes \x20.
  const std::string unit = FFolders.System + "Nightly\\x20Check";
  // ExecStart quotes every word and doubles each backslash and each percent sign; User= carries
  // the account because the task is for all users.
  EXPECT_EQ(ReadBytes(unit + ".service"),
            "[Unit]\nDescription=Nightly Check\n\n[Service]\nType=oneshot\n"
            "ExecStart=\"/opt/demo/bin/check\" \"--quiet\" \"C:\\\\Demo Files\\\\\" \"100%%\"\n"
            "WorkingDirectory=/opt/demo\nUser=backup\n");
  // A start of 2026-12-24 splits into the rest of that month and every month from 2027 on;
  // December leaves no months in between, so the middle line seen in the daily test is absent.
  EXPECT_EQ(ReadBytes(unit + ".timer"),
            "[Unit]\nDescription=Nightly Check\n\n[Timer]\n"
            "OnCalendar=Wed 2026-12-24..31 21:30:05\nOnCalendar=Wed 2027/1-*-* 21:30:05\n"
            "\n[Install]\nWantedBy=timers.target\n");
  // Without a logon trigger nothing goes to the global user folder, not even the folder itself.
  EXPECT_FALSE(FileExists(FFolders.GlobalUser));
  const std::vector<std::string> calls = {"systemctl daemon-reload",
                                          "systemctl enable --now Nightly\\x20Check.timer"};
  EXPECT_EQ(FRunner.CommandLines(), calls);
}

TEST_F(TaskSchedulerTest, TriggersBecomeCalendarBootAndLogonLines) {
  TScheduledTask task;
  task.Name = "Update";
  task.Program = "/usr/bin/true";
  task.Daily = true;
  task.Start = TLocalTime{2026, 3, 1, 8, 0, 0};
  task.AtSystemStart = true;
  task.AtLogon = true;
  task.OnlyWhenConnected = true;
  task.AllUsers = true;
  ASSERT_TRUE(Scheduler()->Schedule(task).Ok());
  // From a start of 2026-03-01 the calendar splits into the rest of March, then April to December,
  // then each later year; OnBootSec=0 is the system-start trigger.
  EXPECT_EQ(ReadBytes(FFolders.System + "Update.timer"),
            "[Unit]\nDescription=Update\n\n[Timer]\nOnCalendar=2026-03-01..31 08:00:00\n"
            "OnCalendar=2026-04..12-* 08:00:00\nOnCalendar=2027/1-*-* 08:00:00\nOnBootSec=0\n"
            "\n[Install]\nWantedBy=timers.target\n");
  // Only the system service waits for the network.
  EXPECT_NE(ReadBytes(FFolders.System + "Update.service").find("Wants=network-online.target\nAfter=network-online.target\n"),
            std::string::npos);
  // The logon trigger is every user's: their managers start the unit when they log on.
  EXPECT_EQ(ReadBytes(FFolders.GlobalUser + "Update.timer"),
            "[Unit]\nDescription=Update\n\n[Timer]\nOnStartupSec=0\n\n[Install]\nWantedBy=timers.target\n");
  EXPECT_EQ(ReadBytes(FFolders.GlobalUser + "Update.service").find("network-online"), std::string::npos);
  const std::vector<std::string> calls = {"systemctl daemon-reload", "systemctl enable --now Update.timer",
                                          "systemctl --global enable Update.timer"};
  EXPECT_EQ(FRunner.CommandLines(), calls);

  // The running user's task: one timer of the user's manager, no account.
  FRunner.Requests.clear();
  task.AllUsers = false;
  task.Account = "backup";
  // Without a start, the calendar line falls back to every day at midnight; the user timer gets
  // OnStartupSec=0 for the logon trigger but no OnBootSec line.
  task.Start.reset();
  ASSERT_TRUE(Scheduler()->Schedule(task).Ok());
  EXPECT_EQ(ReadBytes(FFolders.User + "Update.timer"),
            "[Unit]\nDescription=Update\n\n[Timer]\nOnCalendar=*-*-* 00:00:00\nOnStartupSec=0\n"
            "\n[Install]\nWantedBy=timers.target\n");
  // The account is ignored for the running user's task.
  EXPECT_EQ(ReadBytes(FFolders.User + "Update.service").find("User="), std::string::npos);
  const std::vector<std::string> userCalls = {"systemctl --user daemon-reload",
                                              "systemctl --user enable --now Update.timer"};
  EXPECT_EQ(FRunner.CommandLines(), userCalls);
}

TEST_F(TaskSchedulerTest, ReplacingATaskRemovesWhatItNoLongerHasAndDeletingRemovesAll) {
  TScheduledTask task = NightlyCheck();
  task.AtLogon = true;
  ASSERT_TRUE(Scheduler()->Schedule(task).Ok());
  ASSERT_TRUE(FileExists(FFolders.GlobalUser + "Nightly\\x20Check.timer"));
  FRunner.Requests.clear();
  task.AtLogon = false;
  // With no weekday, no daily flag and no logon trigger, the task has no trigger left, so both
  // timers go and only the service stays.
  task.WeekDay.reset();
  ASSERT_TRUE(Scheduler()->Schedule(task).Ok());
  EXPECT_EQ(FolderNames(FFolders.System), std::vector<std::string>{"Nightly\\x20Check.service"});
  EXPECT_EQ(FolderNames(FFolders.GlobalUser), std::vector<std::string>{});
  // Timers are disabled before the reload, and nothing is enabled because no timer remains.
  const std::vector<std::string> calls = {"systemctl disable --now Nightly\\x20Check.timer",
                                          "systemctl --global disable Nightly\\x20Check.timer",
                                          "systemctl daemon-reload"};
  EXPECT_EQ(FRunner.CommandLines(), calls);

  ASSERT_TRUE(Scheduler()->Delete("Nightly Check", true).Ok());
  EXPECT_EQ(FolderNames(FFolders.System), std::vector<std::string>{});
  // Deleting a name that was never scheduled still succeeds.
  EXPECT_TRUE(Scheduler()->Delete("Never Scheduled", true).Ok());
}

TEST_F(TaskSchedulerTest, RefusesWhatWouldChangeTheUnitAndReportsSystemctlFailures) {
  const struct {
    std::string Field;
    std::string Value;
    std::string Message;
  } cases[] = {
      {"Parameters", "x\n[Service]\nUser=root", "a value holds a line break or a control character"},
      {"Program", "bin/check", "the program bin/check is not a full path"},
      {"Account", "bob smith", "the account bob smith is not a user name"},
      {"Program", "", "no program is given"},
  };
  // Each case breaks one field of an otherwise valid task; every check runs before any file is
  // written, as the folder check after the loop confirms.
  for (const auto& test : cases) {
    TScheduledTask task = NightlyCheck();
    if (test.Field == "Parameters") task.Parameters = test.Value;
    if (test.Field == "Program") task.Program = test.Value;
    if (test.Field == "Account") task.Account = test.Value;
    const TStatus status = Scheduler()->Schedule(task);
    EXPECT_EQ(status.Code(), TStatusCode::InvalidArgument) << test.Value;
    EXPECT_EQ(status.Message(), "Cannot schedule the task Nightly Check: " + test.Message);
  }
  EXPECT_FALSE(FileExists(FFolders.System));

  // The recording runner answers this one command with exit code 1 and the given error text.
  FRunner.Answers["systemctl enable --now Nightly\\x20Check.timer"] = {1, "", "Failed to connect to bus: No such file\n", false};
  const TStatus status = Scheduler()->Schedule(NightlyCheck());
  // The message names the failing command and its error output, without the trailing line break.
  EXPECT_EQ(status.Message(),
            "The task Nightly Check was written but not activated: systemctl enable --now Nightly\\x20Check.timer: "
            "Failed to connect to bus: No such file");
  // The unit files stay in place when activation fails.
  EXPECT_TRUE(FileExists(FFolders.System + "Nightly\\x20Check.timer"));
}

TEST_F(TaskSchedulerTest, TheEnvironmentsUnitFolderIsASandboxWithoutSystemctl) {
  // While the test environment sets SCRIVET_UNIT_DIR, the system scheduler writes into that folder
  // and calls no systemctl.
  std::unique_ptr<ITaskScheduler> scheduler = CreateSystemTaskScheduler(FEnvironment, FRunner);
  EXPECT_TRUE(scheduler->Available());
  TScheduledTask task = NightlyCheck();
  task.AllUsers = false;
  ASSERT_TRUE(scheduler->Schedule(task).Ok());
  EXPECT_TRUE(FileExists(FEnvironment.Path("units/user/Nightly\\x20Check.timer")));
  EXPECT_TRUE(FRunner.Requests.empty());

  // With the variable gone and no programs reported as installed by the runner, the scheduler is
  // unavailable and refuses to schedule.
  FEnvironment.Unset("SCRIVET_UNIT_DIR");
  FRunner.Installed.clear();
  EXPECT_FALSE(scheduler->Available());
  EXPECT_EQ(scheduler->Schedule(task).Code(), TStatusCode::NotSupported);
}

// systemd's own reading of the units written, when systemd-analyze is installed.
TEST_F(TaskSchedulerTest, SystemdAnalyzeVerifiesTheUnits) {
  // A real runner, because systemd-analyze has to actually run here.
  std::unique_ptr<IProcessRunner> real = CreateSystemProcessRunner(FEnvironment);
  if (real->FindProgram("systemd-analyze").empty()) {
    // Printed as well, so the skip also shows in plain test output.
    std::printf("systemd-analyze is not installed: the timer units are not verified by systemd\n");
    GTEST_SKIP() << "systemd-analyze is not installed: the timer units are not verified by systemd";
  }
  FFolders.Managed = false;
  TScheduledTask task = NightlyCheck();
  task.Program = "/bin/true";
  task.Account = "";
  task.AtSystemStart = true;
  task.AtLogon = true;
  task.OnlyWhenConnected = true;
  // The first schedule writes the system and global user units; the second, for the running user,
  // writes the user unit.
  ASSERT_TRUE(Scheduler()->Schedule(task).Ok());
  task.AllUsers = false;
  task.Daily = true;
  task.WeekDay.reset();
  ASSERT_TRUE(Scheduler()->Schedule(task).Ok());
  const std::string runtime = FEnvironment.Temp.Folder("runtime");
  const struct {
    std::string Scope;
    std::string Timer;
  } units[] = {{"--system", FFolders.System + "Nightly\\x20Check.timer"},
               {"--user", FFolders.GlobalUser + "Nightly\\x20Check.timer"},
               {"--user", FFolders.User + "Nightly\\x20Check.timer"}};
  for (const auto& unit : units) {
    TProgramRequest request;
    request.Arguments = {"systemd-analyze", unit.Scope, "verify", unit.Timer};
    // The runtime folder ends with a separator, which substr drops before it is passed as
    // XDG_RUNTIME_DIR.
    request.Variables = {"XDG_RUNTIME_DIR=" + runtime.substr(0, runtime.size() - 1)};
    request.TimeLimit = 60000;
    TProgramResult result;
    ASSERT_TRUE(real->Run(request, result).Ok());
    EXPECT_EQ(result.ExitCode, 0) << unit.Timer << "\n" << result.Errors;
    // The error output is also searched for these words, since a zero exit code alone is not taken
    // as a clean verify.
    for (const char* complaint : {"Failed", "ignoring", "Unknown", "bad"})
      EXPECT_EQ(result.Errors.find(complaint), std::string::npos) << unit.Timer << "\n" << result.Errors;
  }
}

// The cases show these rules: a slash becomes a dash, a dash and a leading dot are escaped, and
// dots, underscores, colons and digits inside a name stay; each byte of a UTF-8 character is
// escaped on its own, and an empty name stays empty.
TEST(SystemdEscape, EscapesAsSystemdEscapeDoes) {
  const struct {
    std::string Name;
    std::string Unit;
  } cases[] = {
      {"Nightly Check", "Nightly\\x20Check"}, {"a/b", "a-b"},         {"a-b", "a\\x2db"},
      {".hidden", "\\x2ehidden"},              {"v1.2_x:y", "v1.2_x:y"}, {"Grüße", "Gr\\xc3\\xbc\\xc3\\x9fe"},
      {"", ""},
  };
  for (const auto& test : cases) EXPECT_EQ(SystemdEscape(test.Name), test.Unit) << test.Name;
}

// The cases show these rules: backslashes are literal except before a quote, where each pair gives
// one backslash and an odd one makes the quote literal; two quotes inside quotes give one; ""
// alone is an empty word; blanks alone give no words.
TEST(SplitCommandLine, ReadsQuotesAndBackslashesAsProgramsDo) {
  const struct {
    std::string Line;
    std::vector<std::string> Words;
  } cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"C:\\Program Files\\x", {"C:\\Program", "Files\\x"}},
      {"\"C:\\Demo Files\\\\\" next", {"C:\\Demo Files\\", "next"}},
      {"say \\\"hi\\\"", {"say", "\"hi\""}},
      {"\"\" empty", {"", "empty"}},
      {"\"a \"\"quoted\"\" word\"", {"a \"quoted\" word"}},
      {"  ", {}},
  };
  for (const auto& test : cases) EXPECT_EQ(SplitCommandLine(test.Line), test.Words) << test.Line;
}

}  // namespace
}  // namespace setup
