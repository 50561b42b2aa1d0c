#include "setup/runtime/support_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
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
  std::ofstream(outside / "read-only") << "keep";
  fs::permissions(outside / "read-only", fs::perms::owner_read, fs::perm_options::replace);
  fs::create_directory_symlink(outside, support / "link");
  fs::create_symlink(outside / "read-only", support / "file-link");
  fs::permissions(support / "sub" / "deep" / "file", fs::perms::owner_read, fs::perm_options::replace);
  fs::permissions(support / "sub" / "deep", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  EXPECT_TRUE(DeleteFolderTree(support.string() + "/"));
  EXPECT_FALSE(fs::exists(support));
  EXPECT_TRUE(fs::exists(outside / "precious"));
  // Files reached through a link keep their permissions.
  EXPECT_EQ(fs::status(outside / "read-only").permissions() & fs::perms::all, fs::perms::owner_read);
  EXPECT_TRUE(DeleteFolderTree(support.string()));  // already gone
  EXPECT_FALSE(DeleteFolderTree(""));
}

// Interruptions end the process by their signal after removing what the run registered; the
// process is a forked child, which the test watches from outside.
TEST_F(SupportFolderTest, InterruptRemovesTheRegisteredPathsAndEndsBySignal) {
  const std::string folder = CreateSupportFolder(Temp());
  fs::create_directories(folder + "sub");
  std::ofstream(folder + "sub/file") << "x";
  const std::string payload = Temp() + "wdm.tmp";
  std::ofstream(payload) << "payload";
  const std::string kept = CreateSupportFolder(Temp());

  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          TInterruptCleanup cleanup;
          RemoveOnInterrupt(folder);
          RemoveOnInterrupt(payload);
          RemoveOnInterrupt(kept);
          KeepOnInterrupt(kept);
          ::kill(::getpid(), signal);
          for (;;) ::pause();
        },
        ::testing::KilledBySignal(signal), "");
    EXPECT_FALSE(fs::exists(folder)) << signal;
    EXPECT_FALSE(fs::exists(payload)) << signal;
    EXPECT_TRUE(fs::exists(kept)) << signal;
    fs::create_directories(folder);
    std::ofstream(payload) << "payload";
  }

  // Once the object is gone the signal ends the process as before, and an ignored signal stays
  // ignored.
  EXPECT_EXIT(
      {
        { TInterruptCleanup cleanup; }
        RemoveOnInterrupt(folder);
        ::kill(::getpid(), SIGTERM);
        for (;;) ::pause();
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        TInterruptCleanup cleanup;
        RemoveOnInterrupt(folder);
        ::raise(SIGHUP);
        std::exit(fs::exists(folder) ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace setup
