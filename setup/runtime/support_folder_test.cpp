#include "setup/runtime/support_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "setup/runtime/setup_error.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::WriteBytes;

class SupportFolderTest : public ::testing::Test {
protected:
  std::string Temp() const { return FEnvironment.Path("tmp/"); }
  testing::TTestEnvironment FEnvironment;
};

TEST_F(SupportFolderTest, TakesTheSmallestFreeNumberPrivately) {
  EXPECT_EQ(CreateSupportFolder(FEnvironment, Temp()), Temp() + "wdm1/");
  fs::create_directory(Temp() + "wdm2");
  WriteBytes(Temp() + "wdm3", "a file takes the name too");
  EXPECT_EQ(CreateSupportFolder(FEnvironment, Temp()), Temp() + "wdm4/");
  struct stat info {};
  ASSERT_EQ(::stat((Temp() + "wdm4").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  fs::remove(Temp() + "wdm1");
  EXPECT_EQ(CreateSupportFolder(FEnvironment, Temp()), Temp() + "wdm1/");
}

TEST_F(SupportFolderTest, FailsWhenTheTemporaryFolderIsMissing) {
  try {
    CreateSupportFolder(FEnvironment, Temp() + "missing/");
    FAIL() << "made a support folder in a missing folder";
  } catch (const ESetupError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create the support folder: Cannot create the folder " +
                                             Temp() + "missing/wdm1: No such file or directory");
  }
}

TEST_F(SupportFolderTest, DeletesTheTreeWithReadOnlyContents) {
  const std::string support = Temp() + "wdm1/";
  WriteBytes(support + "sub/deep/file", "x");
  ::chmod((support + "sub/deep/file").c_str(), 0400);
  ::chmod((support + "sub/deep").c_str(), 0500);
  EXPECT_TRUE(DeleteFolderTree(FEnvironment, support));
  EXPECT_FALSE(FileExists(support));
  EXPECT_TRUE(DeleteFolderTree(FEnvironment, support));  // already gone
  EXPECT_FALSE(DeleteFolderTree(FEnvironment, ""));
}

TEST_F(SupportFolderTest, InterruptCleanupLastsAsLongAsTheObject) {
  {
    TInterruptCleanup cleanup(FEnvironment);
    EXPECT_TRUE(FEnvironment.CatchingInterrupts);
  }
  EXPECT_FALSE(FEnvironment.CatchingInterrupts);
}

}  // namespace
}  // namespace setup
