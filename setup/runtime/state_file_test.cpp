/*
 * Tests the state file through a fixture whose target binds the fixture's own variables, component
 * lists, persistent names and platform, with "/media/data/" as the data folder to write. Saves go
 * through a fault-injecting wrapper of the test environment so that a full disk can be simulated;
 * loads read the test environment directly. The cases cover the exact bytes of a full save, a
 * round trip and lone line breaks. They also cover merge and old-data loads, the byte-for-byte
 * update, a missing file, a full disk and the component-size sums.
 */
#include "setup/runtime/state_file.h"

#include <gtest/gtest.h>

#include "setup/runtime/variable_manager.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

using testing::FileExists;
using testing::ReadBytes;
using testing::WriteBytes;

class StateFileTest : public ::testing::Test {
protected:
  void SetUp() override { FPath = FEnvironment.Path("product.dat"); }

  // A fresh target is built for each call because TStateFileTarget only holds references; its
  // DataFolder is "/media/data/" every time.
  bool Save(bool omitDataFolder, bool full) {
    TStateFileTarget target = Target();
    return SaveStateFile(FFaults, FPath, omitDataFolder, full, target).Ok();
  }

  TStateFileTarget Target() {
    return TStateFileTarget{FVariables, FComponents, FPersistent, FPlatform, FRecordedData, "/media/data/"};
  }

  // Fills the run state that a full save writes.
  void FillState() {
    // Two components besides the predefined one; the backslash in DOCS\\SAMPLES must pass through
    // save and load unchanged.
    FComponents.Names = {kPredefinedComponent, "DOCS", "DOCS\\SAMPLES"};
    FComponents.States = {"TRUE", "FALSE", "TRUE"};
    FComponents.Deleted = {"OLD"};
    FComponents.Hidden = {};
    FComponents.Fixed = {"DOCS"};
    FComponents.Table = {kPredefinedComponent, "0", "DOCS", "1000", "DOCS\\SAMPLES", "2500"};
    FVariables.SetValue("TARGETDIR", "/opt/Scrivet/");
    FVariables.SetValue("ALLUSERS", "TRUE");
    FVariables.SetValue("STARTMENU", "Scrivet");
    FVariables.SetValue("OVERRIDECACHE", "");
    // A CR LF value, which a full save must write on a single line as tokens.
    FVariables.SetValue("NOTE", "line one\r\nline two");
    FVariables.SetValue("SERIAL", "1234");
    // OVERRIDECACHE is not listed, because it is always written as its own pair after DRAV64WOW.
    FPersistent = {"NOTE", "SERIAL"};
    FPlatform = "x64";
  }

  testing::TTestEnvironment FEnvironment;
  testing::TFaultInjectionEnvironment FFaults{FEnvironment};
  std::string FPath;
  TVariableManager FVariables{false};
  TComponentLists FComponents;
  TStringList FPersistent;
  // Starts as "Win32" so that a saved or loaded "x64" shows the change.
  std::string FPlatform = "Win32";
  std::string FRecordedData;
};

TEST_F(StateFileTest, FullSaveWritesEveryItem) {
  FillState();
  TStateFileTarget target = Target();
  ASSERT_TRUE(SaveStateFile(FFaults, FPath, false, true, target).Ok());
  // The expected bytes show the layout: six lists each ending in "$" (Hidden is empty, so a bare
  // "$"), the four folder lines, the persistent pairs, then DRAV64WOW and OVERRIDECACHE with its
  // empty value.
  EXPECT_EQ(ReadBytes(FPath),
            "DRAV-PREDEF-COMPONENT\r\nDOCS\r\nDOCS\\SAMPLES\r\n$\r\n"
            "TRUE\r\nFALSE\r\nTRUE\r\n$\r\n"
            "OLD\r\n$\r\n"
            "$\r\n"
            "DOCS\r\n$\r\n"
            "DRAV-PREDEF-COMPONENT\r\n0\r\nDOCS\r\n1000\r\nDOCS\\SAMPLES\r\n2500\r\n$\r\n"
            "/opt/Scrivet/\r\nTRUE\r\nScrivet\r\n/media/data/\r\n"
            "NOTE\r\nline one$NEWLINE$line two\r\nSERIAL\r\n1234\r\n"
            "DRAV64WOW\r\nx64\r\nOVERRIDECACHE\r\n\r\n");
  // The companion file used for the replace must be gone after a successful save.
  EXPECT_FALSE(FileExists(FPath + ".dat"));

  ASSERT_TRUE(SaveStateFile(FFaults, FPath, true, true, target).Ok());
  EXPECT_NE(ReadBytes(FPath).find("\r\nScrivet\r\n\r\nNOTE\r\n"), std::string::npos) << "line 10 omitted";
}

