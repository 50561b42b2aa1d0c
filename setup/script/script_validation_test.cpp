/*
 * Tests ValidateScript through a fixture that turns a list of named commands into the four
 * per-command lists. Each test has its own variable store and label list. The tests cover a valid
 * script, the block-balance index, each schema check's message, variables left defined by passing
 * checks, persistent variables, label uniqueness, the wizard-loop rule, short groups, and
 * IsLegalFileName.
 */
#include "setup/script/script_validation.h"

#include <gtest/gtest.h>

#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

// One command of a test script: name, parameters, disabled.
struct TTestCommand {
  std::string Name;
  TStringList Parameters;
  // A disabled command gets the flag "C".
  bool Disabled = false;
};

class ScriptValidationTest : public ::testing::Test {
protected:
  // Identities run "{ID-0}", "{ID-1}" and so on. A command with parameters gets a group made of
  // its identity followed by the parameters, and a command without parameters gets no group, as in
  // a real block.
  TValidationResult Validate(const std::vector<TTestCommand>& commands, const TExpressionCheck& check = nullptr) {
    TStringList names, identities, flags, block;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const std::string identity = "{ID-" + std::to_string(i) + "}";
      names.push_back(commands[i].Name);
      identities.push_back(identity);
      flags.push_back(commands[i].Disabled ? "C" : "");
      if (commands[i].Parameters.empty()) continue;
      block.push_back(identity);
      block.insert(block.end(), commands[i].Parameters.begin(), commands[i].Parameters.end());
    }
    // Uses the list overload, so the group index is built from the identities.
    return ValidateScript(names, identities, flags, block, FVariables, FLabels, check);
  }

  TVariableManager FVariables{false};
  TStringList FLabels;
};

TEST_F(ScriptValidationTest, AValidScriptCompiles) {
  // The disabled Label inside the If neither trips the nesting check nor is left out of FLabels.
  // "$TARGETDIR$" is predefined, "main install" resolves ignoring case, and the disabled Set
  // Variable inside the Wizard Loop is skipped by the loop rule.
  const TValidationResult result = Validate({
      {"Set Variable", {"INSTALLDIR", "/opt/app"}},
      {"If", {"INSTALLDIR", "0", "$TARGETDIR$"}},
      {"Comment", {}},
      {"Else", {}},
      {"Label", {"Old Label"}, true},
      {"End", {}},
      {"Label", {"Main Install"}},
      {"Wizard Loop", {}},
      {"Display Dialog", {"Welcome", "RESULT", "", ""}},
      {"Set Variable", {"X", "1"}, true},
      {"Ignore", {}},
      {"End", {}},
      {"GoTo Label", {"main install"}},
  });
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.FIndex, -1);
  EXPECT_EQ(result.FMessage, "Script compiled successfully");
  // The disabled label is still listed, upper-cased and in script order.
  EXPECT_EQ(FLabels, (TStringList{"OLD LABEL", "MAIN INSTALL"}));
  EXPECT_TRUE(FVariables.Exists("INSTALLDIR"));
  EXPECT_TRUE(FVariables.Exists("RESULT"));
  EXPECT_EQ(FVariables.GetValue("DRAV_TIMEOUT"), "FALSE");
  EXPECT_EQ(FVariables.GetValue("GPOPATH"), "FALSE");
  EXPECT_TRUE(FVariables.Exists("SAVEDATA"));
  EXPECT_TRUE(FVariables.Exists("DRAV_DISABLEVISTARESTARTMANAGER"));
}

TEST_F(ScriptValidationTest, BlockBalanceErrorsUseTheSpecialIndex) {
  // Nesting errors name the Label's index, while count errors use BalanceErrorIndex.
  const struct {
    const char* Label;
    std::vector<TTestCommand> Commands;
    int Index;
    const char* Message;
  } cases[] = {
      {"If without End", {{"If", {"TITLE", "0", "x"}}}, BalanceErrorIndex, "Insufficient END statements"},
      {"extra End", {{"End", {}}}, BalanceErrorIndex, "Too many END statements"},
      {"disabled End does not count",
       {{"If", {"TITLE", "0", "x"}}, {"End", {}, true}},
       BalanceErrorIndex,
       "Insufficient END statements"},
      {"Label inside If",
       {{"If", {"TITLE", "0", "x"}}, {"Label", {"Inner"}}, {"End", {}}},
       1,
       "LABEL statements cannot be nested inside loops/conditionals"},
      {"Label inside Wizard Loop",
       {{"Wizard Loop", {}}, {"Label", {"Inner"}}, {"End", {}}},
       1,
       "LABEL statements cannot be nested inside loops/conditionals"},
  };
  for (const auto& c : cases) {
    const TValidationResult result = Validate(c.Commands);
    EXPECT_EQ(result.FIndex, c.Index) << c.Label;
    EXPECT_EQ(result.FMessage, c.Message) << c.Label;
  }
  // The special index is 0x7FFFFFFC, far beyond any command index in these scripts.
  EXPECT_EQ(BalanceErrorIndex, 0x7FFFFFFC);
}

