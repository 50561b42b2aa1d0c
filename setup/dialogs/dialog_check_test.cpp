/*
 * Tests CheckDialog against an in-memory support folder. Texts prefixes each issue with "error "
 * or "warning ", so one comparison pins severity, file, line, message and order. The checker is
 * also run over the example wizard pages, which must produce no issues, and FindDialogTranslation
 * is tested.
 */
#include "setup/dialogs/dialog_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "setup/dialogs/dialog_translation.h"
#include "setup/dialogs/test_support.h"

namespace setup {
namespace {

std::vector<std::string> Texts(const std::vector<TDialogIssue>& issues) {
  std::vector<std::string> texts;
  for (const TDialogIssue& issue : issues) texts.push_back(std::string(issue.Error ? "error " : "warning ") + issue.Text());
  return texts;
}

// With both files missing, only the two errors appear and nothing is parsed. Once an upper-case
// description and an empty rule file exist, the case warning is the only issue, because an empty
// rule file holds no rules.
TEST(DialogCheck, MissingFilesAreErrorsAndOtherLetterCaseAWarning) {
  testing_fakes::TFakeFiles files;
  EXPECT_EQ(Texts(CheckDialog(files, "/s/", "Welcome", "65001")),
            (std::vector<std::string>{
                "error The dialog description Welcome.dfm is missing from the support folder",
                "error The rule file Welcome.dfm.wdmf is missing from the support folder"}));
  files.AddFile("/s/WELCOME.DFM", "object F: TForm\nend");
  files.AddFile("/s/Welcome.dfm.wdmf", "");
  EXPECT_EQ(Texts(CheckDialog(files, "/s/", "Welcome", "65001")),
            (std::vector<std::string>{
                "warning WELCOME.DFM: found for Welcome.dfm only in another letter case; name it Welcome.dfm"}));
}

TEST(DialogCheck, ReportsWhatTheEngineWouldRefuseAndWhatWouldNotWork) {
  testing_fakes::TFakeFiles files;
  files.AddFile("/s/Page.dfm.wdmf", "IF (a.b = 1)  THEN  c.d := 2");
  // A description starting with "TPF0" is refused as binary. The rule file is still parsed, so its
  // missing ";" is reported after the form error.
  files.AddFile("/s/Page.dfm", "TPF0\x01");
  EXPECT_EQ(Texts(CheckDialog(files, "/s/", "Page", "65001")),
            (std::vector<std::string>{
                "error Page.dfm:1: The form is stored in binary form; save it as text in the form designer",
                "error Page.dfm.wdmf:1: The rule's assignment does not end with \";\""}));

  // Adding the same paths again gives the files new contents for the second check.
  files.AddFile("/s/Page.dfm",
                "object F: TForm\n"
                "  object edtName: TEdit\n    Hint = 'USER NAME'\n    Tag = 7\n  end\n"
                "  object btnNext: TButton\n    Tag = 1\n  end\n"
                "  object pnlSide: TPanel\n    Tag = 42\n  end\n"
                "  object tvwTree: TTreeView\n    Items.NodeData = {0102}\n  end\n"
                "end");
  files.AddFile("/s/Page.dfm.wdmf",
                "IF (edtName.Text = )  THEN  btnNext.Enabled := False;\n"
                "IF (edtName.Colour = red)  THEN  btnNext.Enabled := False;\n"
                "IF (edtName.Text = x)  THEN  btnNext.Shine := True;\n"
                "IF (edtMissing.Text = x)  THEN  btnNext.Enabled := True;\n"
                "IF (edtName.Text = x)  THEN  btnNext.Caption := a <> b;\n");
  EXPECT_EQ(Texts(CheckDialog(files, "/s/", "Page", "65001")),
            (std::vector<std::string>{
                "warning Page.dfm:2: The hint of edtName is not a variable name: USER NAME",
                "warning Page.dfm:2: Tag 7 of edtName has no role for a TEdit",
                "warning Page.dfm:12: The design-time nodes of tvwTree cannot be read; the tree starts empty",
                "warning Page.dfm.wdmf:2: edtName has no property Colour; the rule never applies",
                "warning Page.dfm.wdmf:3: btnNext has no property Shine; the assignment changes nothing on the page",
                "error Page.dfm.wdmf:4: The rule names no control edtMissing",
                "warning Page.dfm.wdmf:5: \" <> \" in the assigned value makes the whole rule an unequal rule; the "
                "rule never applies"}));
}

TEST(DialogCheck, TheExampleWizardPagesAreClean) {
  testing_fakes::TFakeFiles files;
  // Each page is read from the source tree's example support folder and served through the fake
  // under "/s/".
  for (const char* page : {"Welcome", "Licence", "Destination", "Ready", "Progress", "Finish"}) {
    for (const std::string& suffix : {std::string(".dfm"), std::string(".dfm.wdmf")}) {
      std::ifstream file(std::string(SCRIVET_SOURCE_DIR) + "/examples/setup/wizard/support/" + page + suffix,
                         std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      files.AddFile(std::string("/s/") + page + suffix, bytes.str());
    }
    EXPECT_EQ(Texts(CheckDialog(files, "/s/", page, "65001")), std::vector<std::string>{}) << page;
  }
}

// Keys, files and translations are parallel lists. The control name matches ignoring case, and the
// dialog file matches ignoring case and a ".dfm" suffix on either side: "Welcome.dfm" finds the
// "welcome" entry, and "welcome" finds "WELCOME.DFM".
TEST(DialogTranslation, FindsTheLineOfTheControlInItsDialogFile) {
  const std::vector<std::string> keys{"{1234}", "lblTitle", "lblTitle", "btnNext"};
  const std::vector<std::string> files{"", "Other.dfm", "welcome", "WELCOME.DFM"};
  const std::vector<std::string> translated{"x", "Andere", "Willkommen", "&Weiter >"};
  EXPECT_EQ(FindDialogTranslation(keys, files, translated, "Welcome.dfm", "LBLTITLE"), "Willkommen");
  EXPECT_EQ(FindDialogTranslation(keys, files, translated, "welcome", "btnNext"), "&Weiter >");
  EXPECT_FALSE(FindDialogTranslation(keys, files, translated, "Welcome.dfm", "btnBack"));
  // A translation list shorter than the keys gives no result rather than reading past its end.
  EXPECT_FALSE(FindDialogTranslation(keys, files, {"x"}, "Welcome.dfm", "btnNext"));
}

}  // namespace
}  // namespace setup
