/*
 * Tests the platform-service commands through an interpreter harness whose environment holds fakes
 * for the registry, window closer, processes, shares, access control, task scheduler and web
 * server. Each test runs commands by name with their parameters, then checks what the fakes
 * recorded, the variables that received results and the lines the setup log gained. The fixture
 * reads the log incrementally, so each Log() call sees only the lines written since the last one.
 * ParseEnglishDate is tested directly, without the harness.
 */
#include "setup/interpreter/commands_platform_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "setup/interpreter/test_support.h"
#include "setup/platform/registry.h"
#include "setup/platform/task_scheduler.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_log.h"
#include "setup/testing/file_helpers.h"

namespace setup {
namespace {

using testing::TCommandSpec;
using testing::TInterpreterHarness;

// A harness whose setup log is a file of its temporary folder.
class PlatformServicesTest : public ::testing::Test {
protected:
  // The log goes to a file so that Log() can read back exactly what the commands wrote.
  PlatformServicesTest() { H.Log.SetFile(FLog); }

  // Runs the commands with the handlers registered and no extra context setup.
  void Run(const std::vector<TCommandSpec>& commands) { H.RunHandlers(commands, [](TInterpreterContext&) {}); }

  // The lines of the setup log written since the last call.
  std::vector<std::string> Log() {
    const std::string text = testing::ReadBytes(FLog);
    std::vector<std::string> lines;
    // Starts at the end of the previous read, so earlier lines are never returned twice.
    std::size_t at = FRead;
    while (at < text.size()) {
      // Lines end in CRLF; a last line without one is still returned, up to the end of the text.
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 2;
    }
    // With no commands between two calls, the second call returns nothing.
    FRead = text.size();
    return lines;
  }

  TInterpreterHarness H;
  testing::TTestEnvironment& Env = H.Environment;

private:
  // Built from H.Temp, which works because H is declared first and so constructed before this
  // member.
  std::string FLog = H.Temp.Path() + "setup.log";
  std::size_t FRead = 0;
};

// The cases share one harness and run in order, so a case without an exact "TRUE" keeps the
// previous platform: "true" keeps Win32 from the case before, the empty list keeps x64. "$X64$"
// shows parameters are expanded, the variable X64 being "TRUE".
TEST_F(PlatformServicesTest, Set64BitModeKeepsTheLastPlatformThatIsExactlyTrue) {
  const struct {
    std::vector<std::string> Parameters;
    std::string Platform;
  } cases[] = {
      {{"TRUE", "", "TRUE"}, "x64"}, {{"", "TRUE", ""}, "ia64"}, {{"TRUE", "", ""}, "Win32"},
      {{"true", "", ""}, "Win32"},    {{"", "", "$X64$"}, "x64"},  {{}, "x64"},
  };
  H.Variables.SetVariable("X64", "TRUE", "Test");
  for (const auto& test : cases) {
    Run({{"Set 64 Bit Mode", test.Parameters}});
    EXPECT_EQ(H.Cache.PlatformSetting, test.Platform);
  }
}

TEST_F(PlatformServicesTest, DeleteRegistryDeletesAValueOrAKeyWithItsSubKeys) {
  IRegistry& registry = H.Environment.Registry();
  const std::string key = "SOFTWARE\\Brenholt\\Wendmoor";
  registry.WriteValue(THive::LocalMachine, key, "Keep", TRegValue::String("k"));
  registry.WriteValue(THive::LocalMachine, key, "Drop", TRegValue::String("d"));
  registry.WriteValue(THive::LocalMachine, key + "\\Sub\\Deeper", "x", TRegValue::DWord(1));
  registry.WriteValue(THive::CurrentUser, "Software\\Other", "v", TRegValue::String("u"));
  // Root 2 is the local machine here: the first call deletes Drop, the second names a missing key
  // that must not be created, and root 9 changes nothing; the last two write no log lines.
  Run({{"Delete Registry", {"2", key, "Drop", "FALSE"}},
       {"Delete Registry", {"2", "SOFTWARE\\Missing", "Drop", "FALSE"}},
       {"Delete Registry", {"9", key, "Keep", "FALSE"}}});
  EXPECT_FALSE(registry.ReadString(THive::LocalMachine, key, "Drop"));
  EXPECT_EQ(registry.ReadString(THive::LocalMachine, key, "Keep"), "k");
  EXPECT_FALSE(registry.KeyExists(THive::LocalMachine, "SOFTWARE\\Missing"));

  // A key of only separators is refused before any registry call; then deleting the key removes
  // its sub-keys but leaves its parent and the other hive.
  Run({{"Delete Registry", {"2", "\\\\", "", "TRUE"}}, {"Delete Registry", {"2", key, "", "TRUE"}}});
  EXPECT_FALSE(registry.KeyExists(THive::LocalMachine, key));
  EXPECT_FALSE(registry.KeyExists(THive::LocalMachine, key + "\\Sub\\Deeper"));
  EXPECT_TRUE(registry.KeyExists(THive::LocalMachine, "SOFTWARE\\Brenholt"));
  EXPECT_EQ(registry.ReadString(THive::CurrentUser, "Software\\Other", "v"), "u");
  // Only the two deletions that happened are logged; skipped ones write nothing.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "    Delete Registry: deleted the value \"Drop\" of HKEY_LOCAL_MACHINE\\" + key,
                       "    Delete Registry: deleted the key HKEY_LOCAL_MACHINE\\" + key}));
  // A root that is not a number is a run-time error.
  EXPECT_THROW(Run({{"Delete Registry", {"machine", key, "", "TRUE"}}}), ESetupError);
}