TEST_F(ScriptValidationTest, EachCommandCheckHasItsMessage) {
  // The message is two sentences joined by "\r".
  const std::string installFiles =
      "A target folder must be specified for files that are being installed.\r"
      "The value $TARGETDIR$ represents the destination folder chosen by the user.";
  const struct {
    TTestCommand Command;
    const char* Message;
  } cases[] = {
      {{"Web Media Block", {"bad/name", "http://x"}}, "Web Media Block name must be a legal file name"},
      {{"Web Media Block", {"a:b", "http://x"}}, "Web Media Block name must be a legal file name"},
      {{"Web Media Block", {"block", ""}}, "Web Media Block must have at least one download URL"},
      {{"Is MSI Setup Installed", {"{GUID}", ""}}, "Variable required"},
      {{"Find All Files", {"/opt", "*.txt", "TRUE", ""}}, "Variable required"},
      {{"Check Disk Space", {""}}, "Variable required"},
      {{"If", {"", "0", "x"}}, "Variable required"},
      {{"Else If", {"", "0", "x"}}, "Variable required"},
      {{"Delete Files", {"/opt/a", "*.tmp", "FALSE", "0"}}, "At least one delete mode must be selected"},
      {{"Install Files", {"files", "MAIN", ""}}, installFiles.c_str()},
      {{"Convert Path", {"NOSUCH", "TRUE"}}, "Variable not defined: NOSUCH"},
      {{"Convert Case", {"$NOSUCH$", "TRUE"}}, "Variable not defined: $NOSUCH$"},
      {{"Extract Path", {"NOSUCH", "0"}}, "Variable not defined: NOSUCH"},
      {{"Replace String", {"NOSUCH", "a", "b"}}, "Variable not defined: NOSUCH"},
      {{"Evaluate Expression", {"1 +", "R"}},
       "Syntax error in expression. Please review the help topic \"Evaluate Expression\" for the correct syntax."},
      {{"GoTo Label", {"Nowhere"}}, "LABEL undefined: Nowhere"},
      {{"If", {"NOSUCH", "0", "text"}}, "Variable not defined: NOSUCH"},
      {{"If", {"TITLE", "0", "$NOSUCH$"}}, "Variable not defined: $NOSUCH$"},
      {{"If", {"LEFT", "0", "$RIGHT$"}}, "Variable not defined: $RIGHT$"},
      {{"Display Dialog", {"", "R"}}, "Dialog name not specified"},
      {{"Display Dialog", {"Welcome", "", "", "$NOSUCH$"}}, "Variable not defined: $NOSUCH$"},
  };
  // Rejects only "1 +", so the Evaluate Expression case is the only one that fails the expression
  // check.
  const TExpressionCheck check = [](const std::string& expression) { return expression != "1 +"; };
  for (const auto& c : cases) {
    // A leading command so the offending one is at index 1; an "If" gets its "End".
    std::vector<TTestCommand> commands{{"Comment", {}}, c.Command};
    // Without the End, BlockBalance would fail first and report BalanceErrorIndex.
    if (c.Command.Name == "If") commands.push_back({"End", {}});
    const TValidationResult result = Validate(commands, check);
    EXPECT_EQ(result.FIndex, 1) << c.Command.Name << " " << c.Message;
    EXPECT_EQ(result.FMessage, c.Message) << c.Command.Name;
  }
}

