/*
 * Tests the installer operations against a small machine built by the fixture: a target folder
 * holding old.txt and sub/keep.txt, a 5000-byte source file, and a registry key with two values. A
 * shared table of cases is performed and undone, and it is also replayed from its journal record,
 * each time comparing snapshots of the folder and the registry taken beforehand. Further tests
 * cover Finish dropping backups, how placed files get their digest and size, journal recovery, and
 * the rollback or commit of a transaction.
 */
#include "setup/installer/operations.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "setup/installer/file_hash.h"
#include "setup/installer/journal.h"
#include "setup/installer/record_text.h"
#include "setup/installer/test_support.h"
#include "setup/testing/file_helpers.h"

namespace setup::installer {
namespace {

using setup::testing::ReadBytes;
using setup::testing::TTestEnvironment;
using setup::testing::WriteBytes;
using testing::FolderSnapshot;
using testing::RegistrySnapshot;

class OperationsTest : public ::testing::Test {
protected:
  OperationsTest() {
    Folder = Environment.Path("target");
    WriteBytes(Folder + "/old.txt", "old contents");
    WriteBytes(Folder + "/sub/keep.txt", "kept");
    // 5000 bytes, matching the size the cases pass, so the package-size check in Perform passes.
    WriteBytes(Environment.Path("source.bin"), std::string(5000, 'x'));
    Environment.Registry().WriteValue(THive::CurrentUser, "Software\\Kept", "First", TRegValue::String("1"));
    Environment.Registry().WriteValue(THive::CurrentUser, "Software\\Kept", "Second", TRegValue::DWord(2));
  }

  // Make builds a fresh operation on each call, so the journal test can run the same case twice,
  // once with Perform and once without.
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<IOperation>()> Make;
  };

  // Building the operation is deferred into Make, and the tests call Make before taking their
  // snapshots. Setup done inside a lambda, such as the empty folder below, therefore belongs to
  // the "before" state that Undo must restore.
  std::vector<TCase> Cases() {
    IRegistry& registry = Environment.Registry();
    return {
        {"new file",
         [this] {
           return std::make_unique<TPlaceFileOperation>(Environment.Path("source.bin"), Folder + "/new.bin",
                                                        true, "", 5000);
         }},
        {"replaced file",
         [this] {
           return std::make_unique<TPlaceFileOperation>(Environment.Path("source.bin"), Folder + "/old.txt",
                                                        true, "", 5000);
         }},
        {"bytes over a file",
         [this] { return TPlaceFileOperation::WithBytes("manifest", Folder + "/old.txt", true); }},
        {"folder", [this] { return std::make_unique<TCreateFolderOperation>(Folder + "/made"); }},
        {"removed file",
         [this] { return std::make_unique<TRemoveFileOperation>(Folder + "/sub/keep.txt", true); }},
        {"removed folder",
         [this] {
           // Writing a file and then unlinking it leaves an empty folder. The chmod gives it mode
           // 0750, the same as the permissions handed to the operation, so a folder recreated by
           // Undo compares equal in the snapshot.
           setup::testing::WriteBytes(Folder + "/empty/x", "");
           ::unlink((Folder + "/empty/x").c_str());
           ::chmod((Folder + "/empty").c_str(), 0750);
           return std::make_unique<TRemoveFolderOperation>(Folder + "/empty", 0750, true);
         }},
        {"registry values",
         [&registry] {
           TRegistryChangeList changes(registry);
           // Neither "New" nor "New\Deep" exists yet, so the list also records their creation.
           // Undo must remove both keys, or the registry snapshot differs.
           changes.SetValue(THive::CurrentUser, "Software\\New\\Deep", "Name", TRegValue::String("v"));
           changes.SetValue(THive::CurrentUser, "Software\\Kept", "First", TRegValue::String("changed"));
           // A second set of the same value. Undo must still bring back "1", the value from before
           // the first set, not "changed".
           changes.SetValue(THive::CurrentUser, "Software\\Kept", "First", TRegValue::String("twice"));
           return std::make_unique<TRegistryOperation>(changes.Take());
         }},
        {"registry key deleted",
         [&registry] {
           TRegistryChangeList changes(registry);
           // Deletes the key with both of its values. Undo must recreate the key and restore each
           // value with its own type (string and DWord).
           changes.DeleteKey(THive::CurrentUser, "Software\\Kept");
           return std::make_unique<TRegistryOperation>(changes.Take());
         }},
    };
  }