TEST_F(PlatformServicesTest, TerminateProgramAsksUpToTenMatchingWindowsOnce) {
  testing::TFakeWindowCloser& windows = Env.FakeWindows;
  windows.Windows = {{1, "Notepad", "notepad", "a.txt - Notepad"},
                     {2, "Terminal", "xterm", "shell"},
                     {3, "Notepad", "notepad", "b.txt - Notepad"},
                     {4, "Viewer", "notepad-viewer", "Report"},
                     {5, "Notepad", "notepad", "Report - Notepad"}};
  // Class matching is case-sensitive: the text matches windows 1, 3 and 5 by class name, while
  // window 4 has it only in other case and is left.
  Run({{"Terminate Program", {"Notepad", ""}}});
  EXPECT_EQ(windows.Closed, (std::vector<std::uint64_t>{1, 3, 5}));
  windows.Closed.clear();
  // In lowercase the text matches instance names and the title narrows the match to windows 4 and
  // 5; the call with both texts empty asks nothing and logs nothing, so only two lines appear.
  Run({{"Terminate Program", {"notepad", "Report"}}, {"Terminate Program", {"", ""}}});
  EXPECT_EQ(windows.Closed, (std::vector<std::uint64_t>{4, 5}));
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "    Terminate Program: 3 windows asked to close (class \"Notepad\", title \"\")",
                       "    Terminate Program: 2 windows asked to close (class \"notepad\", title \"Report\")"}));

  windows.Closed.clear();
  windows.Windows.clear();
  // Twelve matching windows that the fake keeps listed: the round limit stops after ten requests.
  for (std::uint64_t id = 1; id <= 12; ++id) windows.Windows.push_back({id, "Busy", "busy", "Busy " + std::to_string(id)});
  Run({{"Terminate Program", {"Busy", ""}}});
  EXPECT_EQ(windows.Closed.size(), 10u);
  windows.Closed.clear();
  // Now an asked window leaves the list at once, and the title text "Busy 1" matches by substring
  // windows 1, 10, 11 and 12 of the twelve still listed.
  windows.CloseAtOnce = true;
  Run({{"Terminate Program", {"", "Busy 1"}}});
  EXPECT_EQ(windows.Closed, (std::vector<std::uint64_t>{1, 10, 11, 12}));
}