TEST_F(StateFileTest, SavedStateLoadsBack) {
  FillState();
  {
    TStateFileTarget target = Target();
    ASSERT_TRUE(SaveStateFile(FFaults, FPath, false, true, target).Ok());
  }
  TVariableManager variables(false);
  TComponentLists components;
  TStringList persistent;
  std::string platform = "Win32";
  std::string recorded;
  // A second, empty target, so that the load cannot see the saved values through the fixture's own
  // fields.
  TStateFileTarget target{variables, components, persistent, platform, recorded, ""};
  LoadStateFile(FEnvironment, FPath, false, false, target);
  EXPECT_EQ(components.Names, FComponents.Names);
  EXPECT_EQ(components.States, FComponents.States);
  EXPECT_EQ(components.Deleted, FComponents.Deleted);
  EXPECT_EQ(components.Fixed, FComponents.Fixed);
  EXPECT_EQ(components.Table, FComponents.Table);
  EXPECT_EQ(variables.GetValue("TARGETDIR"), "/opt/Scrivet/");
  EXPECT_EQ(variables.GetValue("ALLUSERS"), "TRUE");
  EXPECT_EQ(variables.GetValue("STARTMENU"), "Scrivet");
  // The tokens stay in the loaded value; loading does not turn them back into breaks.
  EXPECT_EQ(variables.GetValue("NOTE"), "line one$NEWLINE$line two");
  EXPECT_EQ(variables.GetValue("SERIAL"), "1234");
  // OVERRIDECACHE is defined even though its saved value was empty.
  EXPECT_TRUE(variables.Exists("OVERRIDECACHE"));
  EXPECT_EQ(persistent, (TStringList{"NOTE", "SERIAL"})) << "OVERRIDECACHE does not become persistent";
  EXPECT_EQ(platform, "x64");
  EXPECT_EQ(recorded, "/media/data/");
}

TEST_F(StateFileTest, LoneLineBreaksCannotShiftThePairs) {
  FillState();
  FVariables.SetValue("NOTE", "unix\nbreak\rold mac");
  TStateFileTarget target = Target();
  ASSERT_TRUE(SaveStateFile(FFaults, FPath, false, true, target).Ok());
  TVariableManager variables(false);
  TComponentLists components;
  TStringList persistent;
  std::string platform, recorded;
  TStateFileTarget back{variables, components, persistent, platform, recorded, ""};
  LoadStateFile(FEnvironment, FPath, false, false, back);
  // LF and lone CR became tokens, so SERIAL and the platform are still read from the lines where
  // they belong.
  EXPECT_EQ(variables.GetValue("NOTE"), "unix$NEWLINE$break$NEWLINE$old mac");
  EXPECT_EQ(variables.GetValue("SERIAL"), "1234");
  EXPECT_EQ(platform, "x64");
}

TEST_F(StateFileTest, MergeTakesOnlyTheSelectionOfKnownComponents) {
  FillState();
  {
    TStateFileTarget target = Target();
    ASSERT_TRUE(SaveStateFile(FFaults, FPath, false, true, target).Ok());
  }
  // Current components: "docs" matches the saved DOCS ignoring case, and TOOLS was never saved.
  FComponents.Names = {kPredefinedComponent, "docs", "TOOLS"};
  FComponents.States = {"TRUE", "TRUE", "TRUE"};
  FComponents.Deleted.clear();
  FComponents.Table = {"TOOLS", "7"};
  FRecordedData = "kept";
  TStateFileTarget target = Target();
  LoadStateFile(FEnvironment, FPath, true, false, target);
  EXPECT_EQ(FComponents.Names, (TStringList{kPredefinedComponent, "docs", "TOOLS"}));
  // docs takes the saved FALSE, and TOOLS keeps its TRUE. The saved DOCS\\SAMPLES has no current
  // component and is dropped.
  EXPECT_EQ(FComponents.States, (TStringList{"TRUE", "FALSE", "TRUE"}));
  // Deleted is replaced from the file even while merging.
  EXPECT_EQ(FComponents.Deleted, TStringList{"OLD"});
  // A merge keeps the current table and the recorded data folder.
  EXPECT_EQ(FComponents.Table, (TStringList{"TOOLS", "7"}));
  EXPECT_EQ(FRecordedData, "kept");

  // Old-data mode replaces the lists but keeps the table.
  FComponents.Table = {"NEW", "1"};
  LoadStateFile(FEnvironment, FPath, false, true, target);
  EXPECT_EQ(FComponents.Names.size(), 3u);
  EXPECT_EQ(FComponents.Table, (TStringList{"NEW", "1"}));
  EXPECT_EQ(FRecordedData, "/media/data/");
}