  TTestEnvironment Environment;
  std::string Folder;
};

TEST_F(OperationsTest, UndoPutsBackWhatWasThere) {
  for (const TCase& test : Cases()) {
    std::unique_ptr<IOperation> operation = test.Make();
    const auto files = FolderSnapshot(Folder);
    const auto keys = RegistrySnapshot(Environment.Registry());
    operation->Prepare(Environment);
    ASSERT_TRUE(operation->Perform(Environment).Ok()) << test.Name;
    // Requires a visible change after Perform, so that a case doing nothing cannot pass the
    // equality checks after Undo trivially.
    EXPECT_TRUE(FolderSnapshot(Folder) != files || RegistrySnapshot(Environment.Registry()) != keys)
        << test.Name;
    ASSERT_TRUE(operation->Undo(Environment).Ok()) << test.Name;
    EXPECT_EQ(FolderSnapshot(Folder), files) << test.Name;
    EXPECT_EQ(RegistrySnapshot(Environment.Registry()), keys) << test.Name;
  }
}

// The record is taken after Prepare and before Perform, which is when the journal writes it. It
// goes through the journal's text form and back, and a fresh operation built from it must undo
// both an untouched machine and a performed change.
TEST_F(OperationsTest, UndoFromTheJournalRecordAlsoWorksBeforeAndAfterPerform) {
  for (const TCase& test : Cases()) {
    for (bool performed : {false, true}) {
      std::unique_ptr<IOperation> operation = test.Make();
      const auto files = FolderSnapshot(Folder);
      const auto keys = RegistrySnapshot(Environment.Registry());
      operation->Prepare(Environment);
      const auto records = ParseRecords(RecordLine(operation->Record()));
      ASSERT_EQ(records.size(), 1u);
      if (performed) {
        ASSERT_TRUE(operation->Perform(Environment).Ok()) << test.Name;
      }
      std::unique_ptr<IOperation> replayed = OperationFromRecord(records[0]);
      ASSERT_TRUE(replayed) << test.Name;
      ASSERT_TRUE(replayed->Undo(Environment).Ok()) << test.Name;
      EXPECT_EQ(FolderSnapshot(Folder), files) << test.Name << (performed ? " performed" : " not performed");
      EXPECT_EQ(RegistrySnapshot(Environment.Registry()), keys) << test.Name;
    }
  }
}

TEST_F(OperationsTest, FinishDropsTheBackups) {
  TPlaceFileOperation place(Environment.Path("source.bin"), Folder + "/old.txt", true, "", 5000);
  TRemoveFileOperation remove(Folder + "/sub/keep.txt", true);
  for (IOperation* operation : std::initializer_list<IOperation*>{&place, &remove}) {
    operation->Prepare(Environment);
    ASSERT_TRUE(operation->Perform(Environment).Ok());
    operation->Finish(Environment);
  }
  // After Finish only the new contents remain: old.txt has the 5000 x's with mode 420 (0644), and
  // sub is empty with mode 493 (0755). No backup of old.txt or keep.txt is left beside them.
  EXPECT_EQ(FolderSnapshot(Folder),
            (std::map<std::string, std::string>{{"old.txt", "file 420 " + std::string(5000, 'x')},
                                                {"sub", "folder 493"}}));
}

TEST_F(OperationsTest, PlacedFilesCarryTheirDigest) {
  TPlaceFileOperation recorded(Environment.Path("source.bin"), Folder + "/recorded.bin", true,
                               std::string(64, 'A'), 5000);
  TPlaceFileOperation hashed(Environment.Path("source.bin"), Folder + "/hashed.bin", true, "", 0);
  TPlaceFileOperation shorter(Environment.Path("source.bin"), Folder + "/short.bin", true,
                              std::string(64, 'A'), 4999);
  for (TPlaceFileOperation* operation : {&recorded, &hashed, &shorter}) operation->Prepare(Environment);
  ASSERT_TRUE(recorded.Perform(Environment).Ok());
  ASSERT_TRUE(hashed.Perform(Environment).Ok());
  // The recorded digest is given in upper case and reported in lower case. It is taken as recorded
  // rather than computed, since 64 'A's is not the hash of the contents.
  EXPECT_EQ(recorded.Sha256(), std::string(64, 'a'));
  EXPECT_EQ(hashed.Sha256(), Sha256Hex(std::string(5000, 'x')));
  // This copy was given size 0, yet after hashing Size reports the 5000 bytes actually written.
  EXPECT_EQ(hashed.Size(), 5000u);
  EXPECT_EQ(shorter.Perform(Environment).Message(),
            "The file " + Environment.Path("source.bin") +
                " is damaged: it has 5000 bytes, the package records 4999.");
  // The size mismatch (5000 against 4999) fails Perform before the target is created.
  EXPECT_FALSE(setup::testing::FileExists(Folder + "/short.bin"));
}

TEST_F(OperationsTest, AnInterruptedJournalIsUndoneAndACommittedOneFinished) {
  const std::string journal = Environment.Path("journal");
  for (bool committed : {false, true}) {
    const auto files = FolderSnapshot(Folder);
    // What a process killed half-way leaves: the journal and the changes made so far.
    std::string text = RecordLine({"SCRIVET-JOURNAL", "1", "a test"});
    TCreateFolderOperation folder(Folder + "/made");
    TPlaceFileOperation place(Environment.Path("source.bin"), Folder + "/old.txt", true, "", 5000);
    for (IOperation* operation : std::initializer_list<IOperation*>{&folder, &place}) {
      operation->Prepare(Environment);
      text += RecordLine(operation->Record());
      ASSERT_TRUE(operation->Perform(Environment).Ok());
    }
    if (committed) text += RecordLine({"COMMIT"});
    WriteBytes(journal, text);

    std::vector<std::string> lines;
    ASSERT_TRUE(
        RecoverJournal(Environment, journal, [&](const std::string& line) { lines.push_back(line); }).Ok());
    EXPECT_FALSE(setup::testing::FileExists(journal));
    if (committed) {
      EXPECT_EQ(lines, std::vector<std::string>{
                           "Finished the clean-up of a test that was stopped after its changes were made."});
      // Element 2 of a place-file record is checked here as the backup of the replaced old.txt,
      // which the committed recovery must delete through Finish.
      EXPECT_FALSE(setup::testing::FileExists(place.Record()[2]));
      EXPECT_EQ(ReadBytes(Folder + "/old.txt"), std::string(5000, 'x'));
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{"Rolled back a test that was stopped before it finished."});
      // The uncommitted round restores the folder, so the committed round that follows starts from
      // the same files.
      EXPECT_EQ(FolderSnapshot(Folder), files);
    }
  }
}