TEST_F(PlatformServicesTest, RegisterLibraryCallsTheEntryPointsInTheLibrarysFolder) {
  // The ".dll" name still takes the shared-library path, since only ".tlb" and ".exe" are handled
  // apart.
  const std::string folder = H.Temp.Folder("lib");
  const std::string library = folder + "demo.dll";
  testing::WriteBytes(library, testing::ReadBytes(std::string(SCRIVET_BIN_DIR) + "/scrivet-register-fixture.so"));
  // A second copied file, named "empty.so", lacks DllRegisterServer and so gives the "has no entry
  // point" line.
  testing::WriteBytes(folder + "empty.so", testing::ReadBytes(std::string(SCRIVET_BIN_DIR) + "/wdm.lib"));
  const std::string before = Env.CurrentFolder();
  // In order: register, unregister, a library without the entry point, a missing file, a type
  // library (".TLB" is compared in lowercase), and a second registration that stores into no
  // variable.
  Run({{"Register Library", {library, "TRUE", "REGISTERED"}},
       {"Register Library", {library, "FALSE", "UNREGISTERED"}},
       {"Register Library", {folder + "empty.so", "TRUE", "NO_ENTRY"}},
       {"Register Library", {folder + "missing.dll", "TRUE", "MISSING"}},
       {"Register Library", {folder + "types.TLB", "TRUE", "TYPES"}},
       {"Register Library", {library, "TRUE", ""}}});
  EXPECT_EQ(H.Var("REGISTERED"), "TRUE");
  // The file in the library's folder shows the entry point ran there, and the next check shows the
  // folder was set back.
  EXPECT_EQ(testing::ReadBytes(folder + "registration.txt"), "registered");
  EXPECT_EQ(Env.CurrentFolder(), before);
  EXPECT_EQ(H.Var("UNREGISTERED"), "FALSE");
  EXPECT_EQ(H.Var("NO_ENTRY"), "FALSE");
  EXPECT_EQ(H.Var("MISSING"), "FALSE");
  EXPECT_EQ(H.Var("TYPES"), "FALSE");
  const std::vector<std::string> log = Log();
  // Four lines, one per failure; the two successful registrations log nothing.
  ASSERT_EQ(log.size(), 4u);
  // The fixture's unregister entry returns this negative code, which the command reports
  // unchanged.
  EXPECT_EQ(log[0], "    Register Library: DllUnregisterServer of " + library + " failed with -2147467259");
  EXPECT_EQ(log[1], "    Register Library: " + folder + "empty.so has no entry point DllRegisterServer");
  EXPECT_EQ(log[2].rfind("    Register Library: cannot load " + folder + "missing.dll: ", 0), 0u) << log[2];
  EXPECT_EQ(log[3], "    Register Library: type libraries have no counterpart on this system");
}

TEST_F(PlatformServicesTest, RegisterLibraryStartsProgramsWithTheSwitch) {
  const std::string tool = H.Temp.Path() + "bin/setup.EXE";
  // The fake answers the unregister command line with exit code 2 and an error text; the register
  // line gets the fake's default answer, which counts as success.
  Env.FakeProcesses.Answers[tool + " /unregserver"] = {2, "", "cannot unregister\n", false};
  Run({{"Register Library", {tool, "TRUE", "ON"}}, {"Register Library", {tool, "FALSE", "OFF"}}});
  // Both runs use the program's folder as working folder, and ".EXE" is compared in lowercase.
  EXPECT_EQ(Env.FakeProcesses.CommandLines(),
            (std::vector<std::string>{tool + " /regserver (in " + H.Temp.Path() + "bin/)",
                                      tool + " /unregserver (in " + H.Temp.Path() + "bin/)"}));
  EXPECT_EQ(H.Var("ON"), "TRUE");
  EXPECT_EQ(H.Var("OFF"), "FALSE");
  // The log line is the file name and the error text without its line break.
  EXPECT_EQ(Log(), (std::vector<std::string>{"    Register Library: " + tool + ": cannot unregister"}));
}

