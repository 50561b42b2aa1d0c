/*
 * Checks the support-folder functions against a TTestEnvironment whose temporary folder is Temp().
 * The tests cover the numbering and mode of new folders, which folders count as left behind, the
 * error on a missing parent, deletion of read-only trees and how long interrupts are caught. The
 * stale-folder test forks a child that makes and locks a folder and is then killed. The parent
 * thus sees a folder whose holder is gone. Modification times are set back with Age, so the
 * staleness limit is passed without waiting.
 */
#include "setup/runtime/support_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include <filesystem>

#include "setup/platform/environment.h"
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
  // Ends with "/", as CreateSupportFolder and RemoveStaleSupportFolders expect; every expected
  // path is this text plus a name.
  std::string Temp() const { return FEnvironment.Path("tmp/"); }
  testing::TTestEnvironment FEnvironment;
};

// Sets the modification time of `path` `seconds` into the past.
void Age(const std::string& path, int seconds) {
  const struct timespec when {::time(nullptr) - seconds, 0};
  const struct timespec times[2] = {when, when};
  // AT_SYMLINK_NOFOLLOW sets back the time of a link itself, not of its target, so wdm5 is aged
  // while elsewhere keeps its fresh time. A failing ASSERT here returns only from Age.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(SupportFolderTest, TakesTheSmallestFreeNumberPrivately) {
  std::unique_ptr<IPathLock> lock;
  EXPECT_EQ(CreateSupportFolder(FEnvironment, Temp(), lock), Temp() + "wdm1/");
  fs::create_directory(Temp() + "wdm2");
  // A plain file blocks its number just as a folder does, so with 1 to 3 taken the next free
  // number is 4.
  WriteBytes(Temp() + "wdm3", "a file takes the name too");
  EXPECT_EQ(CreateSupportFolder(FEnvironment, Temp(), lock), Temp() + "wdm4/");
  struct stat info {};
  ASSERT_EQ(::stat((Temp() + "wdm4").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // With wdm1 gone, the search from 1 finds that number free again and takes it before 5.
  fs::remove(Temp() + "wdm1");
  EXPECT_EQ(CreateSupportFolder(FEnvironment, Temp(), lock), Temp() + "wdm1/");
}

TEST_F(SupportFolderTest, RemovesOnlyFoldersWhoseRunIsProvablyGone) {
  std::unique_ptr<IPathLock> live;
  // `live` keeps wdm1 locked for the whole test, so it must stay although it is aged past the
  // limit below.
  ASSERT_EQ(CreateSupportFolder(FEnvironment, Temp(), live), Temp() + "wdm1/");
  WriteBytes(Temp() + "wdm2/sub/file", "left by a run that lost its power");
  // Owner-only mode, unlocked, and aged below: the one folder made here in the parent that the
  // test expects to be removed.
  fs::permissions(Temp() + "wdm2", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory(Temp() + "wdm3");                          // unlocked, but just made
  fs::create_directory(Temp() + "wdm4");                          // others may enter it
  // Open to all users; the test expects it to stay although unlocked and aged.
  fs::permissions(Temp() + "wdm4", fs::perms::all);
  fs::create_directory(Temp() + "wdmx");                          // not a support folder's name
  fs::create_directory(Temp() + "elsewhere");
  fs::create_directory_symlink(Temp() + "elsewhere", Temp() + "wdm5");  // a link is no folder
  // A run killed while it held its folder.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<IPathLock> held;
    // wdm1 to wdm5 are taken by now, so the child's folder is wdm6.
    CreateSupportFolder(FEnvironment, Temp(), held);
    ::pause();
    ::_exit(0);
  }
  std::unique_ptr<IPathLock> probe;
  // Polls up to 1000 times at 10 ms until wdm6 exists and a lock attempt reports Busy, meaning the
  // child holds it. A lock that succeeds instead is released at once by the reset.
  for (int i = 0; i < 1000 && !(fs::exists(Temp() + "wdm6") &&
                                FEnvironment.LockPath(Temp() + "wdm6/", false, false, probe).Code() == TStatusCode::Busy);
       ++i) {
    probe.reset();
    ::usleep(10000);
  }
  probe.reset();
  // The loop can also end by running out of tries, so the held lock is asserted once more. After
  // SIGKILL and waitpid its holder is gone.
  ASSERT_EQ(FEnvironment.LockPath(Temp() + "wdm6/", false, false, probe).Code(), TStatusCode::Busy);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // 120 seconds is past kStaleSupportFolderSeconds. wdm3 is left out, so it counts as just made.
  for (const char* name : {"wdm1", "wdm2", "wdm4", "wdmx", "wdm5", "wdm6"}) Age(Temp() + name, 120);

  EXPECT_EQ(RemoveStaleSupportFolders(FEnvironment, Temp()),
            (std::vector<std::string>{Temp() + "wdm2/", Temp() + "wdm6/"}));
  for (const char* name : {"wdm1", "wdm3", "wdm4", "wdmx", "wdm5", "elsewhere"}) {
    // symlink_status makes the link wdm5 count as present by itself, whatever its target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(Temp() + name))) << name;
  }
  EXPECT_FALSE(fs::exists(Temp() + "wdm2"));
  EXPECT_FALSE(fs::exists(Temp() + "wdm6"));
}

TEST_F(SupportFolderTest, FailsWhenTheTemporaryFolderIsMissing) {
  try {
    std::unique_ptr<IPathLock> lock;
    CreateSupportFolder(FEnvironment, Temp() + "missing/", lock);
    FAIL() << "made a support folder in a missing folder";
  } catch (const ESetupError& error) {
    // The message joins the prefix of CreateSupportFolder to the error of the first candidate
    // folder, wdm1.
    EXPECT_EQ(std::string(error.what()), "Cannot create the support folder: Cannot create the folder " +
                                             Temp() + "missing/wdm1: No such file or directory");
  }
}

TEST_F(SupportFolderTest, DeletesTheTreeWithReadOnlyContents) {
  const std::string support = Temp() + "wdm1/";
  // With mode 0500 on sub/deep its file cannot be unlinked until the tree is made writable again,
  // which DeleteFolderTree does before each pass.
  WriteBytes(support + "sub/deep/file", "x");
  ::chmod((support + "sub/deep/file").c_str(), 0400);
  ::chmod((support + "sub/deep").c_str(), 0500);
  EXPECT_TRUE(DeleteFolderTree(FEnvironment, support));
  EXPECT_FALSE(FileExists(support));
  // A folder that is already absent counts as deleted; an empty path gives false.
  EXPECT_TRUE(DeleteFolderTree(FEnvironment, support));  // already gone
  EXPECT_FALSE(DeleteFolderTree(FEnvironment, ""));
}

TEST_F(SupportFolderTest, InterruptCleanupLastsAsLongAsTheObject) {
  {
    TInterruptCleanup cleanup(FEnvironment);
    // A flag of the test environment that the constructor sets and the destructor clears.
    EXPECT_TRUE(FEnvironment.CatchingInterrupts);
  }
  EXPECT_FALSE(FEnvironment.CatchingInterrupts);
}

}  // namespace
}  // namespace setup
