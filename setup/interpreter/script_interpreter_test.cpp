/*
 * Tests for ScriptInterpreter::Run, driven through TInterpreterHarness, which builds a script from
 * TCommandSpec entries (command name, parameters, optional disabled flag), feeds answers to
 * dialogs and prompts in order, and records shown boxes and dialogs as text in Output(). Each test
 * or case makes a fresh harness, so no variables, files or counters carry over between runs. Block
 * tests append letters to TRACE and compare the final string, which shows both which commands ran
 * and in what order.
 */
#include "setup/interpreter/script_interpreter.h"

#include <gtest/gtest.h>

#include "setup/interpreter/commands_ending.h"
#include "setup/interpreter/test_support.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_log.h"
#include "setup/testing/file_helpers.h"

namespace setup {
namespace {

using testing::FileExists;
using testing::ReadBytes;
using testing::TCommandSpec;
using testing::TInterpreterHarness;

// Appends a letter to TRACE, so a test sees which commands ran in which order.
TCommandSpec T(const std::string& letter) { return {"Set Variable", {"TRACE", "$TRACE$" + letter}}; }
TCommandSpec Set(const std::string& name, const std::string& value) {
  return {"Set Variable", {name, value}};
}
// The second parameter is the comparison code; in these tests "0" compares for equality, so with X
// set to 1, If("X", "0", "1") holds and If("X", "0", "2") does not. The negate flag turns the
// result around for "TRUE" and also for "-1", as the negation-flag case shows.
TCommandSpec If(const std::string& left, const std::string& code, const std::string& right,
                const std::string& negate = "FALSE") {
  return {"If", {left, code, right, negate}};
}
// Else If is always built without negation.
TCommandSpec ElseIf(const std::string& left, const std::string& code, const std::string& right) {
  return {"Else If", {left, code, right, "FALSE"}};
}
TCommandSpec Else() { return {"Else", {}}; }
// Parameters in order: dialog name, result variable, modal flag, condition variable, an empty
// field, and the value at which a Wizard Loop passes over the page.
TCommandSpec Dialog(const std::string& name, const std::string& result = "",
                    const std::string& modal = "TRUE", const std::string& condition = "",
                    const std::string& passOverWhen = "") {
  return {"Display Dialog", {name, result, modal, condition, "", passOverWhen}};
}
// A disabled End is ignored when blocks are matched, so the next enabled End closes the block
// instead.
TCommandSpec End(bool disabled = false) { return {"End", {}, disabled}; }

// Every block case starts with TRACE empty and X equal to 1, so the expected string holds only the
// letters the body appends, and conditions on X are true against "1" and false against "2" or "3".
std::vector<TCommandSpec> WithTrace(std::vector<TCommandSpec> body) {
  body.insert(body.begin(), {Set("TRACE", ""), Set("X", "1")});
  return body;
}

struct TBlockCase {
  const char* Title;
  std::vector<TCommandSpec> Body;
  const char* Trace;
};

TEST(ScriptInterpreterBlocks, RunsOnlyTheBranchesWhoseConditionHolds) {
  // Worked case: in "nested Else in a taken branch", the outer If holds, the inner If (X = 2)
  // fails, so the inner Else appends b, c follows the inner End, and the outer Else is skipped,
  // giving "bc". In the GoTo case, "Later" finds the label "LATER", so label names match
  // regardless of case.
  const TBlockCase cases[] = {
      {"If false without Else continues after its End", {If("X", "0", "2"), T("a"), End(), T("b")}, "b"},
      {"If true skips Else If and Else",
       {If("X", "0", "1"), T("a"), ElseIf("X", "0", "1"), T("b"), Else(), T("c"), End(), T("d")},
       "ad"},
      {"If false, first true Else If runs alone",
       {If("X", "0", "2"), T("a"), ElseIf("X", "0", "1"), T("b"), ElseIf("X", "0", "1"), T("c"), End()},
       "b"},
      {"every condition false and no Else",
       {If("X", "0", "2"), T("a"), ElseIf("X", "0", "3"), T("b"), End(), T("c")},
       "c"},
      {"Else runs when the If is false", {If("X", "0", "2"), T("a"), Else(), T("b"), End(), T("c")}, "bc"},
      {"negation flag", {If("X", "0", "2", "TRUE"), T("a"), End(), If("X", "0", "1", "-1"), T("b"), End()}, "a"},
      {"disabled End is invisible in a taken branch",
       {If("X", "0", "1"), T("a"), End(true), T("b"), End(), T("c")},
       "abc"},
      {"disabled End is invisible in a skipped branch",
       {If("X", "0", "2"), T("a"), End(true), T("b"), End(), T("c")},
       "c"},
      {"nested If in a skipped branch is skipped with its own End",
       {If("X", "0", "2"), If("X", "0", "1"), T("a"), End(), T("b"), Else(), T("c"), End(), T("d")},
       "cd"},
      {"nested Else in a taken branch belongs to the inner If",
       {If("X", "0", "1"), If("X", "0", "2"), T("a"), Else(), T("b"), End(), T("c"), Else(), T("d"), End()},
       "bc"},
      {"disabled If does not open a block",
       {If("X", "0", "2"), {"If", {"X", "0", "1", "FALSE"}, true}, T("a"), End(), T("b")},
       "b"},
      {"Ignore commands are passed over",
       {If("X", "0", "2"), T("a"), {"Ignore", {}}, Else(), {"Ignore", {}}, T("b"), End()},
       "b"},
      {"wizard loop in a skipped branch",
       {If("X", "0", "2"), {"Wizard Loop", {}}, Dialog("Welcome"), End(), End(), T("a")},
       "a"},
      {"GoTo Label out of a taken branch leaves no block open",
       {If("X", "0", "1"), T("a"), {"GoTo Label", {"Later"}}, Else(), T("b"), End(),
        {"Label", {"LATER"}}, T("c"), If("X", "0", "1"), T("d"), Else(), T("e"), End()},
       "acd"},
  };
  for (const TBlockCase& test : cases) {
    TInterpreterHarness harness;
    const TRunResult result = harness.Run(WithTrace(test.Body));
    // The validation message is printed so a case that fails validation shows why.
    EXPECT_EQ(result.Outcome, TRunOutcome::Finished) << test.Title << ": " << result.ValidationMessage;
    EXPECT_EQ(harness.Var("TRACE"), test.Trace) << test.Title;
  }
}

TEST(ScriptInterpreterBlocks, GoToLabelJumpsBackward) {
  TInterpreterHarness harness;
  // Caps the run at 1000 commands so a jump that never stops ends the test instead of hanging it.
  harness.Continue = [](int counter) { return counter < 1000; };  // a fault must not hang the test
  // Each pass adds 1 to N, and while N is not 3 the jump goes back to "top": N becomes 1 and 2
  // with jumps, then 3 falls through to DONE.
  harness.Run({Set("N", "0"),
               {"Label", {"Top"}},
               {"Mathematics", {"$N$", "1", "0", "N"}},
               If("N", "0", "3", "TRUE"),
               {"GoTo Label", {"top"}},
               End(),
               Set("DONE", "yes")});
  EXPECT_EQ(harness.Var("N"), "3");
  EXPECT_EQ(harness.Var("DONE"), "yes");
}

TEST(ScriptInterpreterConditions, PreparesOperandsFromVariables) {
  TInterpreterHarness harness;
  // MISSING is defined for validation by a command that never runs.
  harness.Run(WithTrace({If("X", "0", "2"), Set("MISSING", "x"), End(), Set("A", "abc"), Set("B", "$A$"),
                         If("$A$", "0", "$B$"), T("1"), End(),           // whole reference names A
                         If("A", "4", "ABC"), T("2"), End(),             // the name itself
                         If("MISSING", "0", ""), T("3"), End(),          // undefined: empty
                         If("MISSING", "5", "", "TRUE"), T("4"), End(),  // not defined
                         If("$A$", "5", ""), T("5"), End(),              // defined
                         If("A", "1", "b"), T("6"), End(),
                         If("A", "3", "BC"), T("7"), End(),
                         If("A", "2", "abd"), T("x"), End(),
                         If("X", "9", "1"), T("y"), End()}));
  // The commands appending x and y must not run; every other comparison holds.
  EXPECT_EQ(harness.Var("TRACE"), "1234567");
}

// Answers are consumed by the dialogs in order; Result is what RESULT holds once the loop is left,
// copied into AFTER.
struct TWizardCase {
  const char* Title;
  std::vector<std::string> Answers;
  const char* Pages;  // the dialogs shown, in order
  const char* Result;
};

TEST(ScriptInterpreterWizard, MovesBetweenPagesByTheAnswers) {
  // With a custom answer such as "Details", the loop keeps moving the way it last moved: forward
  // from page One to Two, or, after a Back, backward off the first page, which leaves the loop
  // with RESULT upper-cased to "DETAILS".
  const TWizardCase cases[] = {
      {"Next, Next leaves the loop", {"NEXT", "NEXT"}, "[Dialog] One[Dialog] Two", "NEXT"},
      {"Back on the first page leaves the loop", {"BACK"}, "[Dialog] One", "BACK"},
      {"Back and forth", {"NEXT", "BACK", "NEXT", "NEXT"},
       "[Dialog] One[Dialog] Two[Dialog] One[Dialog] Two", "NEXT"},
      {"Cancel on the second page", {"NEXT", "CANCEL"}, "[Dialog] One[Dialog] Two", "CANCEL"},
      {"Cancel on the first page", {"CANCEL"}, "[Dialog] One", "CANCEL"},
      {"a custom control keeps the direction", {"Details", "NEXT"},
       "[Dialog] One[Dialog] Two", "NEXT"},
      {"a custom control keeps the direction backwards", {"NEXT", "BACK", "Details"},
       "[Dialog] One[Dialog] Two[Dialog] One", "DETAILS"},
  };
  for (const TWizardCase& test : cases) {
    TInterpreterHarness harness;
    // The Comment between the dialogs is not a page, so Back on Two returns straight to One.
    harness.Run({{"Wizard Loop", {}},
                 Dialog("One", "RESULT"),
                 {"Comment", {}},
                 Dialog("Two", "RESULT"),
                 End(),
                 Set("AFTER", "$RESULT$")},
                test.Answers);
    std::string pages;
    std::istringstream lines(harness.Output());
    for (std::string line; std::getline(lines, line);) {
      // rfind with position 0 only matches at the start, so this keeps just the lines beginning
      // with "[Dialog]".
      if (line.rfind("[Dialog]", 0) == 0) pages += line;
    }
    EXPECT_EQ(pages, test.Pages) << test.Title;
    EXPECT_EQ(harness.Var("AFTER"), test.Result) << test.Title;
  }
}

TEST(ScriptInterpreterWizard, PassesOverPagesWhoseConditionMatches) {
  TInterpreterHarness harness;
  // Page Two is passed over while SKIP reads true, going forward and back.
  harness.Run({Set("SKIP", "TRUE"),
               {"Wizard Loop", {}},
               Dialog("One"),
               Dialog("Two", "", "TRUE", "SKIP", "TRUE"),
               Dialog("Three"),
               End()},
              {"NEXT", "BACK", "NEXT", "NEXT"});
  // Trace of the answers: Next on One passes over Two to Three, Back on Three passes over Two
  // again to One, then Next and Next go through Three and out of the loop.
  EXPECT_NE(harness.Output().find("[Dialog] One\n[Answer] NEXT (answer file)\n[Dialog] Three\n"
                                  "[Answer] BACK (answer file)\n[Dialog] One\n"),
            std::string::npos)
      << harness.Output();
  // Two is never shown, in either direction.
  EXPECT_EQ(harness.Output().find("[Dialog] Two"), std::string::npos);
}

TEST(ScriptInterpreterWizard, SilentRunGoesStraightThrough) {
  TInterpreterHarness harness;
  harness.State.CommandLineVariables = {};
  // SILENT is set by the script itself; the BACK answer is never consumed, every dialog receives
  // NEXT and nothing is shown.
  harness.Run({Set("SILENT", "TRUE"),
               {"Wizard Loop", {}},
               Dialog("One", "R1"),
               Dialog("Two", "R2"),
               End(),
               Set("AFTER", "done")},
              {"BACK"});
  EXPECT_EQ(harness.Var("R1"), "NEXT");
  EXPECT_EQ(harness.Var("R2"), "NEXT");
  EXPECT_EQ(harness.Var("AFTER"), "done");
  EXPECT_EQ(harness.Output(), "");
}

TEST(ScriptInterpreterDialogs, ModelessDialogServesAsProgressDisplay) {
  TInterpreterHarness harness;
  // A modeless dialog gives NOTMODAL as its result and a nonzero WINDOWHANDLE until Hide Dialog
  // sets it back to "0"; PROGRESS and PROGRESSTEXT are copied into the DRAV_ variables and drawn
  // as a progress line.
  harness.Run({Dialog("Progress", "R", "FALSE"),
               Set("HANDLE", "$WINDOWHANDLE$"),
               Set("PROGRESSTEXT", "Copying"),
               Set("PROGRESS", "40"),
               Set("SEEN", "$DRAV_thProgress$ $DRAV_thProgressText$"),
               {"Hide Dialog", {}},
               Set("AFTER", "$WINDOWHANDLE$")});
  EXPECT_EQ(harness.Var("R"), "NOTMODAL");
  EXPECT_NE(harness.Var("HANDLE"), "0");
  EXPECT_EQ(harness.Var("SEEN"), "40 Copying");
  EXPECT_EQ(harness.Var("AFTER"), "0");
  EXPECT_NE(harness.Output().find("[Progress] Copying (40%)"), std::string::npos) << harness.Output();
  // The test requires at least one single-message pump while the modeless dialog is up.
  EXPECT_GT(harness.Pump.OneCalls, 0);
}

TEST(ScriptInterpreterDialogs, ProgressThatIsNotANumberIsARuntimeError) {
  TInterpreterHarness harness;
  // The run-time error ends the script, so AFTER is never set.
  harness.Run({Dialog("Progress", "", "FALSE"), Set("PROGRESS", "half"), Set("AFTER", "x")});
  EXPECT_EQ(harness.Var("AFTER"), "");
  EXPECT_NE(harness.Output().find("'half' is not a valid integer value"), std::string::npos);
}

TEST(ScriptInterpreterDialogs, DialogThatWasNeverLoadedIsARuntimeError) {
  TInterpreterHarness harness;
  // With no dialog loader, Display Dialog finds no loaded dialog and fails at run time.
  harness.LoadDialogs = nullptr;
  harness.Run({Dialog("Lost", "R"), Set("AFTER", "x")});
  EXPECT_EQ(harness.Var("AFTER"), "");
  EXPECT_NE(harness.Output().find("Dialog not loaded: Lost"), std::string::npos);
}

TEST(ScriptInterpreterErrors, RuntimeErrorShowsSourceAndEndsTheScript) {
  TInterpreterHarness harness;
  // Extract Path needs an integer as its second parameter, so "third" raises the run-time error;
  // System Tray runs first so that the exit clean-up has an icon to remove.
  harness.Run({Set("P", "/x/y.txt"),
               {"System Tray", {"", "TRUE"}},
               {"Extract Path", {"P", "third"}},
               Set("AFTER", "ran")});
  EXPECT_EQ(harness.Var("AFTER"), "");
  // The box carries the command's source file and line as the harness assigns them, followed by
  // the command's message; AFTER stays empty because the error ends the script.
  EXPECT_NE(harness.Output().find("[MessageBox] Demo - Wendmoor Wizard (Error; OK; default OK)\n"
                                  "Runtime error in setup script:\n\n"
                                  "Source File: Demo\nLine Number: 21\n\n"
                                  "'third' is not a valid integer value\n"),
            std::string::npos)
      << harness.Output();
  // The exit clean-up ran: the notification-area icon is gone.
  EXPECT_EQ(harness.Host.Events.back(), "balloon timer stopped");
}

TEST(ScriptInterpreterErrors, SilentRuntimeErrorShowsNothing) {
  TInterpreterHarness harness;
  // Silent, the same error shows no box but still ends the script before AFTER.
  harness.Run({Set("SILENT", "TRUE"), {"Extract Path", {"P", "x"}}, Set("AFTER", "ran")});
  EXPECT_EQ(harness.Var("AFTER"), "");
  EXPECT_EQ(harness.Output(), "");
}

TEST(ScriptInterpreterErrors, RuntimeErrorTextLayout) {
  // Lines are joined with "\r", with an empty line after the heading and after the source lines.
  EXPECT_EQ(RuntimeErrorText({"App", 42}, "Boom"),
            "Runtime error in setup script:\r\rSource File: App\rLine Number: 42\r\rBoom");
}

TEST(ScriptInterpreterStartUp, ValidationFailureRunsNothingAndGives314) {
  TInterpreterHarness harness;
  // An If without its End fails validation: no command runs, nothing is shown, and 314 ends up
  // both in the result and in the state.
  const TRunResult result = harness.Run({Set("A", "1"), If("A", "0", "1")});
  EXPECT_EQ(result.Outcome, TRunOutcome::ValidationFailed);
  EXPECT_EQ(result.ExitCode, 314);
  EXPECT_EQ(harness.State.ExitCode, 314);
  EXPECT_EQ(harness.Var("A"), "");
  EXPECT_EQ(harness.Output(), "");
}

TEST(ScriptInterpreterStartUp, MissingDatabaseRunsNothing) {
  TInterpreterHarness harness;
  ASSERT_TRUE(harness.Environment.RemoveFile(harness.DatabasePath).Ok());
  harness.Run({Set("A", "1")});
  // Exists, not Var, shows that A was never even defined: start-up stopped before the commands.
  EXPECT_FALSE(harness.Variables.Exists("A"));
}

TEST(ScriptInterpreterStartUp, PatchBesideTheDatabaseIsEnoughAndLoadsTheInstalledState) {
  TInterpreterHarness harness;
  ASSERT_TRUE(harness.Environment.RemoveFile(harness.DatabasePath).Ok());
  // A setup.msp in the support folder is accepted in place of the missing database and makes the
  // engine cache load the installed state.
  harness.Temp.Write("support/setup.msp", "patch");
  harness.Run({Set("A", "1")});
  EXPECT_EQ(harness.Var("A"), "1");
  EXPECT_TRUE(harness.Cache.LoadedState);
}

// Three runs: with the marker already present nothing runs and the marker stays; without it the
// script runs and the exit clean-up deletes the marker it made; with a temp folder that does not
// exist the start-up throws ESetupError.
TEST(ScriptInterpreterStartUp, SingleInstanceMarkerKeepsASecondRunFromRunning) {
  TInterpreterHarness harness;
  TScriptLists lists = testing::BuildScriptLists({Set("A", "1")});
  // Compiler variables are given as a name followed by its value.
  lists.FCompilerVariables = {"SINGLEINSTANCE", "TRUE"};
  // The marker is the revision code plus ".wdm" in the temp folder.
  const std::string marker = harness.Temp.Path() + lists.FRevisionCode + ".wdm";

  harness.Temp.Write(lists.FRevisionCode + ".wdm", "");
  harness.RunLists(lists);
  EXPECT_FALSE(harness.Variables.Exists("A"));
  EXPECT_TRUE(FileExists(marker));

  ASSERT_TRUE(harness.Environment.RemoveFile(marker).Ok());
  harness.RunLists(lists);
  EXPECT_EQ(harness.Var("A"), "1");
  EXPECT_FALSE(FileExists(marker));  // removed by the exit clean-up

  // A marker that cannot be made is an error of the start-up, not a quiet run of nothing.
  TInterpreterHarness unwritable;
  unwritable.State.TempFolder = unwritable.Temp.Path() + "missing/";
  EXPECT_THROW(unwritable.RunLists(lists), ESetupError);
}

TEST(ScriptInterpreterStartUp, SetsTheRunTimeVariablesAndInjectsTheCommandLine) {
  TInterpreterHarness harness;
  // Command-line variables, given as name then value, are defined before the first command, so
  // TARGET reads "/opt/demo/".
  harness.State.CommandLineVariables = {"TARGET", "/opt/demo/"};
  TScriptLists lists =
      testing::BuildScriptLists({Set("SEEN", "$TARGET$|$DATE$|$TIME$|$ABORT$|$DRAV_thMax$|$LANGUAGE$")});
  lists.FCommandHeaders = {"C886D00", "0"};
  harness.RunLists(lists);
  // DATE and TIME come from the harness clock; ABORT starts FALSE, DRAV_thMax 100, and LANGUAGE is
  // empty without a language choice.
  EXPECT_EQ(harness.Var("SEEN"), "/opt/demo/|13/12/2026|01:02:03|FALSE|100|");
  // With ALLUSERS not set the per-user part "user/" of the cache root is used, then the revision
  // code as a folder; UNINSTALLLINK adds "setup" to that folder.
  EXPECT_EQ(harness.Var("ENGINECACHE"), harness.Cache.Root + "user/" + lists.FRevisionCode + "/");
  EXPECT_EQ(harness.Var("UNINSTALLLINK"),
            harness.Cache.Root + "user/" + lists.FRevisionCode + "/setup");
  EXPECT_EQ(harness.Cache.DeferredPropertyList, (std::vector<std::string>{"AC886D00", "FALSE"}));
}

TEST(ScriptInterpreterStartUp, FailedCacheOverrideEmptiesTheVariable) {
  TInterpreterHarness harness;
  // The first override path is unusable, so OVERRIDECACHE is emptied; the second one becomes the
  // base of ENGINECACHE, followed by the revision code.
  harness.Run({Set("OVERRIDECACHE", "/cannot/"), Set("SEEN", "[$OVERRIDECACHE$]"),
               Set("OVERRIDECACHE", "/elsewhere/"), Set("CACHE", "$ENGINECACHE$")});
  EXPECT_EQ(harness.Var("SEEN"), "[]");
  EXPECT_EQ(harness.Var("CACHE"), "/elsewhere/{REV00000-0000-0000-0000-000000000001}/");
}

TEST(ScriptInterpreterStartUp, CacheMode3TakesTheInstalledCopysUninstallPath) {
  const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
  // In cache mode 3 both variables come from the installed copy's UninstallString, read from the
  // current-user hive while ALLUSERS is empty and from the machine hive once it is TRUE.
  const struct {
    const char* Title;
    const char* UserValue;  // nullptr: not written
    const char* Link;
    const char* Cache;
  } cases[] = {
      {"quoted path with arguments", "\"/opt/demo/setup\" /remove", "/opt/demo/setup", "/opt/demo/"},
      {"a value without quotes is taken whole", "/opt/demo/setup", "/opt/demo/setup", "/opt/demo/"},
      {"missing value", nullptr, "", ""},
  };
  for (const auto& test : cases) {
    TInterpreterHarness harness;
    if (test.UserValue != nullptr) {
      harness.Environment.Registry().WriteValue(THive::CurrentUser, key, "UninstallString",
                                                TRegValue::String(test.UserValue));
    }
    harness.Environment.Registry().WriteValue(THive::LocalMachine, key, "UninstallString",
                                              TRegValue::String("\"/machine/demo/setup\""));
    TScriptLists lists = testing::BuildScriptLists(
        {Set("ALLUSERS", ""), Set("USER", "$UNINSTALLLINK$|$ENGINECACHE$"), Set("ALLUSERS", "TRUE"),
         Set("MACHINE", "$UNINSTALLLINK$|$ENGINECACHE$")});
    lists.FCacheMode = "3";
    harness.RunLists(lists);
    EXPECT_EQ(harness.Var("USER"), std::string(test.Link) + "|" + test.Cache) << test.Title;
    EXPECT_EQ(harness.Var("MACHINE"), "/machine/demo/setup|/machine/demo/") << test.Title;
  }
}

// The cache root comes from the registry store: the main loop asks for it again only when what it
// depends on changes, or after a command that may have written the store.
TEST(ScriptInterpreterStartUp, CacheRootIsLookedUpAgainOnlyWhenItsSourcesChange) {
  TInterpreterHarness harness;
  std::vector<TCommandSpec> commands;
  for (int i = 0; i < 50; ++i) commands.push_back(Set("N" + std::to_string(i), "x"));
  harness.Run(commands);
  // Fifty plain Set Variable commands need the cache root only once, at the start.
  EXPECT_EQ(harness.Cache.CacheRootCalls, 1);

  TInterpreterHarness changes;
  TScriptLists lists = testing::BuildScriptLists(
      {Set("A", "1"), Set("ALLUSERS", "TRUE"), Set("MACHINE", "$ENGINECACHE$"), Set("B", "2"),
       Set("OVERRIDECACHE", "/elsewhere/"), Set("ELSEWHERE", "$ENGINECACHE$"), {"MyPlugin", {}}, Set("C", "3")});
  lists.FPluginCommands = {"MyPlugin"};
  changes.RunLists(lists);
  EXPECT_EQ(changes.Var("MACHINE"), changes.Cache.Root + "all/{REV00000-0000-0000-0000-000000000001}/");
  EXPECT_EQ(changes.Var("ELSEWHERE"), "/elsewhere/{REV00000-0000-0000-0000-000000000001}/");
  // At the start, after ALLUSERS, after OVERRIDECACHE and after the plug-in command.
  EXPECT_EQ(changes.Cache.CacheRootCalls, 4);
}

TEST(ScriptInterpreterStartUp, DeletesTheResumeEntry) {
  TInterpreterHarness harness;
  // An entry written under the current user's RunOnceKey must be gone after the run.
  harness.Environment.Registry().WriteValue(THive::CurrentUser, RunOnceKey, "1234ABCD",
                                            TRegValue::String("old"));
  harness.Run({Set("A", "1")});
  TRegValue value;
  EXPECT_EQ(harness.Environment.Registry().ReadValue(THive::CurrentUser, RunOnceKey, "1234ABCD", value).Code,
            TRegResult::NotFound);
}

TEST(ScriptInterpreterLoop, CancellationIsMirroredIntoAbortBeforeEveryCommand) {
  TInterpreterHarness harness;
  // The second command sets the cancel flag, and the mirror into ABORT before the third command
  // makes AFTER read TRUE.
  harness.Run({Set("BEFORE", "$ABORT$"), Set("DRAV_IsCancelled", "TRUE"), Set("AFTER", "$ABORT$")});
  EXPECT_EQ(harness.Var("BEFORE"), "FALSE");
  EXPECT_EQ(harness.Var("AFTER"), "TRUE");
}

TEST(ScriptInterpreterLoop, PumpsMessagesEvery314Commands) {
  TInterpreterHarness harness;
  // Pumping at counter 1 and every 314 commands after gives 1, 315 and 629; the next would be 943,
  // beyond 700.
  std::vector<TCommandSpec> commands(700, Set("A", "1"));
  harness.Run(commands);
  EXPECT_EQ(harness.Pump.AllCalls, 3);  // before commands 1, 315 and 629
}

TEST(ScriptInterpreterLoop, ContinueCallbackEndsTheRun) {
  TInterpreterHarness harness;
  std::vector<int> counters;
  harness.Continue = [&](int counter) {
    counters.push_back(counter);
    // Counters start at 1 for the first command; false at counter 2 stops the run before B, so
    // only A is set.
    return counter < 2;
  };
  harness.Run({Set("A", "1"), Set("B", "2"), Set("C", "3")});
  EXPECT_EQ(counters, (std::vector<int>{1, 2}));
  EXPECT_EQ(harness.Var("A"), "1");
  EXPECT_EQ(harness.Var("B"), "");
}

TEST(ScriptInterpreterLoop, UnknownAndPluginNamesDoNothingWithoutAHost) {
  TInterpreterHarness harness;
  TScriptLists lists = testing::BuildScriptLists(
      {{"Frobnicate", {"x"}}, {"MyPlugin", {"y"}}, {"set variable", {"A", "1"}}, Set("B", "2")});
  lists.FPluginCommands = {"MyPlugin"};
  harness.RunLists(lists);
  EXPECT_EQ(harness.Var("A"), "");
  EXPECT_EQ(harness.Var("B"), "2");
}

TEST(ScriptInterpreterLog, WritesThePhaseTagsInOrder) {
  TInterpreterHarness harness;
  const std::string log = harness.Temp.Path() + "setup.log";
  harness.Log.SetFile(log);
  harness.State.LogFileName = log;
  harness.Run({Set("A", "1")});
  // Each phase tag is indented by four spaces and ends with CRLF, opened and closed in phase
  // order.
  EXPECT_EQ(ReadBytes(log),
            "    <Variables>\r\n    </Variables>\r\n    <CompileScript>\r\n    </CompileScript>\r\n"
            "    <BootStrap>\r\n    </BootStrap>\r\n    <drav>\r\n    </drav>\r\n"
            "    <ExitScript>\r\n    </ExitScript>\r\n");
}

}  // namespace
}  // namespace setup