TEST_F(PlatformServicesTest, SharesOfFoldersAndPrintersOfThisComputer) {
  // A Windows folder with a trailing backslash, a folder for this computer, a printer with a
  // driver part and an empty computer, a folder of another computer, and deletions here and
  // elsewhere.
  Run({{"Create Share", {"C:\\Shared\\Docs\\", "Docs", "Team documents"}},
       {"Create Share", {"/srv/share/|testhost", "Share", ""}},
       {"Create Share", {"LaserJet,winspool|", "Printer", "Hall"}},
       {"Create Share", {"/srv/share|OTHERPC", "Elsewhere", ""}},
       {"Delete Share", {"Docs"}},
       {"Delete Share", {"Docs|\\\\OTHERPC"}}});
  // The printer's remark is not passed, and the refused commands reach no share call.
  EXPECT_EQ(Env.FakeShares.Calls,
            (std::vector<std::string>{"share folder C:/Shared/Docs as Docs: Team documents",
                                      "share folder /srv/share as Share: ", "share printer LaserJet as Printer",
                                      "delete Docs"}));
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "    Create Share: the folder C:/Shared/Docs is shared as \"Docs\"",
                       "    Create Share: the folder /srv/share is shared as \"Share\"",
                       "    Create Share: the printer LaserJet is shared as \"Printer\"",
                       "    Create Share: nothing shared: shares on another computer (OTHERPC) cannot be made from here",
                       "    Delete Share: the share \"Docs\" is deleted",
                       "    Delete Share: nothing deleted: shares on another computer (\\\\OTHERPC) cannot be changed "
                       "from here"}));
  // The service's failure message is logged unchanged.
  Env.FakeShares.Result = TStatus::Error(TStatusCode::NotSupported,
                                         "Cannot share /srv/x as X: Samba's net command is not installed");
  Run({{"Create Share", {"/srv/x", "X", ""}}});
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "    Create Share: Cannot share /srv/x as X: Samba's net command is not installed"}));
}

// Parameters 2 .. 16 of "Set Access Control" from a compact form: the trustees, the rights, the
// mode and the kinds, each "T" or "F".
std::vector<std::string> AccessParameters(const std::string& object, const std::string& trustees,
                                          const std::string& account, const std::string& rights,
                                          const std::string& mode, const std::string& kinds) {
  auto truth = [](char c) { return std::string(c == 'T' ? "TRUE" : "FALSE"); };
  // Positions: 1 object, 2 to 5 trustees, 6 account, 7 and 8 rights, 9 to 11 mode, 12 to 16 kinds.
  std::vector<std::string> parameters = {object};
  for (char c : trustees) parameters.push_back(truth(c));
  parameters.push_back(account);
  for (char c : rights) parameters.push_back(truth(c));
  for (char c : mode) parameters.push_back(truth(c));
  for (char c : kinds) parameters.push_back(truth(c));
  return parameters;
}

TEST_F(PlatformServicesTest, SetAccessControlGrantsTheTrusteesOfAFolder) {
  H.Temp.Folder("app");
  const std::string folder = H.Temp.Path() + "app";
  // The fake's running user is "tester"; "Authenticated Users" becomes the group users,
  // Administrators the group root, SYSTEM the user root, and a domain naming this computer is
  // dropped. Trustees with no rights ("FF") change nothing, and mode "FTT" empties rather than
  // removes.
  const struct {
    std::string Trustees, Account, Rights, Mode;
    std::vector<std::string> Changes;
  } cases[] = {
      {"TTTT", "backup", "TF", "TFF",
       {"grant " + folder + " other r-x inherit", "grant " + folder + " user:tester r-x inherit",
        "grant " + folder + " group:users r-x inherit", "grant " + folder + " user:backup r-x inherit"}},
      {"TFFF", "", "TT", "TFF", {"grant " + folder + " other r-x inherit", "grant " + folder + " other rwx inherit"}},
      {"FFFT", "BUILTIN\\Administrators", "FT", "TFF", {"grant " + folder + " group:root rwx inherit"}},
      {"FFFT", "NT AUTHORITY\\SYSTEM", "FT", "TFF", {"grant " + folder + " user:root rwx inherit"}},
      {"FFFT", "S-1-1-0", "TF", "TFF", {"grant " + folder + " other r-x inherit"}},
      {"FFFT", "staff", "TF", "TFF", {"grant " + folder + " group:staff r-x inherit"}},
      {"FFFT", "TESTHOST\\backup", "TF", "TFF", {"grant " + folder + " user:backup r-x inherit"}},
      {"TTTF", "", "FF", "TFF", {}},
      {"TFFF", "", "TF", "FTT", {"empty " + folder}},
      {"TFFF", "", "TF", "FFT", {"remove " + folder}},
      {"TFFF", "", "TF", "FFF", {}},
  };
  for (const auto& test : cases) {
    Env.FakeAccessControl.Changes.clear();
    Run({{"Set Access Control", AccessParameters(folder, test.Trustees, test.Account, test.Rights, test.Mode, "TFFFF")}});
    EXPECT_EQ(Env.FakeAccessControl.Changes, test.Changes) << test.Trustees << " " << test.Account;
    // Each recorded change was reported in one log line, and a case with no changes logs nothing.
    EXPECT_EQ(Log().size(), test.Changes.size()) << test.Trustees << " " << test.Account;
  }
  // A group and the running user are named as such in the log; mode "FTF" empties the list and
  // "FFT" removes the extra entries.
  Run({{"Set Access Control", AccessParameters(folder, "TTFT", "staff", "TT", "TFF", "TFFFF")},
       {"Set Access Control", AccessParameters(folder, "TFFF", "", "TF", "FTF", "TFFFF")},
       {"Set Access Control", AccessParameters(folder, "TFFF", "", "TF", "FFT", "TFFFF")}});
  const std::string name = "    Set Access Control: \"" + folder + "\": ";
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       name + "read and execute for everyone", name + "full control for everyone",
                       name + "read and execute for the user tester", name + "full control for the user tester",
                       name + "read and execute for the group staff", name + "full control for the group staff",
                       name + "only the owner keeps access",
                       name + "the entries beyond the permission bits are removed"}));
}

