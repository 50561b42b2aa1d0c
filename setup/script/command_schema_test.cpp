/*
 * Measures the command schema against a catalogue of every accepted name, grouped by family. Each
 * name must find exactly one row with the same name, family and a non-empty description, and row i
 * must carry identifier i. Further tests cover exact lookup, nearest-name suggestions, parameter
 * forms, roles and required messages, rule order and translatable numbering, and the flags. A
 * command added to the enum and the table must also be added here under its family, or the counts
 * disagree.
 */
#include "setup/script/command_schema.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace setup {
namespace {

// Every name the engine accepts, by family.
const std::map<TCommandFamily, std::vector<std::string>> Catalogue = {
    {TCommandFamily::Blocks,
     {"If", "Else If", "Else", "End", "Wizard Loop", "GoTo Label", "Label", "Comment", "Ignore",
      "Code Folding Region"}},
    {TCommandFamily::Variables,
     {"Set Variable", "Localization Variable", "Convert Case", "Convert Path", "Replace String",
      "Extract Path", "Parse String", "Mathematics", "Get Environment", "Get Temporary File"}},
    {TCommandFamily::Expressions, {"Evaluate Expression"}},
    {TCommandFamily::TextFiles, {"Read from Text File", "Write to Text File", "Get INI File Settings"}},
    {TCommandFamily::Messages, {"MessageBox", "MessageBalloon", "System Tray"}},
    {TCommandFamily::Ending,
     {"Terminate Install", "Terminate with Exit Code", "Reboot Computer", "Reboot and Resume"}},
    {TCommandFamily::Dialogs, {"Display Dialog", "Hide Dialog"}},
    {TCommandFamily::DeferredChanges,
     {"Write Registry", "Create File Type", "Advertised File Type", "Create Folder", "Create Shortcut",
      "Advertised Shortcut", "Copy/Move Local Files", "Delete Files", "Edit INI File", "Set Environment",
      "Install Files", "Install Assembly", "Control Service", "Create ODBC DSN", "Install ODBC Driver",
      "Install Service"}},
    {TCommandFamily::ApplyingChanges,
     {"Apply Changes", "Apply Patch", "Transform Instance", "Save Feature Selections",
      "Load Feature Selections"}},
    {TCommandFamily::Components,
     {"Define Component", "Delete Component", "Get Component State", "Get Component Space",
      "Set Component State", "Set Component Space", "Set Component Choice", "Set Component Visibility"}},
    {TCommandFamily::Programs,
     {"Run Program", "Run Program As", "Run Light Mode Setup", "Extract 7Zip Archive", "Find All Files",
      "Delete Files Recursive", "Web Media Block"}},
    {TCommandFamily::PlatformServices,
     {"Create Share",      "Delete Share",          "Set Access Control",     "Delete Registry",
      "Terminate Program", "Schedule Task",         "Delete Scheduled Task",  "Register Library",
      "Register Assembly", "Remove Assemblies",     "Generate Native Images", "Run .NET Installer Class",
      "Set 64 Bit Mode",   "IIS Anonymous User",    "Get IIS Site List",      "Get IIS Site Index",
      "Get IIS Property",  "Set IIS Property",      "Create IIS Site",        "Create Virtual Folder",
      "Delete IIS Site",   "Delete Virtual Folder", "Control IIS Site"}},
    {TCommandFamily::SystemQueries,
     {"Check Process", "Check Service", "Read Registry", "Check Registry", "Get OS or SP Level",
      "Get System Settings", "Get Folder Location", "Does File/Folder Exist", "Check Disk Space",
      "Is MSI Setup Installed", "Check File Version", "Get File Version"}},
};

TEST(CommandSchema, EveryCatalogueNameHasExactlyOneRow) {
  // Counts catalogue entries so the total can be compared with CommandCount after every name has
  // been found.
  std::size_t names = 0;
  for (const auto& [family, members] : Catalogue) {
    for (const std::string& name : members) {
      ++names;
      const TCommandSchema* row = FindCommandSchema(name);
      ASSERT_NE(row, nullptr) << name;
      EXPECT_EQ(row->Name, name);
      EXPECT_EQ(row->Family, family) << name;
      // CommandSchema(id) must return the very row that the name lookup found, not an equal copy.
      EXPECT_EQ(&CommandSchema(row->Id), row) << name;
      EXPECT_STRNE(row->Description, "") << name;
    }
  }
  // Equal counts, all catalogue names found and the uniqueness check below together mean the table
  // holds no name outside the catalogue.
  EXPECT_EQ(names, CommandCount);
  ASSERT_EQ(CommandSchemas().size(), CommandCount);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < CommandCount; ++i) {
    // The row at position i must carry identifier i, so the enum order and the row order agree.
    EXPECT_EQ(static_cast<std::size_t>(CommandSchemas()[i].Id), i) << CommandSchemas()[i].Name;
    EXPECT_TRUE(seen.insert(CommandSchemas()[i].Name).second) << CommandSchemas()[i].Name;
  }
}

