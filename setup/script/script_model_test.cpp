/*
 * Checks TSetupScript and the free functions beside it against one small script built from
 * parallel sections. It covers parameter lookup by identity or by index, command records, label
 * and header lookup, compiler-variable expansion, source references and localization. Most tests
 * construct the script from SampleLists, so their expectations rely on its exact contents, such as
 * where each group starts in the block.
 */
#include "setup/script/script_model.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

// A script of four commands; "Label" commands at 1 and 3, a command without parameters at 2.
TScriptLists SampleLists() {
  TScriptLists lists;
  lists.FCommandNames = {"Set Variable", "Label", "Terminate Install", "Label"};
  lists.FCommandIds = {"{A}", "{B}", "{C}", "{D}"};
  // Each command with parameters has a group made of its identity line followed by its parameters.
  // Here {B} starts at 0, {A} at 2 and {D} at 6, and {C} has no group at all.
  lists.FParameterBlock = {"{B}", "Main Install", "{A}", "TARGETDIR", "/opt/app", "FALSE", "{D}", "7"};
  // The flag "C" marks command 2 as disabled.
  lists.FFlags = {"", "", "C", ""};
  lists.FMediaFolders = {"OFFLINE\\", "", "", ""};
  // Headers come as header-then-index pairs. Command 3 has header "1", command 0 has "C886D00",
  // and commands 1 and 2 have none.
  lists.FCommandHeaders = {"1", "3", "C886D00", "0"};
  // Name/value pairs. LOCMODE "ALL" and TITLE "Demo" decide the result of the script-level
  // localization at the end of the file.
  lists.FCompilerVariables = {"TITLE", "Demo", "LOCMODE", "ALL"};
  // Each entry is a path, "*", then a line number. The entry for command 2 is empty.
  lists.FLineMap = {"X:\\Proj\\App.src*41", "X:\\Proj\\App.src*42", "", "/home/u/proj/setup.script*7"};
  lists.FPluginCommands = {"My Plugin"};
  return lists;
}

TEST(GetParameterTest, FollowsTheBlockLineByLine) {
  const TSetupScript script(SampleLists());
  // Position 0 is the identity line itself, so the first parameter is at position 1.
  EXPECT_EQ(script.GetParameter("{A}", 0), "{A}");
  EXPECT_EQ(script.GetParameter("{A}", 1), "TARGETDIR");
  EXPECT_EQ(script.GetParameter("{A}", 3), "FALSE");
  // Past the group the next lines of the block are read, as the block has no group ends.
  EXPECT_EQ(script.GetParameter("{A}", 4), "{D}");
  // A command without a group reads empty for every position, 0 included.
  EXPECT_EQ(script.GetParameter("{C}", 0), "");
  EXPECT_EQ(script.GetParameter("{C}", 9), "");
  EXPECT_EQ(script.GetParameter(0, 2), "/opt/app");
  try {
    script.GetParameter("{D}", 2);
    FAIL() << "read past the block";
  } catch (const ESetupError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (8)");
  }
}