TEST_F(PlatformServicesTest, SetAccessControlLeavesOtherObjectsAloneAndSaysWhy) {
  const std::string file = H.Temp.Write("data/file.txt", "x");
  H.Environment.Registry().WriteValue(THive::LocalMachine, "SOFTWARE\\Demo", "v", TRegValue::String("x"));
  // The file path is written with a backslash and still found; only the unknown account is logged,
  // and with no trustee left nothing changes.
  Run({{"Set Access Control", AccessParameters(H.Temp.Path() + "data\\file.txt", "FFFT", "nobody-here", "TF", "TFF", "TFFFF")},
       {"Set Access Control", AccessParameters("HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo", "TFFF", "", "TF", "TFF", "TFTFF")},
       {"Set Access Control", AccessParameters("Spooler", "TFFF", "", "TF", "TFF", "FFFTF")},
       {"Set Access Control", AccessParameters(H.Temp.Path() + "missing", "TFFF", "", "TF", "TFF", "TFFFF")},
       {"Set Access Control", AccessParameters(file, "TFFF", "", "TF", "TFF", "FFFFF")}});
  EXPECT_TRUE(Env.FakeAccessControl.Changes.empty());
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "    Set Access Control: no account \"nobody-here\" on this system",
                       "    Set Access Control: registry keys keep no access lists on this system: "
                       "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo\" is left alone",
                       "    Set Access Control: services keep no access lists on this system: \"Spooler\" is left alone",
                       "    Set Access Control: no file or folder \"" + H.Temp.Path() +
                           "missing\": no access list changed"}));
  // A refusal from the access service is logged as its message.
  Env.FakeAccessControl.Result =
      TStatus::Error(TStatusCode::AccessDenied, "Cannot change the access list of " + file + ": Operation not permitted");
  Run({{"Set Access Control", AccessParameters(file, "TFFF", "", "TF", "TFF", "TFFFF")}});
  EXPECT_EQ(Log(), (std::vector<std::string>{"    Set Access Control: Cannot change the access list of " + file +
                                             ": Operation not permitted"}));
}

std::vector<std::string> TaskParameters(const std::string& name, const std::string& computer, const std::string& boot,
                                        const std::string& logon, const std::string& weekly, const std::string& days,
                                        const std::string& start, const std::string& connected,
                                        const std::string& flags, const std::string& account) {
  // Parameters 10 to 12 are fixed, and parameter 14 is a password that must never reach the log.
  return {name,  computer, boot, logon, weekly, days, start, connected, flags, "/opt/demo", "/opt/demo/bin/check",
          "--all", account, "s3cret"};
}