TEST_F(OperationsTest, AFailedTransactionRollsBackAndACommittedOneKeepsItsChanges) {
  const std::string journal = Environment.Path("journal");
  const auto files = FolderSnapshot(Folder);
  {
    TTransaction transaction(Environment, journal, true);
    ASSERT_TRUE(transaction.Begin("a test").Ok());
    ASSERT_TRUE(transaction.Run(std::make_unique<TCreateFolderOperation>(Folder + "/made")).Ok());
    ASSERT_TRUE(transaction.Run(std::make_unique<TRemoveFileOperation>(Folder + "/old.txt", true)).Ok());
    // Fails because the source file does not exist. Rollback must then undo the two earlier
    // operations and leave sub/keep.txt as it was.
    EXPECT_FALSE(transaction
                     .Run(std::make_unique<TPlaceFileOperation>(Environment.Path("missing"),
                                                                Folder + "/sub/keep.txt", true, "", 1))
                     .Ok());
    ASSERT_TRUE(transaction.Rollback().Ok());
  }
  EXPECT_EQ(FolderSnapshot(Folder), files);
  EXPECT_FALSE(setup::testing::FileExists(journal));

  TTransaction transaction(Environment, journal, true);
  ASSERT_TRUE(transaction.Begin("a test").Ok());
  ASSERT_TRUE(transaction.Run(std::make_unique<TRemoveFileOperation>(Folder + "/old.txt", true)).Ok());
  ASSERT_TRUE(transaction.Commit().Ok());
  // Commit keeps the removal of old.txt and drops its backup, so only sub and keep.txt are left.
  EXPECT_EQ(FolderSnapshot(Folder),
            (std::map<std::string, std::string>{{"sub", "folder 493"}, {"sub/keep.txt", "file 420 kept"}}));
  EXPECT_FALSE(setup::testing::FileExists(journal));
}

}  // namespace
}  // namespace setup::installer
