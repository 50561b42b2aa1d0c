/*
 * Tests the command catalogue and the two path helpers of the call layer. The first test walks
 * CommandCatalogue() once and checks each row against DispatchOrder. The other tests check exact
 * name lookup through FindCommand and traced inputs of ReduceDoubledBackslashes and UpperText. A
 * new catalogue row needs its name in DispatchOrder at the matching place.
 */
#include "setup/interpreter/command_call.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace setup {
namespace {

// The order in which built-in names are tried; every catalogue row must keep its place in it.
const std::vector<std::string> DispatchOrder = {
    "Web Media Block", "GoTo Label", "Create Share", "Set Access Control", "Delete Share",
    "Check Process", "Check Service", "Delete Registry", "Is MSI Setup Installed", "Write Registry",
    "Create File Type", "Advertised File Type", "Terminate Program", "Create Folder",
    "Create Shortcut", "Advertised Shortcut", "Copy/Move Local Files", "Delete Files",
    "Edit INI File", "Set Environment", "Delete Scheduled Task", "Schedule Task", "Install Files",
    "Install Assembly", "Control Service", "Create ODBC DSN", "Install ODBC Driver",
    "Install Service", "Generate Native Images", "Run .NET Installer Class", "Register Assembly",
    "Set 64 Bit Mode", "Transform Instance", "Save Feature Selections", "Load Feature Selections",
    "Apply Changes", "Apply Patch", "Comment", "Ignore", "Get Environment", "Get IIS Site List",
    "Get IIS Site Index", "Get File Version", "Get IIS Property", "Set IIS Property",
    "Get Temporary File", "Set Variable", "Localization Variable", "Does File/Folder Exist",
    "Run Program As", "Extract 7Zip Archive", "Run Light Mode Setup", "Run Program", "Convert Path",
    "Convert Case", "Replace String", "Check Disk Space", "Delete Files Recursive", "Find All Files",
    "Extract Path", "Get INI File Settings", "Create IIS Site", "Create Virtual Folder",
    "Delete IIS Site", "Delete Virtual Folder", "Control IIS Site", "Read Registry",
    "Check Registry", "Get OS or SP Level", "Get System Settings", "Check File Version",
    "Parse String", "Read from Text File", "Write to Text File", "Mathematics",
    "Get Folder Location", "Get Component Space", "Get Component State", "IIS Anonymous User",
    "Set Component State", "Set Component Space", "Set Component Choice",
    "Set Component Visibility", "Delete Component", "Define Component", "Evaluate Expression",
    "Register Library", "System Tray", "MessageBox", "MessageBalloon", "Terminate Install",
    "Remove Assemblies", "Terminate with Exit Code", "Reboot Computer", "Reboot and Resume",
    "Display Dialog", "Hide Dialog"};

TEST(CommandCatalogue, RowsAreWellFormedAndInDispatchOrder) {
  // Positions may only grow from row to row. Since names are unique, a row placed before an
  // earlier one fails.
  std::size_t lastPosition = 0;
  std::set<std::string> names;
  for (const TCommandEntry& entry : CommandCatalogue()) {
    // Each name may appear once, and within a row each parameter index may appear once, counting
    // from 1.
    EXPECT_TRUE(names.insert(entry.Name).second) << "twice: " << entry.Name;
    EXPECT_NE(entry.Handler, nullptr) << entry.Name;
    std::set<int> indices;
    for (const TParamRule& rule : entry.Parameters) {
      EXPECT_GE(rule.Index, 1) << entry.Name;
      EXPECT_TRUE(indices.insert(rule.Index).second) << entry.Name << " parameter " << rule.Index;
    }
    std::size_t position = 0;
    while (position < DispatchOrder.size() && DispatchOrder[position] != entry.Name) ++position;
    // ASSERT stops the test at an unknown name, before its end-of-list position could be compared.
    ASSERT_LT(position, DispatchOrder.size()) << "not a command name: " << entry.Name;
    EXPECT_GE(position, lastPosition) << entry.Name << " is out of order";
    lastPosition = position;
  }
}

TEST(CommandCatalogue, NamesMatchExactly) {
  EXPECT_NE(FindCommand("Set Variable"), nullptr);
  // The lookup neither folds case nor trims blanks.
  EXPECT_EQ(FindCommand("set variable"), nullptr);
  EXPECT_EQ(FindCommand("Set Variable "), nullptr);
  EXPECT_EQ(FindCommand("If"), nullptr);  // blocks belong to the interpreter core
}

TEST(CommandCatalogue, PathForms) {
  // The one doubled backslash collapses, so C:\Dir\\Sub becomes C:\Dir\Sub.
  EXPECT_EQ(ReduceDoubledBackslashes("C:\\Dir\\\\Sub"), "C:\\Dir\\Sub");
  // The leading pair is restored after collapsing, so a network prefix survives. Four leading
  // backslashes collapse to two and are kept.
  EXPECT_EQ(ReduceDoubledBackslashes("\\\\server\\share"), "\\\\server\\share");
  EXPECT_EQ(ReduceDoubledBackslashes("\\\\\\\\server"), "\\\\server");
  // Only ASCII letters change, and the bytes of ä are left as they are.
  EXPECT_EQ(UpperText("Mixed-ä"), "MIXED-ä");
}

}  // namespace
}  // namespace setup