TEST(ScriptModelTest, BuildsCommandRecordsFromTheParallelSections) {
  const TSetupScript script(SampleLists());
  ASSERT_EQ(script.CommandCount(), 4);
  const TScriptCommand& first = script.Command(0);
  EXPECT_EQ(first.FIndex, 0);
  EXPECT_EQ(first.FName, "Set Variable");
  EXPECT_EQ(first.FIdentity, "{A}");
  EXPECT_EQ(first.FId, TCommandId::SetVariable);
  const auto group = script.Parameters(0);
  EXPECT_EQ(TStringList(group.begin(), group.end()), (TStringList{"TARGETDIR", "/opt/app", "FALSE"}));
  EXPECT_EQ(first.FMediaFolder, "OFFLINE\\");
  EXPECT_EQ(first.FHeader, "C886D00");
  EXPECT_EQ(first.FSource.FFile, "App");
  EXPECT_EQ(first.FSource.FLine, 42);
  EXPECT_FALSE(first.FDisabled);
  const auto label = script.Parameters(1);
  EXPECT_EQ(TStringList(label.begin(), label.end()), TStringList{"Main Install"});
  EXPECT_EQ(script.Command(1).FId, TCommandId::Label);
  EXPECT_TRUE(script.Command(2).FDisabled);
  EXPECT_TRUE(script.Parameters(2).empty());
  // Taken from the pair ("1", "3"), where "1" is the header text and "3" the command index.
  EXPECT_EQ(script.Command(3).FHeader, "1");
  EXPECT_TRUE(script.IsPluginCommand("My Plugin"));
  // Plugin names are compared case-sensitively.
  EXPECT_FALSE(script.IsPluginCommand("my plugin"));
  EXPECT_THROW(script.Command(4), ESetupError);

  TScriptLists uneven = SampleLists();
  // One line-map entry is removed, so that section holds 3 lines for 4 commands and the
  // constructor throws.
  uneven.FLineMap.pop_back();
  try {
    TSetupScript broken(uneven);
    FAIL() << "uneven sections accepted";
  } catch (const ESetupError& error) {
    EXPECT_STREQ(error.what(), "The setup script is damaged: section 20 has 3 lines for 4 commands");
  }
}

TEST(ScriptModelTest, ResolvesLabelsIgnoringCase) {
  TSetupScript script(SampleLists());
  script.BuildLabelTable();
  // The table pairs each upper-cased label name with its command index: "Main Install" at 1 and
  // "7" at 3.
  EXPECT_EQ(script.LabelTable(), (TStringList{"MAIN INSTALL", "1", "7", "3"}));
  EXPECT_EQ(script.ResolveLabel("main install"), 1);
  // A label named like an index is found by its name, not by the index entry "7".
  EXPECT_EQ(script.ResolveLabel("7"), 3);
  try {
    script.ResolveLabel("Nowhere");
    FAIL() << "undefined label resolved";
  } catch (const ESetupError& error) {
    EXPECT_STREQ(error.what(), "LABEL undefined: Nowhere");
  }
}

TEST(ScriptModelTest, CommandHeadersAreFoundByIndexOnly) {
  const TSetupScript script(SampleLists());
  EXPECT_EQ(script.CommandHeader(0), "C886D00");
  // The header text "1" of command 3 is not mistaken for the index 1.
  EXPECT_EQ(script.CommandHeader(1), "");
  EXPECT_EQ(script.CommandHeader(3), "1");
  try {
    script.RequireCommandHeader(2);
    FAIL() << "missing header not reported";
  } catch (const ESetupError& error) {
    EXPECT_STREQ(error.what(), "Unable to obtain command headers. Please rebuild your project.");
  }
}

TEST(CompilerVariablesTest, ReplacesNamesIgnoringCaseAndRepeats) {
  const struct {
    TStringList Table;
    const char* Text;
    const char* Expected;
  } cases[] = {
      {{"TITLE", "Demo"}, "#TITLE# Setup", "Demo Setup"},
      {{"TITLE", "Demo"}, "#title# and #Title#", "Demo and Demo"},
      {{"TITLE", "Demo"}, "no hash here", "no hash here"},
      {{"TITLE", "Demo"}, "#UNKNOWN#", "#UNKNOWN#"},
      {{"A", "#B#!", "B", "b"}, "#A#", "b!"},
      {{"B", "b", "A", "#B#!"}, "#A#", "b!"},
      {{"X", "1", "X", "2"}, "#X#", "1"},
      {{"SELF", "(#SELF#)"}, "#SELF#", nullptr},
  };
  for (const auto& c : cases) {
    // Names match ignoring case. A value that holds another #NAME# is expanded again, whichever
    // order the table lists them in. A repeated name takes its first value. A self-reference ends
    // with the name still in the text instead of looping.
    const std::string result = ExpandCompilerVariables(c.Table, c.Text);
    if (c.Expected != nullptr)
      EXPECT_EQ(result, c.Expected) << c.Text;
    else
      EXPECT_NE(result.find("#SELF#"), std::string::npos);  // stops instead of hanging
  }
}

