// POSIX access lists set through the engine and read back with getfacl.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "setup/platform/access_control.h"
#include "setup/platform/process_runner.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

class AccessControlTest : public ::testing::Test {
protected:
  // Skips rather than fails where getfacl is missing. Otherwise it makes the shared folder with
  // base bits 0750, so before any grant its list reads user::rwx, group::r-x, other::---.
  void SetUp() override {
    if (FRunner->FindProgram("getfacl").empty())
      GTEST_SKIP() << "getfacl is not installed (Debian package acl): access lists cannot be read back";
    FFolder = FEnvironment.Temp.Folder("shared");
    // Drops the last character, the folder's trailing separator, so that the path given to getfacl
    // and the later join with "/made-later.txt" each carry a single "/".
    FFolder.pop_back();
    ASSERT_EQ(::chmod(FFolder.c_str(), 0750), 0);
  }

  // What getfacl says of the path, without its header.
  std::string Acl(const std::string& path) {
    // --omit-header leaves out the comment lines naming file, owner and group, and
    // --absolute-names keeps the leading "/" of the path. The checks are EXPECT rather than ASSERT
    // because gtest's ASSERT macros only work in functions returning void.
    TProgramRequest request;
    request.Arguments = {"getfacl", "--omit-header", "--absolute-names", path};
    TProgramResult result;
    EXPECT_TRUE(FRunner->Run(request, result).Ok());
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    return result.Output;
  }

  // Declared before FRunner, whose initializer uses it: members are built in declaration order.
  testing::TTestEnvironment FEnvironment;
  std::unique_ptr<IProcessRunner> FRunner = CreateSystemProcessRunner(FEnvironment);
  std::unique_ptr<IAccessControl> FAccess = CreateSystemAccessControl();
  std::string FFolder;
};

TEST_F(AccessControlTest, GrantedEntriesAreReadBackAndInheritedByNewFiles) {
  const std::optional<TTrustee> nobody = FAccess->FindUser("nobody");
  const std::optional<TTrustee> users = FAccess->FindGroup("users");
  ASSERT_TRUE(nobody && users) << "the test needs the user nobody and the group users";
  const TTrustee everyone{TTrusteeKind::Others, 0, "everyone"};
  // The Others trustee sets the other:: entry, turning 0750's other::--- into r-x. The last
  // argument true also writes the default: entries that new files take over.
  ASSERT_TRUE(FAccess->Grant(FFolder, everyone, TAccessRights::ReadExecute, true).Ok());
  ASSERT_TRUE(FAccess->Grant(FFolder, *nobody, TAccessRights::ReadExecute, true).Ok());
  // The second grant for nobody replaces the first, as the single user:nobody:rwx line shows.
  // mask::rwx covers the widest of the named and group entries.
  ASSERT_TRUE(FAccess->Grant(FFolder, *nobody, TAccessRights::Full, true).Ok());
  ASSERT_TRUE(FAccess->Grant(FFolder, *users, TAccessRights::ReadExecute, true).Ok());
  // getfacl ends its listing with an empty line, hence the final "\n\n".
  EXPECT_EQ(Acl(FFolder),
            "user::rwx\nuser:nobody:rwx\ngroup::r-x\ngroup:users:r-x\nmask::rwx\nother::r-x\n"
            "default:user::rwx\ndefault:user:nobody:rwx\ndefault:group::r-x\ndefault:group:users:r-x\n"
            "default:mask::rwx\ndefault:other::r-x\n\n");

  const std::string file = FFolder + "/made-later.txt";
  // A file created after the grants takes the folder's default entries, among them the one for
  // nobody.
  testing::WriteBytes(file, "x");
  EXPECT_NE(Acl(file).find("user:nobody:rwx"), std::string::npos) << Acl(file);
}

TEST_F(AccessControlTest, AFileTakesEntriesWithoutADefaultListAndTheOwnersEntryIsItsOwn) {
  const std::string file = FEnvironment.Temp.Write("shared/file.txt", "x");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const std::optional<TTrustee> users = FAccess->FindGroup("users");
  ASSERT_TRUE(users);
  // On a file the inherit flag true produces no default: entries; the list holds access entries
  // only.
  ASSERT_TRUE(FAccess->Grant(file, *users, TAccessRights::Full, true).Ok());
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  const TTrustee running = FAccess->RunningUser();
  ASSERT_TRUE(FAccess->Grant(file, running, TAccessRights::ReadExecute, true).Ok());
  // When the test runs as the file's owner, the grant replaces the owner's user:: entry, so rw-
  // from 0640 becomes r-x. Otherwise it adds a named user entry and the owner keeps rw-.
  const std::string owner = running.Id == info.st_uid ? "user::r-x\n" : "user::rw-\nuser:" + running.Name + ":r-x\n";
  EXPECT_EQ(Acl(file), owner + "group::r--\ngroup:users:rwx\nmask::rwx\nother::---\n\n");
}

TEST_F(AccessControlTest, EmptyingLeavesTheOwnerAloneAndRemovingKeepsThePermissionBits) {
  const std::optional<TTrustee> nobody = FAccess->FindUser("nobody");
  ASSERT_TRUE(nobody);
  ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
  ASSERT_TRUE(FAccess->Grant(FFolder, *nobody, TAccessRights::Full, true).Ok());
  // RemoveList drops the named entries and the mask and leaves the 0755 bits as they were.
  ASSERT_TRUE(FAccess->RemoveList(FFolder).Ok());
  EXPECT_EQ(Acl(FFolder), "user::rwx\ngroup::r-x\nother::r-x\n\n");

  ASSERT_TRUE(FAccess->Grant(FFolder, *nobody, TAccessRights::Full, true).Ok());
  // EmptyList keeps the owner's rwx but clears the group and other entries.
  ASSERT_TRUE(FAccess->EmptyList(FFolder).Ok());
  EXPECT_EQ(Acl(FFolder), "user::rwx\ngroup::---\nother::---\n\n");
}

TEST_F(AccessControlTest, FailuresNameThePathAndTheReason) {
  const std::string missing = FEnvironment.Path("missing");
  // Grant on a missing path fails with NotFound, and its message carries the path and the system's
  // reason.
  const TStatus status = FAccess->Grant(missing, FAccess->RunningUser(), TAccessRights::Full, false);
  EXPECT_EQ(status.Code(), TStatusCode::NotFound);
  EXPECT_EQ(status.Message(), "Cannot change the access list of " + missing + ": No such file or directory");
  EXPECT_EQ(FAccess->EmptyList(missing).Code(), TStatusCode::NotFound);
  // An unknown user name and an empty group name give nothing rather than an error.
  EXPECT_EQ(FAccess->FindUser("no-such-user-scrivet"), std::nullopt);
  EXPECT_EQ(FAccess->FindGroup(""), std::nullopt);
}

}  // namespace
}  // namespace setup