TEST_F(StateFileTest, UpdateKeepsTheComponentSectionsAndFolderLinesByteForByte) {
  // An old file with bare LF breaks and trailing blanks: those bytes must survive untouched.
  const std::string kept =
      "A\n$\nTRUE \n$\n$\n$\n$\nA\n5\n$\n/old/target/\nFALSE\nMenu \n/old/data/\n";
  // The old variable pairs after the kept head are discarded; only the current persistent names
  // are written.
  WriteBytes(FPath, kept + "OLDVAR\nold\nDRAV64WOW\nWin32\nOVERRIDECACHE\n\n");
  FillState();
  FPersistent = {"SERIAL"};
  TStateFileTarget target = Target();
  ASSERT_TRUE(SaveStateFile(FFaults, FPath, false, false, target).Ok());
  // The head keeps its bare LF and trailing blanks while the new part uses CR LF. OLDVAR is gone
  // because it is no longer persistent.
  EXPECT_EQ(ReadBytes(FPath), kept + "SERIAL\r\n1234\r\nDRAV64WOW\r\nx64\r\nOVERRIDECACHE\r\n\r\n");
  EXPECT_FALSE(FileExists(FPath + ".dat"));
}

TEST_F(StateFileTest, UpdateWithoutAFileWritesNothing) {
  FillState();
  TStateFileTarget target = Target();
  // The call reports success, yet neither the file nor a companion appears.
  EXPECT_TRUE(SaveStateFile(FFaults, FPath, false, false, target).Ok());
  EXPECT_FALSE(FileExists(FPath));
  EXPECT_FALSE(FileExists(FPath + ".dat"));
}

// A full disk: neither write mode leaves a cut-off state file, and the failure is reported.
TEST_F(StateFileTest, AFullDiskKeepsTheOldFileWhole) {
  FillState();
  // A first save must succeed so that there is an old file to protect.
  ASSERT_TRUE(Save(false, true));
  const std::string saved = ReadBytes(FPath);
  // A changed SERIAL would show if a failed write had reached the file.
  FVariables.SetValue("SERIAL", "5678");
  FFaults.DiskFull = true;
  // A full write and an update must fail the same way, since both write through the companion
  // file.
  for (bool full : {true, false}) {
    TStateFileTarget target = Target();
    TStatus status = SaveStateFile(FFaults, FPath, false, full, target);
    EXPECT_EQ(status.Code(), TStatusCode::NoSpace) << full;
    EXPECT_EQ(status.Message(), "Cannot write " + FPath + ".dat: No space left on device") << full;
    // The old bytes stay, and no companion file is left behind.
    EXPECT_EQ(ReadBytes(FPath), saved) << full;
    EXPECT_FALSE(FileExists(FPath + ".dat")) << full;
  }
}

TEST_F(StateFileTest, MissingFileLoadsNothing) {
  TStateFileTarget target = Target();
  // A missing path leaves the target as it was built: TARGETDIR is not defined and there are no
  // component names.
  LoadStateFile(FEnvironment, FEnvironment.Path("none.dat"), false, false, target);
  EXPECT_FALSE(FVariables.Exists("TARGETDIR"));
  EXPECT_TRUE(FComponents.Names.empty());
}

TEST(ComponentListsTest, SelectedSizeCountsSelectedComponentsThatAreNotDeleted) {
  TComponentLists lists;
  // D's size "x" is not a number and counts 0, and B finds "b" because names are compared ignoring
  // case.
  lists.Table = {"A", "1000", "b", "2500", "C", "40", "D", "x"};
  lists.Names = {"A", "B", "C", "D"};
  lists.States = {"TRUE", "true", "TRUE", "TRUE"};
  lists.Deleted = {"c"};
  // 1000 for A plus 2500 for B; C is deleted through "c" and D counts 0.
  EXPECT_EQ(lists.SelectedSize(), 3500);
  lists.ResetToPredefined();
  EXPECT_EQ(lists.Names, TStringList{kPredefinedComponent});
  EXPECT_EQ(lists.States, TStringList{"TRUE"});
  EXPECT_TRUE(lists.Deleted.empty());
  // The table is kept: four pairs, eight entries.
  EXPECT_EQ(lists.Table.size(), 8u);
}

}  // namespace
}  // namespace setup
