/*
 * Exercises the SQLite-backed registry store against hive files in a fresh temporary folder. The
 * tests cover letter-case rules for key and value names, round trips of each value type,
 * administrator-only writes to the machine-wide hives, and the file modes of newly created hives.
 * They also cover the merged classes-root view, 32-bit view redirection, key deletion,
 * transactions that span both hives, and concurrent writes from two processes. Most tests open the
 * store through the fixture's Open, which points both hive paths into the temporary folder and
 * sets the administrator flag explicitly. The last test covers the root-name and type-name parsing
 * helpers.
 */
#include "setup/platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "setup/testing/temp_folder.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder; every store a test opens is a separate instance over
// the same two hive files, so data written through one instance can be read back through a later
// one.
class RegistryStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    FFolder = FTemp.Path();
  }

  // Opens both hives inside the test folder; a non-empty `error` fails the test, but the returned
  // object is still handed back and used.
  std::unique_ptr<IRegistry> Open(bool administrator) {
    TRegistryStoreOptions options;
    options.MachineHive = (FFolder / "machine.db").string();
    options.UserHive = (FFolder / "user.db").string();
    // Set explicitly so that running the tests as root or as a normal user does not change which
    // writes are denied.
    options.Administrator = administrator;
    std::string error;
    auto store = OpenRegistryStore(options, &error);
    EXPECT_EQ(error, "");
    return store;
  }

  testing::TTempFolder FTemp;
  fs::path FFolder;
};

TEST_F(RegistryStoreTest, KeyAndValueNamesIgnoreLetterCase) {
  auto reg = Open(true);
  ASSERT_TRUE(reg->WriteValue(THive::LocalMachine, "SOFTWARE\\Brenholt\\App", "InstallDir",
                              TRegValue::String("/opt/app")).Ok());
  EXPECT_TRUE(reg->KeyExists(THive::LocalMachine, "software\\BRENHOLT"));
  // Leading and trailing backslashes in the key path are accepted, and the value name matches
  // regardless of letter case.
  EXPECT_EQ(reg->ReadString(THive::LocalMachine, "\\Software\\brenholt\\APP\\", "installdir"), "/opt/app");

  // Replacing a value keeps the name's first spelling.
  ASSERT_TRUE(reg->WriteValue(THive::LocalMachine, "SOFTWARE\\Brenholt\\App", "INSTALLDIR",
                              TRegValue::String("/srv/app")).Ok());
  // Only one value remains because INSTALLDIR replaced InstallDir instead of adding a second
  // value; the listing shows the first spelling with the new data.
  auto values = reg->ListValues(THive::LocalMachine, "SOFTWARE\\Brenholt\\App");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].Name, "InstallDir");
  EXPECT_EQ(values[0].AsText(), "/srv/app");
  // The subkey listing reports the spelling used when the key was created, not the spelling of the
  // query.
  EXPECT_EQ(reg->ListSubKeys(THive::LocalMachine, "Software"), std::vector<std::string>{"Brenholt"});
}

TEST_F(RegistryStoreTest, DefaultValueExistsOnlyOnceWritten) {
  auto reg = Open(true);
  ASSERT_TRUE(reg->CreateKey(THive::CurrentUser, "Software\\K").Ok());
  TRegValue value;
  // A freshly created key has no default value (the empty name) until one is written, so reading
  // it gives NotFound rather than an empty string.
  EXPECT_EQ(reg->ReadValue(THive::CurrentUser, "Software\\K", "", value).Code, TRegResult::NotFound);
  ASSERT_TRUE(reg->WriteValue(THive::CurrentUser, "Software\\K", "", TRegValue::String("/cache/R1")).Ok());
  EXPECT_EQ(reg->ReadString(THive::CurrentUser, "Software\\K", ""), "/cache/R1");
  ASSERT_TRUE(reg->DeleteValue(THive::CurrentUser, "Software\\K", "").Ok());
  // Deleting the default value a second time reports NotFound.
  EXPECT_EQ(reg->DeleteValue(THive::CurrentUser, "Software\\K", "").Code, TRegResult::NotFound);
}

