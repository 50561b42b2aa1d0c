/*
 * Tests the dialog checks against a temporary project whose support folder is "support". Each test
 * writes form descriptions (.dfm) and rule files (.wdmf) under "support/", runs a short script
 * through Check, and compares the first error message or the collected warnings. Because files are
 * added or overwritten between calls, one test can walk through several checks in the order the
 * code applies them.
 */
#include "tools/authoring/dialog_checks.h"

#include <gtest/gtest.h>

#include "tools/authoring/authoring_error.h"
#include "setup/testing/temp_folder.h"

namespace setup::authoring {
namespace {

class DialogChecksTest : public ::testing::Test {
protected:
  DialogChecksTest() {
    FProject.FFolder = FFolder.Path();
    FProject.FSupportFolder = "support";
  }
  // The first problem of the script's dialogs ("" when none) and the warnings.
  std::string Check(const std::string& script, std::vector<std::string>* warnings = nullptr) {
    // Turns the outcome into one string: the text of the first EAuthoringError, or "" when
    // CheckDialogs passes; `warnings` is filled only on success.
    try {
      const auto found = CheckDialogs(ParseScriptSource(script, "setup.script"), FProject, "setup.script");
      if (warnings) *warnings = found;
    } catch (const EAuthoringError& error) {
      return error.what();
    }
    return "";
  }

  testing::TTempFolder FFolder;
  TSetupProject FProject;
};

TEST_F(DialogChecksTest, EveryDisplayedDialogNeedsItsDescriptionAndRuleFile) {
  const std::string script = "Set Variable | A | 1\nDisplay Dialog | Welcome | RESULT\n// Display Dialog | Old\n";
  EXPECT_EQ(Check(script), "setup.script:2: The dialog description Welcome.dfm is missing from the support folder");
  // The files are added one at a time, so the test shows the description being checked before its
  // rule file.
  FFolder.Write("support/Welcome.dfm", "object F: TForm\nend\n");
  EXPECT_EQ(Check(script), "setup.script:2: The rule file Welcome.dfm.wdmf is missing from the support folder");
  FFolder.Write("support/Welcome.dfm.wdmf", "");
  EXPECT_EQ(Check(script), "");  // the disabled command's dialog is not needed
}

TEST_F(DialogChecksTest, RefusalsOfTheEngineFailTheBuildWithFileAndLine) {
  FFolder.Write("support/Page.dfm.wdmf", "");
  const struct {
    std::string Description;
    const char* Problem;
  } cases[] = {
      {"TPF0\x0b" "frmPage", "support/Page.dfm:1: The form is stored in binary form; save it as text in the form designer"},
      {"inherited frmPage: TfrmPage\nend\n",
       "support/Page.dfm:1: \"inherited\" is not supported: a form that inherits from another form or holds a frame "
       "needs files that are not in the package; write every object with \"object\""},
      {"object F: TForm\n  object Web: TWebBrowser\n  end\nend\n", "support/Page.dfm:2: Unknown control class TWebBrowser"},
  };
  // Each case replaces Page.dfm, while the empty rule file written above stays, so only the
  // description can fail.
  for (const auto& c : cases) {
    FFolder.Write("support/Page.dfm", c.Description);
    EXPECT_EQ(Check("Display Dialog | Page\n"), c.Problem);
  }
  FFolder.Write("support/Page.dfm", "object F: TForm\n  object btnNext: TButton\n    Tag = 1\n  end\nend\n");
  FFolder.Write("support/Page.dfm.wdmf", "IF (btnNext.Enabled = True)  THEN  btnNext.Caption := Go;\nIF (x)\n");
  EXPECT_EQ(Check("Display Dialog | Page\n"),
            "support/Page.dfm.wdmf:2: A rule reads \"IF (Control.Property = value)  THEN  Control.Property := "
            "value;\"");
}

TEST_F(DialogChecksTest, WarningsNameWhatWillNotWork) {
  FFolder.Write("support/Page.dfm", "object F: TForm\n  object btnNext: TButton\n    Tag = 9\n  end\nend\n");
  FFolder.Write("support/Page.dfm.wdmf", "IF (btnNext.Enabled = True)  THEN  btnNext.Caption := a <> b;\n");
  std::vector<std::string> warnings;
  // Page is displayed twice, yet the test expects two warnings, not four: one about the button's
  // Tag and one about the rule.
  EXPECT_EQ(Check("Display Dialog | Page\nDisplay Dialog | Page\n", &warnings), "");
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "support/Page.dfm:2: Tag 9 of btnNext has no role for a TButton",
                          "support/Page.dfm.wdmf:1: \" <> \" in the assigned value makes the whole rule an unequal "
                          "rule; the rule never applies"}));
}

}  // namespace
}  // namespace setup::authoring