TEST_F(PlatformServicesTest, ScheduleTaskHandsTheSchedulerTheTriggersAndConditions) {
  H.Variables.SetVariable("ALLUSERS", "TRUE", "Test");
  // "Check" asks for a weekly trigger on the first day named, a 9:30 PM start, interactive with
  // the logged-on default, and a domain account.
  Run({{"Schedule Task", TaskParameters("Check", "", "TRUE", "", "TRUE", "Every Tuesday and Friday",
                                        "12/24/2026 9:30 PM", "TRUE", "TRUE|", "DOMAIN\\backup")},
       {"Schedule Task", TaskParameters("Daily", "TESTHOST", "", "TRUE", "TRUE", "every day", "bad date", "", "|FALSE",
                                        "NT AUTHORITY\\SYSTEM")},
       {"Schedule Task", TaskParameters("Plain", "", "", "", "true", "Monday", "", "", "", "")},
       {"Schedule Task", TaskParameters("Far", "OTHERPC", "TRUE", "", "", "", "", "", "", "")}});
  const std::vector<TScheduledTask>& tasks = Env.FakeTaskScheduler.Scheduled;
  ASSERT_EQ(tasks.size(), 3u);
  const TScheduledTask& check = tasks[0];
  EXPECT_EQ(check.Name, "Check");
  EXPECT_EQ(check.Program, "/opt/demo/bin/check");
  EXPECT_EQ(check.Parameters, "--all");
  EXPECT_EQ(check.WorkingFolder, "/opt/demo");
  // Tuesday is 1 because Monday counts as 0.
  EXPECT_EQ(check.WeekDay, 1);
  EXPECT_FALSE(check.Daily);
  ASSERT_TRUE(check.Start);
  EXPECT_EQ(std::vector<int>({check.Start->Year, check.Start->Month, check.Start->Day, check.Start->Hour,
                              check.Start->Minute}),
            std::vector<int>({2026, 12, 24, 21, 30}));
  EXPECT_TRUE(check.AtSystemStart);
  EXPECT_FALSE(check.AtLogon);
  EXPECT_TRUE(check.OnlyWhenConnected);
  EXPECT_TRUE(check.Interactive);
  EXPECT_TRUE(check.OnlyWhileLoggedOn);
  EXPECT_EQ(check.Account, "backup");
  EXPECT_TRUE(check.AllUsers);
  const TScheduledTask& daily = tasks[1];
  EXPECT_TRUE(daily.Daily);
  EXPECT_FALSE(daily.WeekDay);
  // The unparsable start leaves Start empty; its note comes before the "scheduled" line of the
  // same task.
  EXPECT_FALSE(daily.Start);
  EXPECT_TRUE(daily.AtLogon);
  EXPECT_FALSE(daily.OnlyWhileLoggedOn);
  EXPECT_FALSE(daily.Interactive);
  // The system account is passed as an empty name.
  EXPECT_EQ(daily.Account, "");
  const TScheduledTask& plain = tasks[2];
  // "true" is not exactly "TRUE", so no day was read.
  EXPECT_FALSE(plain.WeekDay);
  EXPECT_TRUE(plain.OnlyWhileLoggedOn);
  const std::vector<std::string> log = Log();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "    Schedule Task: the task \"Check\" is scheduled",
                     "    Schedule Task: the start date \"bad date\" is not a date: the trigger starts now",
                     "    Schedule Task: the task \"Daily\" is scheduled",
                     "    Schedule Task: the task \"Plain\" is scheduled",
                     "    Schedule Task: nothing scheduled: tasks of another computer (\\\\OTHERPC) cannot be "
                     "changed from here"}));
  // The password parameter appears in no log line.
  for (const std::string& line : log) EXPECT_EQ(line.find("s3cret"), std::string::npos);
}

TEST_F(PlatformServicesTest, ScheduledTasksNeedAScheduler) {
  Run({{"Delete Scheduled Task", {"Check", ""}}});
  // With ALLUSERS unset, the deletion is for this user only.
  EXPECT_EQ(Env.FakeTaskScheduler.Deleted, std::vector<std::string>{"Check (this user)"});
  Env.FakeTaskScheduler.IsAvailable = false;
  Run({{"Schedule Task", TaskParameters("Check", "", "TRUE", "", "", "", "", "", "", "")},
       {"Delete Scheduled Task", {"Check", ""}}});
  // Without a scheduler neither command reaches it, and both log why.
  EXPECT_EQ(Env.FakeTaskScheduler.Scheduled.size(), 0u);
  EXPECT_EQ(Log(), (std::vector<std::string>{"    Delete Scheduled Task: the task \"Check\" is deleted",
                                             "    Schedule Task: nothing scheduled: this system has no task scheduler",
                                             "    Delete Scheduled Task: nothing deleted: this system has no task "
                                             "scheduler"}));
}

