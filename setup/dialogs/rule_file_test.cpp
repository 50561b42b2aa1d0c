/*
 * Checks the rule-file parser against its fixed-piece layout. It covers how a line splits into
 * fields, how a " <> " after THEN turns the whole line into an unequal rule, and which message
 * each missing piece yields. It also checks that blank lines are passed over while line numbers
 * keep counting.
 */
#include "setup/dialogs/rule_file.h"

#include <gtest/gtest.h>

#include "setup/dialogs/form_parser.h"

namespace setup {
namespace {

// Joins the seven fields with "|" so one comparison checks them all, with NotEqual shown as its
// operator.
std::string Pieces(const TDialogRule& rule) {
  return rule.ConditionControl + "|" + rule.ConditionProperty + "|" + (rule.NotEqual ? "<>" : "=") + "|" +
         rule.ConditionValue + "|" + rule.TargetControl + "|" + rule.TargetProperty + "|" + rule.AssignedValue;
}

TEST(RuleFile, ReadsEachLineIntoItsPieces) {
  // The fifth case shows that the first four characters are skipped whatever they are, and that a
  // value may hold "." since only its own delimiter ends it. The last case shows an assigned value
  // may contain " = ".
  const struct {
    const char* Line;
    const char* Pieces;
  } cases[] = {
      {"IF (chkAccept.Checked = True)  THEN  btnNext.Enabled := True;",
       "chkAccept|Checked|=|True|btnNext|Enabled|True"},
      {"IF (chkAccept.Checked <> True)  THEN  btnNext.Enabled := False;",
       "chkAccept|Checked|<>|True|btnNext|Enabled|False"},
      {"IF (edtFolder.Text = )  THEN  btnNext.Enabled := False;", "edtFolder|Text|=||btnNext|Enabled|False"},
      {"IF (memLicense.MaxLength = 2147483647)  THEN  chkAccept.Enabled := True;",
       "memLicense|MaxLength|=|2147483647|chkAccept|Enabled|True"},
      {"xxxxedtA.Text = edtB.Text)  THEN  lblA.Caption := edtB.Text; trailing",
       "edtA|Text|=|edtB.Text|lblA|Caption|edtB.Text"},
      {"IF (a.b = 1.5)  THEN  c.d := x = y;", "a|b|=|1.5|c|d|x = y"},
  };
  for (const auto& c : cases) {
    TDialogRule rule;
    std::string error;
    ASSERT_TRUE(ParseRuleLine(c.Line, rule, error)) << c.Line << ": " << error;
    EXPECT_EQ(Pieces(rule), c.Pieces) << c.Line;
    EXPECT_FALSE(rule.OperatorInAssignment) << c.Line;
  }
}

TEST(RuleFile, AnUnequalSignInTheAssignmentMakesTheWholeLineAnUnequalRule) {
  TDialogRule rule;
  std::string error;
  ASSERT_TRUE(ParseRuleLine("IF (a.Checked = True)  THEN  b.Caption := x <> y;", rule, error));
  EXPECT_TRUE(rule.NotEqual);
  EXPECT_TRUE(rule.OperatorInAssignment);
  // The property takes everything up to the first " <> ", which here lies inside the assigned
  // value.
  EXPECT_EQ(rule.ConditionProperty, "Checked = True)  THEN  b.Caption := x");
}

TEST(RuleFile, ReportsLinesThatDoNotParseWithTheirLine) {
  const struct {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"IF (a)", "Page.dfm.wdmf:1: A rule reads \"IF (Control.Property = value)  THEN  Control.Property := value;\""},
      {"\n\nIF (a.b == 1)  THEN  c.d := 1;",
       "Page.dfm.wdmf:3: The rule has no \" = \" or \" <> \" (with a blank on each side)"},
      {"IF (a.b = 1) THEN c.d := 1;",
       "Page.dfm.wdmf:1: The rule has no \")  THEN  \" (a closing bracket, two blanks, THEN, two blanks)"},
      {"IF (a.b = 1)  THEN  c.d = 1;", "Page.dfm.wdmf:1: The rule has no \" := \" after THEN"},
      {"IF (a.b = 1)  THEN  cd := 1;", "Page.dfm.wdmf:1: The rule assigns to no Control.Property after THEN"},
      {"IF (a.b = 1)  THEN  c.d := 1", "Page.dfm.wdmf:1: The rule's assignment does not end with \";\""},
  };
  for (const auto& c : cases) {
    try {
      ParseRuleFile(c.Text, "Page.dfm.wdmf");
      ADD_FAILURE() << "no error for " << c.Text;
    } catch (const EFormError& error) {
      EXPECT_EQ(std::string(error.what()), c.Error);
    }
  }
}

TEST(RuleFile, PassesOverBlankLinesAndKeepsLineNumbers) {
  const std::vector<TDialogRule> rules = ParseRuleFile(
      "\xEF\xBB\xBFIF (a.b = 1)  THEN  c.d := 2;\r\n\r\n   \r\nIF (e.f <> 3)  THEN  g.h := 4;", "R.wdmf");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].Line, 1);
  EXPECT_EQ(rules[1].Line, 4);
  EXPECT_TRUE(ParseRuleFile("", "R.wdmf").empty());
}

}  // namespace
}  // namespace setup
