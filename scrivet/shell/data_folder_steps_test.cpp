/*
 * Runs TDataFolderSteps in a temporary folder tree, collecting lines and the caption through the
 * fixture's callbacks, and checks both the lines and what is left on disk; DeleteTree is checked
 * on read-only folders, links and a missing path.
 */
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"
#include "scrivet/shell/data_folder_steps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace scrivet {
namespace {

namespace fs = std::filesystem;

class DataFolderStepsTest : public ::testing::Test {
 protected:
  // Each call builds a fresh object whose callbacks write into this fixture's Lines and Caption.
  TDataFolderSteps Steps() {
    return TDataFolderSteps(
        ApplicationPath, CommonDataPath, [this](const std::string& line) { Lines.push_back(line); },
        [this](const std::string& caption) { Caption = caption; });
  }

  TTempFolder Folder;
  // Members initialize in declaration order, so Folder exists before these paths use it; each path
  // ends with '/' as the constructor requires.
  std::string ApplicationPath = Folder.Path() + "/app/";
  std::string LegacyPath = ApplicationPath + "DATA/";
  std::string CommonDataPath = Folder.Path() + "/common/Corvale PC Services/Scrivet/1.0.0/";
  std::vector<std::string> Lines;
  std::string Caption;
};

TEST_F(DataFolderStepsTest, AnExistingDataFolderIsListedAndNothingMoves) {
  fs::create_directories(CommonDataPath + "sub");
  WriteBytes(CommonDataPath + "a.txt", "a");
  fs::create_directories(LegacyPath);
  WriteBytes(LegacyPath + "old.txt", "old");
  Steps().Run();
  EXPECT_EQ(Caption, " Data Directory Contents ");
  // Sorted because entries come in the order the system lists them.
  std::sort(Lines.begin(), Lines.end());
  EXPECT_EQ(Lines, (std::vector<std::string>{CommonDataPath + "a.txt", CommonDataPath + "sub"}));
  // With a common data folder present, the legacy data is left alone.
  EXPECT_TRUE(fs::exists(LegacyPath + "old.txt"));
}

TEST_F(DataFolderStepsTest, WithoutEitherFolderOneLineAndNothingCreated) {
  Steps().Run();
  EXPECT_EQ(Caption, " Data Directory Migration ");
  EXPECT_EQ(Lines, (std::vector<std::string>{
                       "Abnormal Termination.  Legacy Data Path Does Not Exist.  " + LegacyPath}));
  EXPECT_FALSE(fs::exists(CommonDataPath));
}

TEST_F(DataFolderStepsTest, LegacyDataMovesAndTheLegacyFolderGoes) {
  fs::create_directories(LegacyPath);
  WriteBytes(LegacyPath + "one.dat", "first");
  WriteBytes(LegacyPath + "two.dat", std::string("bin\0ary", 7));
  ::chmod((LegacyPath + "two.dat").c_str(), 0444);  // read-only files go too
  // two.dat is read-only (0444), yet the migration still copies and deletes it.
  Steps().Run();
  EXPECT_EQ(Lines, (std::vector<std::string>{
                       "Confirmed.  Legacy Data Path Exists.  " + LegacyPath,
                       "Confirmed.  " + CommonDataPath + " path built successfully.",
                       "Confirmed.  Files copied successfully.",
                       "Confirmed.  Files and Directory removed successfully."}));
  EXPECT_FALSE(fs::exists(LegacyPath));
  // Only the DATA/ subfolder goes; the program folder stays.
  EXPECT_TRUE(fs::exists(ApplicationPath));
  std::ifstream copy(CommonDataPath + "two.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), std::string("bin\0ary", 7));
}

TEST_F(DataFolderStepsTest, AFileChangedBeforeTheComparisonStopsTheMove) {
  fs::create_directories(LegacyPath);
  WriteBytes(LegacyPath + "one.dat", "first");
  TDataFolderSteps steps = Steps();
  // Rewriting the source after its copy makes the comparison fail, so FilesRemoved never runs and
  // the legacy file stays.
  steps.OnEntryCopied = [](const std::string& source) { WriteBytes(source, "changed"); };
  steps.Run();
  ASSERT_EQ(Lines.size(), 3u);
  EXPECT_EQ(Lines[2], "Abnormal Termination.  File copy failed.");
  EXPECT_TRUE(fs::exists(LegacyPath + "one.dat"));
}

TEST_F(DataFolderStepsTest, ADesiredPathThatCannotBeBuiltStopsTheMove) {
  fs::create_directories(LegacyPath);
  // A file named common blocks create_directories, so IsFolder is false and the chain stops at the
  // second step.
  WriteBytes(Folder.Path() + "/common", "a file where a folder should be");
  Steps().Run();
  EXPECT_EQ(Lines, (std::vector<std::string>{
                       "Confirmed.  Legacy Data Path Exists.  " + LegacyPath,
                       "Abnormal Termination.  " + CommonDataPath + " path build failed."}));
}

TEST_F(DataFolderStepsTest, ASubFolderInTheLegacyFolderEndsTheMoveWithAnError) {
  fs::create_directories(LegacyPath + "nested");
  TDataFolderSteps steps = Steps();
  // The nested folder cannot be copied and, compared as a file, makes ReadWhole throw EISDIR after
  // the first two lines.
  EXPECT_THROW(steps.Run(), EInOutError);
  // The lines added before the error stay.
  EXPECT_EQ(Lines.size(), 2u);
  EXPECT_TRUE(fs::exists(LegacyPath + "nested"));
}

TEST(DeleteTree, RemovesNestedFoldersButNeverFollowsLinks) {
  TTempFolder folder;
  const std::string root = folder.Path();
  fs::create_directories(root + "/keep");
  WriteBytes(root + "/keep/precious.txt", "x");
  fs::create_directories(root + "/tree/a/b");
  WriteBytes(root + "/tree/a/b/f.txt", "f");
  fs::create_symlink(root + "/keep", root + "/tree/link");
  ::chmod((root + "/tree/a").c_str(), 0555);
  // tree/a is at 0555 and must be made writable first; tree/link is unlinked without touching
  // keep.
  DeleteTree(root + "/tree/");
  EXPECT_FALSE(fs::exists(root + "/tree"));
  EXPECT_TRUE(fs::exists(root + "/keep/precious.txt"));
}

TEST(DeleteTree, AMissingFolderRaisesTheSystemMessage) {
  TTempFolder folder;
  try {
    // lstat on the missing folder fails with ENOENT, whose system text the test expects in the
    // message.
    DeleteTree(folder.Path() + "/none/");
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace scrivet