// Covers a two-digit year, a time without seconds, 12 AM as midnight, 12 PM as noon, a leading
// blank, February 29 in a leap and a common year, a bad month, another separator, a bad hour, PM
// with hour 13, trailing words and empty text.
TEST(ParseEnglishDate, ReadsMonthDayYearAndAnOptionalTime) {
  const struct {
    std::string Text;
    std::optional<std::vector<int>> Moment;
  } cases[] = {
      {"12/24/2026", std::vector<int>{2026, 12, 24, 0, 0, 0}},
      {"1/2/26 7:05", std::vector<int>{2026, 1, 2, 7, 5, 0}},
      {"12/24/2026 12:00:00 AM", std::vector<int>{2026, 12, 24, 0, 0, 0}},
      {"12/24/2026 12:30 PM", std::vector<int>{2026, 12, 24, 12, 30, 0}},
      {" 2/29/2024 23:59:59", std::vector<int>{2024, 2, 29, 23, 59, 59}},
      {"2/29/2025", std::nullopt},
      {"13/1/2026", std::nullopt},
      {"24.12.2026", std::nullopt},
      {"12/24/2026 25:00", std::nullopt},
      {"12/24/2026 13:00 PM", std::nullopt},
      {"12/24/2026 noon", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& test : cases) {
    const std::optional<TLocalTime> time = ParseEnglishDate(test.Text);
    if (!test.Moment) {
      EXPECT_FALSE(time) << test.Text;
      continue;
    }
    ASSERT_TRUE(time) << test.Text;
    EXPECT_EQ(std::vector<int>({time->Year, time->Month, time->Day, time->Hour, time->Minute, time->Second}),
              *test.Moment)
        << test.Text;
  }
}

// The second form's "|FALSE" gives "uninstalled", and Register Assembly follows its second field
// "FALSE" although the third is "TRUE".
TEST_F(PlatformServicesTest, DotNetCommandsWriteOneLineAndDoNothing) {
  Run({{"Generate Native Images", {"/opt/a/Demo.dll"}},
       {"Generate Native Images", {"/opt/a/Demo.dll|FALSE"}},
       {"Run .NET Installer Class", {"/opt/a/Setup.dll", "TRUE"}},
       {"Register Assembly", {"Demo, Version=1.0.0.0, PublicKeyToken=abc|FALSE|TRUE"}},
       {"Remove Assemblies", {}}});
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "    Generate Native Images: nothing installed for \"/opt/a/Demo.dll\": there is no .NET "
                       "framework on this system",
                       "    Generate Native Images: nothing uninstalled for \"/opt/a/Demo.dll\": there is no .NET "
                       "framework on this system",
                       "    Run .NET Installer Class: nothing installed for \"/opt/a/Setup.dll\": there is no .NET "
                       "framework on this system",
                       "    Register Assembly: nothing unregistered for \"Demo, Version=1.0.0.0, PublicKeyToken=abc\": "
                       "there is no .NET framework on this system",
                       "    Remove Assemblies: nothing removed: there is no .NET framework on this system"}));
  // None of these commands starts a program.
  EXPECT_TRUE(Env.FakeProcesses.Requests.empty());
}

// The fake web server fails every call by default, so each command logs one line and stores its
// failure value.
TEST_F(PlatformServicesTest, WebServerCommandsGiveTheirFailureValuesWithoutAWebServer) {
  H.Variables.SetVariable("IISHOST", "web01", "Test");
  Run({{"IIS Anonymous User", {"ANONYMOUS"}},
       {"Get IIS Site List", {"SITES"}},
       {"Get IIS Site Index", {"Default Web Site", "INDEX"}},
       {"Get IIS Property", {"TRUE", "", "1", "", "ServerComment", "PROPERTY"}},
       {"Set IIS Property", {"FALSE", "", "1", "app", "AccessRead", "TRUE"}},
       {"Delete IIS Site", {"3"}},
       {"Delete Virtual Folder", {"3", "app"}},
       {"Control IIS Site", {"3", "1"}}});
  // A failure leaves empty texts, except Get IIS Property, which stores "!ERROR!".
  EXPECT_EQ(H.Var("ANONYMOUS"), "");
  EXPECT_EQ(H.Var("SITES"), "");
  EXPECT_EQ(H.Var("INDEX"), "");
  EXPECT_EQ(H.Var("PROPERTY"), "!ERROR!");
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0], "    IIS Anonymous User: nothing done on web01: no web server in this test");
  EXPECT_EQ(log[7], "    Control IIS Site: nothing done on web01: no web server in this test");
  // Every call went to the IISHOST value web01 with its parameters passed through; action 1
  // reaches the fake as "stop".
  EXPECT_EQ(Env.FakeWebServer.Calls,
            (std::vector<std::string>{"anonymous user on web01", "site list on web01",
                                      "site index of Default Web Site on web01",
                                      "get ServerComment of site 1 on web01",
                                      "set AccessRead=TRUE of site 1 folder app on web01", "delete site 3 on web01",
                                      "delete folder app of site 3 on web01", "stop site 3 on web01"}));
}