TEST(CommandSchema, NamesMatchExactly) {
  EXPECT_EQ(FindCommandId("Set Variable"), TCommandId::SetVariable);
  EXPECT_EQ(FindCommandId("Run .NET Installer Class"), TCommandId::RunDotNetInstallerClass);
  // Lookup trims no blanks and ignores no letter case: a lower-case name, a stray blank, a missing
  // space and an empty text all give None and null.
  for (const char* name : {"set variable", "Set Variable ", " If", "", "My Plugin", "SetVariable"}) {
    EXPECT_EQ(FindCommandId(name), TCommandId::None) << name;
    EXPECT_EQ(FindCommandSchema(name), nullptr) << name;
  }
}

// Suggestions allow letter case and small slips (a dropped letter, two swapped letters, a missing
// trailing "s"), but unrelated words and a single letter get no suggestion.
TEST(CommandSchema, NearestNameForTypingMistakes) {
  const struct {
    const char* Written;
    const char* Nearest;
  } cases[] = {
      {"Set variable", "Set Variable"},
      {"Wrte to Text File", "Write to Text File"},
      {"Messagebox", "MessageBox"},
      {"Else if", "Else If"},
      {"Goto Label", "GoTo Label"},
      {"Install File", "Install Files"},
      {"Edn", "End"},
      {"Frobnicate", ""},
      {"My Plugin Command", ""},
      {"X", ""},
  };
  // Called without moreNames, so only the schema's own names are candidates.
  for (const auto& c : cases) EXPECT_EQ(NearestCommandName(c.Written), c.Nearest) << c.Written;
}

TEST(CommandSchema, ParameterRules) {
  using R = TParamRole;
  using F = TParamForm;
  // The message holds a "\r" line break and a literal $TARGETDIR$, and the comparison below is
  // exact.
  const std::string installFiles =
      "A target folder must be specified for files that are being installed.\r"
      "The value $TARGETDIR$ represents the destination folder chosen by the user.";
  const struct {
    const char* Command;
    int Index;
    F Form;
    R Role;
    std::string Required;
  } cases[] = {
      {"Set Variable", 1, F::Raw, R::Plain, ""},
      {"Set Variable", 2, F::Localized, R::Plain, ""},
      {"Mathematics", 3, F::RawNumber, R::Plain, ""},
      {"Mathematics", 4, F::Variable, R::Result, ""},
      {"Read from Text File", 3, F::Variable, R::Result, ""},
      {"Write to Text File", 1, F::Path, R::Plain, ""},
      {"Write to Text File", 3, F::ExpandedTruth, R::Plain, ""},
      {"MessageBox", 5, F::Variable, R::OptionalResult, ""},
      {"Convert Path", 1, F::Variable, R::ExistingVariable, ""},
      {"Display Dialog", 1, F::Raw, R::Plain, "Dialog name not specified"},
      {"Display Dialog", 4, F::Variable, R::OptionalExistingVariable, ""},
      {"Evaluate Expression", 1, F::Expression, R::Plain, ""},
      {"If", 1, F::Localized, R::Plain, "Variable required"},
      {"Is MSI Setup Installed", 2, F::Variable, R::Result, "Variable required"},
      {"Find All Files", 4, F::Variable, R::Result, "Variable required"},
      {"Check Disk Space", 1, F::Variable, R::Result, "Variable required"},
      {"Install Files", 3, F::Path, R::Plain, installFiles},
      {"Get IIS Property", 6, F::Variable, R::Result, ""},
      {"Run Program As", 8, F::Variable, R::OptionalResult, ""},
      {"Apply Changes", 2, F::Variable, R::OptionalResult, ""},
      {"Create File Type", 1, F::LocalizedTextPath, R::Plain, ""},
  };
  for (const auto& c : cases) {
    // The row is dereferenced without a check, so a misspelled command in the cases crashes the
    // test instead of failing it.
    const TParamRule* rule = FindCommandSchema(c.Command)->Rule(c.Index);
    ASSERT_NE(rule, nullptr) << c.Command << " " << c.Index;
    EXPECT_EQ(rule->Form, c.Form) << c.Command << " " << c.Index;
    EXPECT_EQ(rule->Role, c.Role) << c.Command << " " << c.Index;
    // A null Required compares as empty text, so "" in a case means the parameter may be left
    // empty.
    EXPECT_EQ(rule->Required != nullptr ? rule->Required : "", c.Required) << c.Command << " " << c.Index;
  }
  // Rule gives null past a row's last rule, and for a row that has no rules at all.
  EXPECT_EQ(FindCommandSchema("Display Dialog")->Rule(5), nullptr);
  EXPECT_EQ(FindCommandSchema("Terminate Install")->Rule(1), nullptr);
}