TEST_F(ScriptValidationTest, ChecksThatPassLeaveTheirVariablesDefined) {
  // Each command defines variables through its result parameters, and later commands use them: SUM
  // in the If, EVAL in the Display Dialog, KEEP after its persistent Set Variable. With "5" as its
  // second parameter, the If accepts "$UNDEFINED$", which fails with "0" in the per-command test
  // above.
  const TValidationResult result = Validate({
      {"Read from Text File", {"notes.txt", "LINE", "EOF"}},
      {"Parse String", {"a=b", "=", "LEFTPART", "RIGHTPART", "0"}},
      {"Mathematics", {"1", "2", "0", "SUM"}},
      {"Get IIS Property", {"", "", "", "", "", "IISVALUE"}},
      {"Run Program As", {"", "", "", "", "", "", "", "RUNRESULT"}},
      {"Run Program", {"/bin/true", "", "", "", ""}},
      {"Evaluate Expression", {"1 + 1", "EVAL"}},
      {"Set Variable", {"keep$DRAV$DRAV$TRUE", "1"}},
      {"Convert Case", {"$KEEP$", "TRUE"}},
      {"If", {"$SUM$", "5", "$UNDEFINED$"}},
      {"End", {}},
      {"Delete Files", {"/x", "*", "false", "-1"}},
      {"Display Dialog", {"Welcome", "", "", "EVAL"}},
      {"Web Media Block", {"", ""}},
  });
  EXPECT_TRUE(result.Ok()) << result.FIndex << ": " << result.FMessage;
  for (const char* name : {"LINE", "EOF", "LEFTPART", "RIGHTPART", "SUM", "IISVALUE", "RUNRESULT", "EVAL", "KEEP"})
    EXPECT_TRUE(FVariables.Exists(name)) << name;
  // Empty parameters in result positions leave no variable with an empty name.
  EXPECT_FALSE(FVariables.Exists(""));
}

TEST_F(ScriptValidationTest, PersistentVariablesAreKnownBeforeTheirCommand) {
  // Pass 3 defines a persistent variable before the per-command pass, so a use before the "Set
  // Variable" validates; a non-persistent one does not.
  EXPECT_TRUE(Validate({{"Convert Case", {"LATER", "TRUE"}}, {"Set Variable", {"later$DRAV$DRAV$TRUE", "x"}}}).Ok());
  const TValidationResult result =
      Validate({{"Convert Case", {"LATER", "TRUE"}}, {"Set Variable", {"later$DRAV$DRAV$FALSE", "x"}}});
  // Failing at 0 shows that a non-persistent name is defined only when its Set Variable is
  // reached.
  EXPECT_EQ(result.FIndex, 0);
  EXPECT_EQ(result.FMessage, "Variable not defined: LATER");
}

TEST_F(ScriptValidationTest, LabelsMustBeUnique) {
  // The duplicate is found ignoring case, and the message quotes the second spelling.
  const TValidationResult result = Validate({{"Label", {"Main Install"}}, {"Label", {"MAIN INSTALL"}}});
  EXPECT_EQ(result.FIndex, 1);
  EXPECT_EQ(result.FMessage, "LABEL re-defined: MAIN INSTALL");
}

TEST_F(ScriptValidationTest, WizardLoopsHoldOnlyDialogs) {
  const TValidationResult result = Validate({
      {"Wizard Loop", {}},
      {"Display Dialog", {"Welcome", "", "", ""}},
      {"Comment", {}},
      {"Set Variable", {"A", "1"}, true},
      {"Set Variable", {"B", "2"}},
      {"End", {}},
  });
  // Index 2 passes the rule, index 3 is disabled and skipped, and the enabled Set Variable at 4
  // fails.
  EXPECT_EQ(result.FIndex, 4);
  EXPECT_EQ(result.FMessage, "Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP");
  // The per-command checks come first: an error there is reported even when a loop is wrong too.
  const TValidationResult first =
      Validate({{"Wizard Loop", {}}, {"Set Variable", {"B", "2"}}, {"End", {}}, {"GoTo Label", {"None"}}});
  EXPECT_EQ(first.FIndex, 3);
  EXPECT_EQ(first.FMessage, "LABEL undefined: None");
}

TEST_F(ScriptValidationTest, ShortParameterGroupsReadAsEmpty) {
  // The last group of the block has fewer lines than the checks read.
  const TValidationResult result = Validate({{"Display Dialog", {"Welcome"}}});
  EXPECT_TRUE(result.Ok()) << result.FMessage;
}

TEST(LegalFileNameTest, RejectsWhatNoPlatformAccepts) {
  // The empty name counts as legal.
  for (const char* name : {"", "block", "Web Media 1", "a.b-c_d"}) EXPECT_TRUE(IsLegalFileName(name)) << name;
  for (const char* name : {".", "..", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a\tb"})
    EXPECT_FALSE(IsLegalFileName(name)) << name;
  // 256 bytes exceeds the 255-byte limit.
  EXPECT_FALSE(IsLegalFileName(std::string(256, 'x')));
}

}  // namespace
}  // namespace setup