TEST(SourceReferenceTest, ReducesThePathToTheFileName) {
  const struct {
    const char* Entry;
    const char* File;
    int Line;
  } cases[] = {
      {"X:\\Proj\\App.src*41", "App", 42},
      {"/home/u/proj/setup.script*0", "setup", 1},
      {"name.with.dots.txt*3", "name.with.dots", 4},
      {"noext*9", "noext", 10},
      {"App.src*x", "App", 1},
      {"App.src", "", 1},
      {"", "", 1},
  };
  for (const auto& c : cases) {
    // The directory and the last extension are dropped, so "name.with.dots.txt" keeps two of its
    // dots. The number after "*" is raised by one, a non-numeric line reads as 1, and an entry
    // without "*" yields an empty file name.
    const TSourceReference reference = SourceReference(c.Entry);
    EXPECT_EQ(reference.FFile, c.File) << c.Entry;
    EXPECT_EQ(reference.FLine, c.Line) << c.Entry;
  }
}

TEST(LocalizeParameterTest, HonoursTheThreeModes) {
  TTranslationTables tables;
  tables.FMap = {"{A}", "{A}", "XLATEKEY$GREETING$XLATEKEY"};
  tables.FOriginal = {"Welcome", "Next", "Hello"};
  tables.FTranslated = {"Willkommen bei #TITLE#", "Weiter", "Hallo"};
  const std::string key = LocalizationKey("GREETING");
  EXPECT_EQ(key, "XLATEKEY$GREETING$XLATEKEY");

  const struct {
    const char* Mode;  // null: no LOCMODE variable
    const char* Text;
    const char* Key;
    int K;
    const char* Expected;
  } cases[] = {
      {nullptr, "Welcome", "{A}", 1, "Willkommen bei Demo"},
      {nullptr, "Welcome!", "{A}", 1, "Welcome!"},  // edited after translation: kept
      {"NewOnly", "Next", "{a}", 2, "Weiter"},
      {"NEWONLY", "Next (edited)", "{A}", 2, "Next (edited)"},
      {"ALL", "Welcome!", "{A}", 1, "Willkommen bei Demo"},
      {"VARSONLY", "Welcome", "{A}", 1, "Welcome"},
      {"varsonly", "Hello", "XLATEKEY$GREETING$XLATEKEY", 1, "Hallo"},
      {"ALL", "Other", "{Z}", 1, "Other"},
      {"ALL", "Far", "{A}", 5, "Far"},
  };
  // K picks the K-th map entry with the key, ignoring case: for "{A}", K=1 is "Welcome", K=2 is
  // "Next", and K=5 has no entry, so the text stays. Without LOCMODE, or with NEWONLY, text is
  // translated only while it still equals the original. ALL translates edited text too. VARSONLY
  // translates only keys built by LocalizationKey. Compiler variables are expanded in the
  // translation.
  for (const auto& c : cases) {
    TStringList variables = {"TITLE", "Demo"};
    if (c.Mode != nullptr) {
      variables.push_back("LOCMODE");
      variables.push_back(c.Mode);
    }
    EXPECT_EQ(LocalizeParameter(tables, variables, c.Text, c.Key, c.K), c.Expected)
        << (c.Mode ? c.Mode : "(none)") << " " << c.Text;
  }

  TSetupScript script(SampleLists());
  script.SetTranslations(tables);
  // The script's own variables set LOCMODE to ALL, so the edited text is still translated, and
  // TITLE expands to Demo.
  EXPECT_EQ(script.LocalizeParameter("Welcome!", "{A}", 1), "Willkommen bei Demo");
}

}  // namespace
}  // namespace setup