// Translatable parameters are numbered in parameter order, so the rules of a row must be in
// that order, each parameter once.
TEST(CommandSchema, RulesAreInParameterOrderAndTranslatableTextsNumbered) {
  for (const TCommandSchema& row : CommandSchemas()) {
    int last = 0;
    for (const TParamRule& rule : row.Parameters) {
      // Strictly increasing indexes rule out both a rule out of order and a parameter listed
      // twice.
      EXPECT_GT(rule.Index, last) << row.Name;
      last = rule.Index;
    }
  }
  // Translatable parameters count up in parameter order: for If, parameters 1 and 3 are the first
  // and second, and parameter 2 gives 0. For Install Service, parameters 6, 9 and 10 being third
  // to fifth means exactly two earlier ones are translatable.
  const struct {
    const char* Command;
    int Index;
    int Number;
  } cases[] = {
      {"If", 1, 1},
      {"If", 3, 2},
      {"If", 2, 0},
      {"MessageBox", 2, 2},
      {"Install Service", 6, 3},
      {"Install Service", 9, 4},
      {"Install Service", 10, 5},
      {"Create Virtual Folder", 13, 3},
      {"Create Shortcut", 4, 2},
      {"Set Variable", 2, 1},
      {"Set Variable", 7, 0},
  };
  // LocalizeNumber is given both translatable and plain positions, including one beyond Set
  // Variable's rules.
  for (const auto& c : cases)
    EXPECT_EQ(FindCommandSchema(c.Command)->LocalizeNumber(c.Index), c.Number) << c.Command << " " << c.Index;
}

TEST(CommandSchema, FlagsOfTheDeferredCommandsAndOfWizardPages) {
  std::set<std::string> deferred;
  std::set<std::string> needsData;
  std::set<std::string> pages;
  for (const TCommandSchema& row : CommandSchemas()) {
    // Each flag is tested on its own bit, so a row can land in several sets.
    if (row.Has(Deferred)) deferred.insert(row.Name);
    if (row.Has(NeedsData)) needsData.insert(row.Name);
    if (row.Has(WizardPage)) pages.insert(row.Name);
  }
  const auto& family = Catalogue.at(TCommandFamily::DeferredChanges);
  // Deferred must be set on exactly the DeferredChanges family, no row more or fewer.
  EXPECT_EQ(deferred, std::set<std::string>(family.begin(), family.end()));
  // Only three of the deferred commands also need installation data.
  EXPECT_EQ(needsData, (std::set<std::string>{"Install Files", "Install Assembly", "Install ODBC Driver"}));
  // These are the only rows allowed inside a Wizard Loop.
  EXPECT_EQ(pages, (std::set<std::string>{"Display Dialog", "Comment", "Ignore"}));
  // Minimum 0 not above Maximum 4 turns on the range check for a literal first parameter.
  const TParamRule* root = FindCommandSchema("Write Registry")->Rule(1);
  EXPECT_EQ(root->Minimum, 0);
  EXPECT_EQ(root->Maximum, 4);
  // The accepted values are one "|"-separated text, compared as a whole, so their order matters.
  EXPECT_STREQ(FindCommandSchema("Write Registry")->Rule(5)->Choices,
               "REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_QWORD|REG_BINARY|REG_MULTI_SZ");
}

}  // namespace
}  // namespace setup