TEST_F(PlatformServicesTest, WebServerCommandsPassEverySetting) {
  // A default TStatus is a success, so the commands store what the fake returns.
  Env.FakeWebServer.Result = TStatus();
  Env.FakeWebServer.Sites = {"Default Web Site", "Shop"};
  Env.FakeWebServer.Value = "7";
  Run({{"Get IIS Site List", {"SITES"}},
       {"Get IIS Property", {"FALSE", "", "1", "app", "Path", "PROPERTY"}},
       {"Create IIS Site", {"Shop", "x", "10.0.0.1", "shop.example.org", "80", "443", "120", "TRUE", "TRUE", "FALSE",
                            "FALSE", "TRUE", "FALSE", "500", "2"}},
       {"Create Virtual Folder", {"app", "/srv/app", "FALSE", "TRUE", "FALSE", "TRUE", "TRUE", "FALSE", "2|Pool A",
                                  "1|3", "TRUE", "index.html", "", "TRUE", "FALSE", "TRUE",
                                  "json=application/json,\"log=text/plain\",.bin", "7"}},
       {"Control IIS Site", {"7", "9"}}});
  // The two site names are joined with the literal "$NEWLINE$".
  EXPECT_EQ(H.Var("SITES"), "Default Web Site$NEWLINE$Shop");
  EXPECT_EQ(H.Var("PROPERTY"), "7");
  ASSERT_TRUE(Env.FakeWebServer.LastSite);
  const TWebSiteSettings& site = *Env.FakeWebServer.LastSite;
  EXPECT_EQ(site.Number, "x");
  EXPECT_EQ(site.HostHeader, "shop.example.org");
  EXPECT_EQ(site.ConnectionTimeout, 120);
  EXPECT_TRUE(site.UnlimitedConnections);
  // Unlimited connections replace the given 500 with -1.
  EXPECT_EQ(site.MaximumConnections, -1);
  EXPECT_EQ(site.ServerSize, 2);
  ASSERT_TRUE(Env.FakeWebServer.LastFolder);
  const TVirtualFolderSettings& folder = *Env.FakeWebServer.LastFolder;
  EXPECT_EQ(folder.Site, 7);
  EXPECT_EQ(folder.PhysicalFolder, "/srv/app");
  EXPECT_EQ(folder.Application, 2);
  EXPECT_EQ(folder.ApplicationPool, "Pool A");
  EXPECT_EQ(folder.ExecuteRights, 1);
  EXPECT_EQ(folder.AspNetVersion, 3);
  EXPECT_TRUE(folder.LogVisits);
  // The quoted entry loses its quotes, and an entry without "=" has an empty value.
  EXPECT_EQ(folder.MimeMap, (std::vector<std::pair<std::string, std::string>>{
                                {"json", "application/json"}, {"log", "text/plain"}, {".bin", ""}}));
  // Action 9 is outside 0 to 3, so only a note is logged.
  EXPECT_EQ(Log(), (std::vector<std::string>{"    Control IIS Site: no action 9: the site 7 is left alone"}));
  // A number parameter that is not a number, here "soon" as the timeout, is a run-time error.
  EXPECT_THROW(Run({{"Create IIS Site", {"Shop", "1", "", "", "", "", "soon"}}}), ESetupError);
  // So is a split part that is not a number, here "two" as the application.
  EXPECT_THROW(Run({{"Create Virtual Folder", {"app", "/srv/app", "", "", "", "", "", "", "two|Pool"}}}), ESetupError);
}

}  // namespace
}  // namespace setup