TEST_F(RegistryStoreTest, ValueTypesRoundTrip) {
  auto reg = Open(true);
  const std::string key = "Software\\Types";
  struct Case {
    TRegValue Value;
    std::string Text;
  };
  // Each case pairs a value with the text AsText gives: numbers as lowercase hex with a 0x prefix
  // (32 gives 0x20), binary as two uppercase hex digits per byte, and multi-strings joined by a
  // literal backslash-zero. The binary case carries an embedded NUL byte, and the QWord needs more
  // than 32 bits.
  const Case cases[] = {
      {TRegValue::String("plain"), "plain"},
      {TRegValue::ExpandString("%HOME%/x"), "%HOME%/x"},
      {TRegValue::DWord(32), "0x20"},
      {TRegValue::QWord(0x100000000ULL), "0x100000000"},
      {TRegValue::Binary(std::string("\x01\xAB\x00", 3)), "01AB00"},
      {TRegValue::MultiString({"one", "two"}), "one\\0two"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "v" + std::to_string(n++);
    ASSERT_TRUE(reg->WriteValue(THive::CurrentUser, key, name, c.Value).Ok());
    TRegValue back;
    ASSERT_TRUE(reg->ReadValue(THive::CurrentUser, key, name, back).Ok()) << name;
    // Type and raw Data are compared byte for byte, so the store must keep each value's layout,
    // including the multi-string's trailing NULs.
    EXPECT_EQ(back.Type, c.Value.Type) << name;
    EXPECT_EQ(back.Data, c.Value.Data) << name;
    EXPECT_EQ(back.AsText(), c.Text) << name;
  }
  // ReadNumber decodes the little-endian data; v3 checks that the upper 32 bits survive storage.
  EXPECT_EQ(reg->ReadNumber(THive::CurrentUser, key, "v2"), 32u);
  EXPECT_EQ(reg->ReadNumber(THive::CurrentUser, key, "v3"), 0x100000000ULL);
  TRegValue multi;
  ASSERT_TRUE(reg->ReadValue(THive::CurrentUser, key, "v5", multi).Ok());
  EXPECT_EQ(multi.AsMultiString(), (std::vector<std::string>{"one", "two"}));
  // Values list in the order they were first written.
  auto values = reg->ListValues(THive::CurrentUser, key);
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values.front().Name, "v0");
  EXPECT_EQ(values.back().Name, "v5");
}

TEST_F(RegistryStoreTest, MachineHiveIsWritableOnlyByAdministrators) {
  {
    // The administrator store is destroyed at the end of this block, before the non-administrator
    // one is opened.
    auto admin = Open(true);
    ASSERT_TRUE(admin->WriteValue(THive::LocalMachine, "SOFTWARE\\X", "v", TRegValue::DWord(1)).Ok());
  }
  auto user = Open(false);
  EXPECT_EQ(user->ReadNumber(THive::LocalMachine, "SOFTWARE\\X", "v"), 1u);
  // Users and CurrentConfig are denied exactly like LocalMachine, and the message text is checked
  // exactly.
  for (THive hive : {THive::LocalMachine, THive::Users, THive::CurrentConfig}) {
    TRegStatus status = user->WriteValue(hive, "SOFTWARE\\X", "v", TRegValue::DWord(2));
    EXPECT_EQ(status.Code, TRegResult::AccessDenied) << HiveName(hive);
    EXPECT_EQ(status.Message, "Access is denied.");
  }
  // Deleting a machine key is refused too, even recursively.
  EXPECT_EQ(user->DeleteKey(THive::LocalMachine, "SOFTWARE\\X", true).Code, TRegResult::AccessDenied);
  // The user's own hive stays writable for a non-administrator.
  EXPECT_TRUE(user->WriteValue(THive::CurrentUser, "Software\\X", "v", TRegValue::DWord(2)).Ok());
}