namespace setup {
namespace {

// Support files for a translated run: "Hello" in the Original list maps to the line with the same
// place in each language file; translations.shared is not offered as a language.
class ScriptInterpreterLanguage : public ::testing::Test {
protected:
  void SetUp() override {
    harness.Temp.Write("support/setup.mtx", "x\r\n");
    harness.Temp.Write("support/translations.Map", "{00000000-0000-0000-0000-000000000000}\r\n");
    harness.Temp.Write("support/translations.Original", "Hello\r\n");
    harness.Temp.Write("support/translations.English", "Hello!\r\n");
    harness.Temp.Write("support/translations.German", "Hallo\r\n");
    harness.Temp.Write("support/translations.shared", "not a language\r\n");
    lists = testing::BuildScriptLists({Set("GREETING", "Hello")});
    lists.FOfferLanguageChoice = "TRUE";
  }
  TInterpreterHarness harness;
  TScriptLists lists;
};

TEST_F(ScriptInterpreterLanguage, UserChoosesTheLanguage) {
  // The answer "english" in lower case selects English, and the translated line turns GREETING
  // into "Hello!".
  harness.RunLists(lists, {"english"});
  EXPECT_EQ(harness.Var("LANGUAGE"), "English");
  EXPECT_EQ(harness.Var("GREETING"), "Hello!");
  // The user's own language (German, from the locale) is preselected.
  EXPECT_NE(harness.Output().find("[Language] Select Setup Language (English, German; default German)\n"
                                  "Please select the language to use during the installation:\n"
                                  "[Answer] English (answer file)\n"),
            std::string::npos)
      << harness.Output();
}

TEST_F(ScriptInterpreterLanguage, CancelEndsTheRunBeforeTheFirstCommand) {
  // Cancel in the language prompt stops before any command, but the exit clean-up still runs.
  harness.RunLists(lists, {"CANCEL"});
  EXPECT_FALSE(harness.Variables.Exists("GREETING"));
  EXPECT_EQ(harness.Host.Events.back(), "balloon timer stopped");
}

TEST_F(ScriptInterpreterLanguage, SilentRunTakesThePreselectedLanguage) {
  // A silent run ignores the answer and takes the preselected German without showing the prompt.
  harness.State.Silent = true;
  harness.RunLists(lists, {"English"});
  EXPECT_EQ(harness.Var("GREETING"), "Hallo");
  EXPECT_EQ(harness.Output(), "");
}

TEST_F(ScriptInterpreterLanguage, MaintenanceReadsTheRecordedLanguage) {
  // In maintenance the language recorded in setup.lan in the product's cache folder is used, and
  // no prompt is shown.
  harness.Cache.Maintenance = "TRUE";
  harness.Temp.Write("cache/{REV00000-0000-0000-0000-000000000001}/setup.lan", "German\r\n");
  harness.RunLists(lists, {"English"});
  EXPECT_EQ(harness.Var("GREETING"), "Hallo");
  EXPECT_EQ(harness.Output(), "");
}

TEST_F(ScriptInterpreterLanguage, WithoutTheChoiceTheDefaultLanguageIsUsed) {
  lists.FOfferLanguageChoice = "FALSE";
  harness.RunLists(lists);
  EXPECT_EQ(harness.Var("LANGUAGE"), "English");
  EXPECT_EQ(harness.Var("GREETING"), "Hello!");
}

}  // namespace
}  // namespace setup
