// The example wizard package without a display: its dialogs are read and checked when the engine
// starts, written as the user would see them and answered from an answer file.

#include <gtest/gtest.h>

#include <filesystem>

#include "setup/testing/file_helpers.h"
#include "tests/setup_dialogs_e2e/package_runs.h"

namespace setup::testing {
namespace {

namespace fs = std::filesystem;

// The "[Dialog] ..." lines of a transcript, in order.
std::vector<std::string> Pages(const std::string& output) {
  // Copies the text between each "[Dialog] " prefix (9 characters) and the next line break. If the
  // last prefix has no line break after it, end is npos, substr takes the rest, and the next find
  // from npos ends the loop.
  std::vector<std::string> pages;
  std::size_t at = 0;
  while ((at = output.find("[Dialog] ", at)) != std::string::npos) {
    const std::size_t end = output.find('\n', at);
    pages.push_back(output.substr(at + 9, end - at - 9));
    at = end;
  }
  return pages;
}

class DialogsHeadlessTest : public ::testing::Test {
protected:
  // Every test starts from a freshly built example package. An ASSERT in SetUp stops the test
  // before its body when the build fails.
  void SetUp() override {
    const TProgramRun build = FRuns.Build(FRuns.CopyExampleProject());
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
  }
  // The answers go to one file in the test root, rewritten on each call, and reach the package
  // through /answers= in the private environment of TPackageRuns.
  TProgramRun RunWith(const std::string& answers) {
    const std::string file = FRuns.Root() + "answers.txt";
    WriteBytes(file, answers);
    return FRuns.Run({FRuns.Package(), "/answers=" + file});
  }

  TPackageRuns FRuns;
};

TEST_F(DialogsHeadlessTest, AnswersGoForwardBackAndPressACustomButton) {
  // BACK returns from Destination to Licence, so both pages appear twice. btnReadme on Finish
  // opens a message box and OK closes it; Finish is then listed a second time before the last NEXT
  // ends the wizard.
  const TProgramRun run = RunWith("NEXT\nNEXT\nBACK\nNEXT\nNEXT\nNEXT\nbtnReadme\nOK\nNEXT\n");
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  const std::string title = ": Scrivet Wizard Example Setup";
  EXPECT_EQ(Pages(run.Output),
            (std::vector<std::string>{"Welcome" + title, "Licence" + title, "Destination" + title, "Licence" + title,
                                      "Destination" + title, "Ready" + title, "Progress (modeless)" + title,
                                      "Finish" + title, "Finish" + title}));
  // What the user would have seen, variables expanded.
  EXPECT_NE(run.Output.find("  This wizard installs Scrivet Wizard Example 1.0.0 on your computer.\n"),
            std::string::npos);
  EXPECT_NE(run.Output.find("  [edit] " + FRuns.Root() + "programs/Scrivet Wizard Example/\n"), std::string::npos);
  // A page whose Next button is disabled is still passed by an answer from the file, and a note
  // says so.
  EXPECT_NE(run.Output.find("  Buttons: [< Back] [Next >] (disabled) [Cancel]\n[Answer] NEXT (answer file)\n"
                            "[Note] the page's Next button is disabled; the answer file passes the page anyway\n"),
            std::string::npos);
  EXPECT_NE(run.Output.find("[Progress] Preparing Scrivet Wizard Example: step 100 of 100 (100%)\n"), std::string::npos);
  // Answers are echoed in upper case, whatever case the file uses.
  EXPECT_NE(run.Output.find("[Answer] BTNREADME (answer file)\n[MessageBox] Scrivet Wizard Example"), std::string::npos);
}

TEST_F(DialogsHeadlessTest, CancelEndsTheWizard) {
  const TProgramRun run = RunWith("NEXT\nCANCEL\n");
  // Cancelling gives status 2, and only the two pages reached by then are listed.
  EXPECT_EQ(run.ExitCode, 2) << run.Output;
  EXPECT_EQ(Pages(run.Output).size(), 2u);
}

TEST_F(DialogsHeadlessTest, AnAnswerThatNamesNoButtonIsARunTimeError) {
  // Three NEXTs reach Ready, the fourth page. The unknown button name there is reported as a
  // run-time error of the setup script.
  const TProgramRun run = RunWith("NEXT\nNEXT\nNEXT\nbtnNowhere\n");
  EXPECT_NE(run.Output.find("Runtime error in setup script:"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("The answer BTNNOWHERE names no button of the dialog Ready; answer NEXT, BACK, CANCEL "
                            "or the name of a custom (tag 5) button"),
            std::string::npos)
      << run.Output;
  // The wizard never gets past Ready.
  EXPECT_EQ(run.Output.find("[Dialog] Progress"), std::string::npos);
}

TEST_F(DialogsHeadlessTest, AMissingRuleFileFailsTheBuildAndAPackageWithoutOneFailsToStart) {
  const std::string project = FRuns.CopyExampleProject("broken");
  // Removing this rule file from a copy of the project must make the build fail with status 1 and
  // name the missing file.
  fs::remove(project + "support/Licence.dfm.wdmf");
  const TProgramRun build = FRuns.Build(project);
  EXPECT_EQ(build.ExitCode, 1);
  EXPECT_NE(build.Output.find("scrivetsetup-build: setup.script:"), std::string::npos) << build.Output;
  EXPECT_NE(build.Output.find(": The rule file Licence.dfm.wdmf is missing from the support folder\n"),
            std::string::npos)
      << build.Output;

  // The package built by hand without the check: the rule file taken out of its resources.
  const TProgramRun remove = FRuns.Run({"/usr/bin/zip", "-q", "-d", FRuns.Package() + ".res", "Licence.dfm.wdmf"});
  // zip -d deletes the entry from the .res archive of the package built in SetUp. This yields a
  // package that never went through the build-time check.
  ASSERT_EQ(remove.ExitCode, 0) << remove.Output;
  const TProgramRun run = RunWith("NEXT\n");
  // Status 11 reports the failure at start-up, before any page, so no dialog line is printed.
  EXPECT_EQ(run.ExitCode, 11) << run.Output;
  EXPECT_NE(run.Output.find("Runtime error in install: Cannot read the rule file "), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("Licence.dfm.wdmf"), std::string::npos);
  EXPECT_EQ(Pages(run.Output), std::vector<std::string>{});
}

}  // namespace
}  // namespace setup::testing