TEST_F(RegistryStoreTest, FreshMachineHiveIsReadableByEverybodyWhateverTheUmask) {
  // An owner-only umask would normally make new files and folders private. The store must still
  // leave the machine hive readable by everybody and its parent folders traversable.
  const mode_t oldMask = ::umask(077);
  TRegistryStoreOptions options;
  options.MachineHive = (FFolder / "var/scrivet/machine.db").string();
  options.UserHive = (FFolder / "home/user.db").string();
  options.Administrator = true;
  auto store = OpenRegistryStore(options);
  ::umask(oldMask);
  const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // The machine hive is expected at mode 0644, and the user hive below at 0600 (owner only).
  EXPECT_EQ(fs::status(FFolder / "var/scrivet/machine.db").permissions() & fs::perms::all,
            readable | fs::perms::owner_write);
  EXPECT_EQ(fs::status(FFolder / "var").permissions() & fs::perms::others_exec, fs::perms::others_exec);
  EXPECT_EQ(fs::status(FFolder / "var/scrivet").permissions() & fs::perms::others_exec, fs::perms::others_exec);
  EXPECT_EQ(fs::status(FFolder / "home/user.db").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RegistryStoreTest, UserWithoutMachineHiveReadsNothing) {
  auto user = Open(false);
  EXPECT_FALSE(user->KeyExists(THive::LocalMachine, "SOFTWARE"));
  EXPECT_EQ(user->ReadString(THive::LocalMachine, "SOFTWARE\\X", "v"), std::nullopt);
  // Without administrator rights, the missing machine hive is not created, and reads of
  // LocalMachine simply find nothing.
  EXPECT_FALSE(fs::exists(FFolder / "machine.db"));
}

TEST_F(RegistryStoreTest, ClassesRootMergesUserOverMachine) {
  {
    auto admin = Open(true);
    ASSERT_TRUE(admin->WriteValue(THive::ClassesRoot, ".qvs", "", TRegValue::String("machine")).Ok());
    // An administrator's ClassesRoot write lands under SOFTWARE\Classes of LocalMachine.
    EXPECT_EQ(admin->ReadString(THive::LocalMachine, "SOFTWARE\\Classes\\.qvs", ""), "machine");
  }
  auto user = Open(false);
  EXPECT_EQ(user->ReadString(THive::ClassesRoot, ".qvs", ""), "machine");
  // A non-administrator's ClassesRoot write goes to Software\Classes of CurrentUser instead of
  // being denied, and the user's value then hides the machine's.
  ASSERT_TRUE(user->WriteValue(THive::ClassesRoot, ".qvs", "", TRegValue::String("user")).Ok());
  EXPECT_EQ(user->ReadString(THive::CurrentUser, "Software\\Classes\\.qvs", ""), "user");
  EXPECT_EQ(user->ReadString(THive::ClassesRoot, ".qvs", ""), "user");
  ASSERT_TRUE(user->CreateKey(THive::ClassesRoot, ".txt").Ok());
  // The subkey list merges both sources: .qvs exists in both hives but is listed once, and .txt
  // exists only for the user.
  EXPECT_EQ(user->ListSubKeys(THive::ClassesRoot, ""), (std::vector<std::string>{".qvs", ".txt"}));
}

TEST_F(RegistryStoreTest, ThirtyTwoBitViewIsRedirected) {
  auto reg = Open(true);
  ASSERT_TRUE(reg->WriteValue(THive::LocalMachine, "SOFTWARE\\Brenholt", "v", TRegValue::String("32"),
                              TRegView::View32).Ok());
  ASSERT_TRUE(reg->WriteValue(THive::LocalMachine, "SOFTWARE\\Brenholt", "v", TRegValue::String("64"),
                              TRegView::View64).Ok());
  // In the 32-bit view, keys under SOFTWARE are stored below SOFTWARE\WOW6432Node, so the two
  // writes do not overwrite each other; Native reads the 64-bit copy.
  EXPECT_EQ(reg->ReadString(THive::LocalMachine, "SOFTWARE\\WOW6432Node\\Brenholt", "v"), "32");
  EXPECT_EQ(reg->ReadString(THive::LocalMachine, "SOFTWARE\\Brenholt", "v", TRegView::View32), "32");
  EXPECT_EQ(reg->ReadString(THive::LocalMachine, "SOFTWARE\\Brenholt", "v", TRegView::Native), "64");
  // Keys outside SOFTWARE are shared by both views.
  ASSERT_TRUE(reg->WriteValue(THive::LocalMachine, "SYSTEM\\S", "v", TRegValue::String("shared"),
                              TRegView::View32).Ok());
  EXPECT_EQ(reg->ReadString(THive::LocalMachine, "SYSTEM\\S", "v", TRegView::View64), "shared");
}

TEST_F(RegistryStoreTest, DeleteKeyKeepsKeysWithSubKeysUnlessRecursive) {
  auto reg = Open(true);
  ASSERT_TRUE(reg->WriteValue(THive::CurrentUser, "Software\\A\\B", "v", TRegValue::String("x")).Ok());
  // A non-recursive delete of a key with subkeys fails with HasSubKeys. The recursive delete
  // below, given a differently cased path, removes the whole branch but keeps its parent.
  EXPECT_EQ(reg->DeleteKey(THive::CurrentUser, "Software\\A", false).Code, TRegResult::HasSubKeys);
  EXPECT_TRUE(reg->DeleteKey(THive::CurrentUser, "software\\a", true).Ok());
  EXPECT_FALSE(reg->KeyExists(THive::CurrentUser, "Software\\A\\B"));
  EXPECT_FALSE(reg->KeyExists(THive::CurrentUser, "Software\\A"));
  EXPECT_TRUE(reg->KeyExists(THive::CurrentUser, "Software"));
  EXPECT_EQ(reg->DeleteKey(THive::CurrentUser, "Software\\A", true).Code, TRegResult::NotFound);
  // An empty key path names the hive root, which is rejected with InvalidArgument.
  EXPECT_EQ(reg->DeleteKey(THive::CurrentUser, "", true).Code, TRegResult::InvalidArgument);
}

TEST_F(RegistryStoreTest, TransactionCommitsOrRollsBackTogether) {
  auto reg = Open(true);
  ASSERT_TRUE(reg->BeginTransaction().Ok());
  ASSERT_TRUE(reg->WriteValue(THive::CurrentUser, "Software\\T", "a", TRegValue::DWord(1)).Ok());
  ASSERT_TRUE(reg->WriteValue(THive::LocalMachine, "SOFTWARE\\T", "b", TRegValue::DWord(2)).Ok());
  // Rollback discards the writes to both hive files, so one transaction spans the user and machine
  // hives.
  reg->RollbackTransaction();
  EXPECT_FALSE(reg->KeyExists(THive::CurrentUser, "Software\\T"));
  EXPECT_FALSE(reg->KeyExists(THive::LocalMachine, "SOFTWARE\\T"));

  ASSERT_TRUE(reg->BeginTransaction().Ok());
  // Transactions do not nest: a second Begin while one is open is rejected with InvalidArgument.
  EXPECT_EQ(reg->BeginTransaction().Code, TRegResult::InvalidArgument);
  ASSERT_TRUE(reg->WriteValue(THive::CurrentUser, "Software\\T", "a", TRegValue::DWord(1)).Ok());
  ASSERT_TRUE(reg->WriteValue(THive::LocalMachine, "SOFTWARE\\T", "b", TRegValue::DWord(2)).Ok());
  ASSERT_TRUE(reg->CommitTransaction().Ok());
  // A separate store instance reads the committed values, showing that the commit reached the
  // files.
  auto other = Open(true);
  EXPECT_EQ(other->ReadNumber(THive::CurrentUser, "Software\\T", "a"), 1u);
  EXPECT_EQ(other->ReadNumber(THive::LocalMachine, "SOFTWARE\\T", "b"), 2u);
}

TEST_F(RegistryStoreTest, TwoProcessesWriteWithoutLosingValues) {
  Open(true);  // creates both hives before the writers race
  constexpr int kWrites = 100;
  // After the fork, both processes run the same block against the same files, each with its own
  // store instance. Value names are prefixed with child or parent so that no two writes collide.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  const char* who = child == 0 ? "child" : "parent";
  {
    auto reg = Open(true);
    for (int i = 0; i < kWrites; ++i) {
      bool ok = reg->WriteValue(THive::LocalMachine, "SOFTWARE\\Race", std::string(who) + std::to_string(i),
                                TRegValue::DWord(static_cast<std::uint32_t>(i))).Ok();
      // The child reports a failed write through its exit status. It uses _exit, which skips the
      // destructors and exit handlers that would otherwise run in the child.
      if (!ok && child == 0) ::_exit(1);
      EXPECT_TRUE(ok);
    }
  }
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // 200 values show that no write from either process was lost.
  EXPECT_EQ(Open(true)->ListValues(THive::LocalMachine, "SOFTWARE\\Race").size(), 2u * kWrites);
}

TEST_F(RegistryStoreTest, FolderOptionHoldsBothHives) {
  TRegistryStoreOptions options;
  options.Folder = FFolder.string();
  options.Administrator = true;
  auto reg = OpenRegistryStore(options);
  ASSERT_TRUE(reg->WriteValue(THive::LocalMachine, "SOFTWARE\\F", "v", TRegValue::DWord(1)).Ok());
  ASSERT_TRUE(reg->WriteValue(THive::CurrentUser, "Software\\F", "v", TRegValue::DWord(1)).Ok());
  EXPECT_TRUE(fs::exists(FFolder / "machine.db"));
  // With only Folder set, the user hive is named from the real user id, as user-<uid>.db.
  EXPECT_TRUE(fs::exists(FFolder / ("user-" + std::to_string(::getuid()) + ".db")));
}

TEST(RegistryPathTest, RootNamesAndTypes) {
  THive hive;
  std::string key;
  // Root names match in short form (hklm) or long form, in any letter case; a bare root gives an
  // empty key.
  ASSERT_TRUE(SplitRegistryPath("hklm\\SOFTWARE\\X", hive, key));
  EXPECT_EQ(hive, THive::LocalMachine);
  EXPECT_EQ(key, "SOFTWARE\\X");
  ASSERT_TRUE(SplitRegistryPath("HKEY_CURRENT_USER", hive, key));
  EXPECT_EQ(hive, THive::CurrentUser);
  EXPECT_EQ(key, "");
  // An unknown root name is rejected.
  EXPECT_FALSE(SplitRegistryPath("HKXX\\Y", hive, key));
  EXPECT_EQ(RegTypeFromName("reg_expand_sz"), TRegType::ExpandString);
  // Type names parse in any letter case; an unknown name gives nothing.
  EXPECT_EQ(RegTypeFromName("REG_FOO"), std::nullopt);
  EXPECT_EQ(RegTypeName(TRegType::QWord), "REG_QWORD");
}

}  // namespace
}  // namespace setup
