#include "setup/runtime/support_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "setup/runtime/setup_error.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

class SupportFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device random;
    FTemp = fs::temp_directory_path() / ("support-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    fs::create_directories(FTemp);
  }
  void TearDown() override { fs::remove_all(FTemp); }
  std::string Temp() const { return FTemp.string() + "/"; }
  fs::path FTemp;
};

TEST_F(SupportFolderTest, TakesTheSmallestFreeNumberPrivately) {
  EXPECT_EQ(CreateSupportFolder(Temp()), Temp() + "wdm1/");
  fs::create_directory(FTemp / "wdm2");
  std::ofstream(FTemp / "wdm3") << "a file takes the name too";
  EXPECT_EQ(CreateSupportFolder(Temp()), Temp() + "wdm4/");
  struct stat info {};
  ASSERT_EQ(::stat((FTemp / "wdm4").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  fs::remove(FTemp / "wdm1");
  EXPECT_EQ(CreateSupportFolder(Temp()), Temp() + "wdm1/");
}

TEST_F(SupportFolderTest, FailsWhenTheTemporaryFolderIsMissing) {
  EXPECT_THROW(CreateSupportFolder(Temp() + "missing/"), ESetupError);
}

TEST_F(SupportFolderTest, DeletesReadOnlyContentsButNeverFollowsLinks) {
  fs::path support = FTemp / "wdm1";
  fs::path outside = FTemp / "outside";
  fs::create_directories(support / "sub" / "deep");
  fs::create_directories(outside);
  std::ofstream(support / "sub" / "deep" / "file") << "x";
  std::ofstream(outside / "precious") << "keep";
  fs::create_directory_symlink(outside, support / "link");
  fs::permissions(support / "sub" / "deep" / "file", fs::perms::owner_read, fs::perm_options::replace);
  fs::permissions(support / "sub" / "deep", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  EXPECT_TRUE(DeleteFolderTree(support.string() + "/"));
  EXPECT_FALSE(fs::exists(support));
  EXPECT_TRUE(fs::exists(outside / "precious"));
  EXPECT_TRUE(DeleteFolderTree(support.string()));  // already gone
  EXPECT_FALSE(DeleteFolderTree(""));
}

}  // namespace
}  // namespace setup
