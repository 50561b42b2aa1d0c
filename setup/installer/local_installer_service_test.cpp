/*
 * Tests the local installer service end to end on a test environment. Each test builds a fixture
 * package, installs, repairs, patches or removes it through the public calls, and checks files,
 * registry records, manifest, log lines and messages. TMachine snapshots the target folder, the
 * installer folder and the registry, so failed, cancelled, killed and removed calls can be
 * compared with the machine before them. Wrapping environments alter free space, the clock, write
 * success or the registry connection. The message log answers chosen messages by kind and count.
 */
#include "setup/installer/local_installer_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "setup/installer/file_hash.h"
#include "setup/installer/install_lock.h"
#include "setup/installer/installer_folders.h"
#include "setup/installer/manifest.h"
#include "setup/installer/progress_message.h"
#include "setup/installer/result_codes.h"
#include "setup/installer/test_support.h"
#include "setup/testing/file_helpers.h"

namespace setup::installer {
namespace {

using setup::testing::FileExists;
using setup::testing::ReadBytes;
using setup::testing::TFaultInjectionEnvironment;
using setup::testing::TTestEnvironment;
using setup::testing::WriteBytes;
using testing::FolderSnapshot;
using testing::kFixtureProduct;
using testing::RegistrySnapshot;
using testing::TMessageLog;
using testing::TPackageFixture;

using TFolder = std::map<std::string, std::string>;

// A stub that reports whatever programs the test sets and records every path it is asked about, so
// tests can check that the replaced files were queried.
class TNoFileUsage : public IFileUsage {
public:
  std::vector<std::string> ProgramsUsing(const std::vector<std::string>& paths) override {
    Asked.insert(Asked.end(), paths.begin(), paths.end());
    return Programs;
  }
  std::vector<std::string> Programs;
  std::vector<std::string> Asked;
};

// Free space and the local time as the test says; everything else forwarded.
class TSpaceEnvironment : public TEnvironmentWrapper {
public:
  using TEnvironmentWrapper::TEnvironmentWrapper;
  // A set value overrides the wrapped environment; an unset one forwards to it.
  std::optional<std::uint64_t> FreeSpace(const std::string& path) override {
    if (Free) return Free;
    return TEnvironmentWrapper::FreeSpace(path);
  }
  // A fixed clock makes ActionStart times and InstallDate predictable.
  TLocalTime LocalTime(std::int64_t seconds) override {
    if (Clock) return *Clock;
    return TEnvironmentWrapper::LocalTime(seconds);
  }
  std::optional<std::uint64_t> Free;
  std::optional<TLocalTime> Clock;
};

class ServiceTest : public ::testing::Test {
protected:
  // Points the installer folder into the test root through SCRIVET_INSTALLER_DIR. The fixture has
  // one component, MAIN, with three files, one of them executable.
  ServiceTest() {
    Environment.SetVariable("SCRIVET_INSTALLER_DIR", Environment.Path("installer"));
    Target = Environment.Path("programs/Fixture");
    Data = Environment.Path("media/data");
    Package = Environment.Path("media/setup.msi");
    Fixture.Properties = {{"A1000001", "TRUE"}};
    Fixture.AddInstallFiles("1000001", "MAIN");
    Fixture.AddFile("1000001", "MAIN", "app.sh", "#!/bin/sh\necho app\n");
    Fixture.Files.back().Executable = true;
    Fixture.AddFile("1000001", "MAIN", "lib/core.txt", "core library");
    Fixture.AddFile("1000001", "MAIN", "lib/deep/data.bin", std::string(3000, '\x01'));
    UseService(Environment);
    // Every user's hive has its "Software" key; removal leaves it.
    Environment.Registry().CreateKey(THive::CurrentUser, "Software");
  }

  // Replaces the service, for example to run on a wrapping environment. Usage is reset to the new
  // stub, since the old one is destroyed with the old service. Every message kind except
  // ResolveSource reaches the message log.
  void UseService(IEnvironment& environment) {
    auto usage = std::make_unique<TNoFileUsage>();
    Usage = usage.get();
    Service = std::make_unique<TLocalInstallerService>(environment, std::move(usage));
    Service->SetMessageHandler(Messages.Handler(), kMessageFilterAllButResolveSource);
    Service->SetLogSink([this](const std::string& line) { Log.push_back(line); });
  }

  // Quotes TARGETDIR and SourceDir and appends `extra`.
  std::string CommandLine(const std::string& extra = "") const {
    return "TARGETDIR=\"" + Target + "\" SourceDir=\"" + Data + "\" " + extra;
  }
  // Writes the package and its data again each time, so fixture changes made after an earlier
  // install take effect.
  unsigned Install(const std::string& extra = "") {
    Fixture.Write(Package, Data);
    return Service->InstallProduct(Package, CommandLine(extra));
  }
  std::string Record(const std::string& name) {
    return Environment.Registry()
        .ReadString(THive::CurrentUser, kProductsKeyUser + std::string(kFixtureProduct), name)
        .value_or("<none>");
  }
  TManifest Manifest() {
    TManifest manifest;
    EXPECT_TRUE(ParseManifest(ReadBytes(ManifestPath(Environment, kFixtureProduct)), manifest));
    return manifest;
  }
  // The machine as far as an installation can change it.
  struct TMachine {
    TFolder Target, Installer;
    std::vector<std::string> Registry;
    bool operator==(const TMachine&) const = default;
    friend void PrintTo(const TMachine& machine, std::ostream* out) {
      for (const auto& [path, entry] : machine.Target)
        *out << "\n  target " << path << ": " << entry.substr(0, 40);
      for (const auto& [path, entry] : machine.Installer)
        *out << "\n  installer " << path << ": " << entry.substr(0, 40);
      for (const std::string& line : machine.Registry) *out << "\n  " << line;
    }
  };
  // Reads the three parts fresh on each call, so snapshots taken before and after a call can be
  // compared.
  TMachine Machine() {
    return {FolderSnapshot(Target), FolderSnapshot(Environment.Path("installer")),
            RegistrySnapshot(Environment.Registry())};
  }
  bool Logged(const std::string& line) const { return std::find(Log.begin(), Log.end(), line) != Log.end(); }

  TTestEnvironment Environment;
  TPackageFixture Fixture;
  std::string Target, Data, Package;
  TMessageLog Messages;
  std::vector<std::string> Log;
  TNoFileUsage* Usage = nullptr;
  std::unique_ptr<TLocalInstallerService> Service;
};

TEST_F(ServiceTest, InstallCopiesTheFilesAndRecordsTheProduct) {
  TSpaceEnvironment machine(Environment);
  machine.Clock = TLocalTime{2026, 3, 4, 9, 5, 7};
  UseService(machine);
  ASSERT_EQ(Install(), kResultSuccess);
  // Each entry is kind, mode, then contents. 493 and 420 are 0755 and 0644 in decimal, so app.sh
  // and the folders are executable.
  EXPECT_EQ(FolderSnapshot(Target),
            (TFolder{{"app.sh", "file 493 #!/bin/sh\necho app\n"},
                     {"lib", "folder 493"},
                     {"lib/core.txt", "file 420 core library"},
                     {"lib/deep", "folder 493"},
                     {"lib/deep/data.bin", "file 420 " + std::string(3000, '\x01')}}));
  EXPECT_EQ(Service->QueryProductState(kFixtureProduct), 5);
  EXPECT_EQ(Record("PackageCode"), testing::kFixturePackageCode);
  EXPECT_EQ(Record("ProductName"), "Fixture Product");
  EXPECT_EQ(Record("VersionString"), "1.0.0");
  EXPECT_EQ(Record("InstallLocation"), Target);
  EXPECT_EQ(Record("InstallSource"), Data);
  EXPECT_EQ(Record("InstallDate"), "20260304");
  // The package given is a temporary copy: the record must not point at it.
  EXPECT_EQ(Record("LocalPackage"), "<none>");
  EXPECT_EQ(Service->Products(), std::vector<std::string>{kFixtureProduct});

  const TManifest manifest = Manifest();
  const TManifestItem* core = manifest.Find(TManifestKind::File, Target + "/lib/core.txt");
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->Source, Data + "/1000001/lib/core.txt");
  // 12 is the length of "core library".
  EXPECT_EQ(core->Size, 12u);
  EXPECT_EQ(core->Sha256, Sha256Hex("core library"));
  EXPECT_EQ(core->Component, "MAIN");
  EXPECT_NE(manifest.Find(TManifestKind::Folder, Target + "/lib/deep"), nullptr);
  EXPECT_NE(manifest.Find(TManifestKind::RegistryKey,
                          "HKEY_CURRENT_USER\\" + std::string(kProductsKeyUser) + kFixtureProduct),
            nullptr);

  // Progress: a reset with the total, then reports that reach it.
  TProgressState progress;
  for (const std::string& text : Messages.TextsOf(TMessageKind::Progress))
    progress.Apply(ParseProgressFields(text));
  // The reports, applied after the reset, end exactly at the total.
  EXPECT_EQ(progress.Position, progress.Total);
  EXPECT_EQ(Messages.TextsOf(TMessageKind::Progress).front(), ProgressText(0, progress.Total, 0, 1));
  std::vector<std::string> actions;
  for (const std::string& text : Messages.TextsOf(TMessageKind::ActionStart)) {
    EXPECT_EQ(text.substr(0, 17), "Action 09:05:07: ");
    actions.push_back(text.substr(text.find(". ") + 2));
  }
  EXPECT_EQ(actions,
            (std::vector<std::string>{"Validating install", "Copying new files", "Registering product"}));
  // 19 is the length of app.sh's contents, "#!/bin/sh\n" (10) plus "echo app\n" (9).
  EXPECT_EQ(Messages.TextsOf(TMessageKind::ActionData)[1],
            "File: app.sh, Directory: " + Target + ", Size: 19");
  EXPECT_EQ(Messages.Messages.front().first, TMessageKind::Initialize);
  EXPECT_EQ(Messages.Messages.back().first, TMessageKind::Terminate);
  EXPECT_TRUE(Logged("Product: Fixture Product -- Installation completed successfully."));
  EXPECT_TRUE(Logged("Installer call ended: 0 The operation completed successfully."));
}

// lib/user-notes.txt makes Target and lib exist before the product, so removal must keep both
// while deleting everything the install added.
TEST_F(ServiceTest, RemoveLeavesOnlyWhatWasThereBefore) {
  WriteBytes(Target + "/lib/user-notes.txt", "mine");
  const TMachine before = Machine();
  ASSERT_EQ(Install(), kResultSuccess);
  ASSERT_EQ(Service->InstallProduct(Package, "REMOVE=ALL"), kResultSuccess);
  TMachine after = Machine();
  // The lock file, made by the first call, is the one difference allowed.
  after.Installer.erase("install.lock");
  EXPECT_EQ(after, before);
  EXPECT_EQ(Service->QueryProductState(kFixtureProduct), -1);
  EXPECT_EQ(Service->InstallProduct(Package, "REMOVE=ALL"), kResultProductNotInstalled);

  // Folders that were there before the product stay, even when empty.
  ASSERT_EQ(Install(), kResultSuccess);
  ::unlink((Target + "/lib/user-notes.txt").c_str());
  // With the user's note gone, lib is empty but stays, since it was there before the first
  // install.
  ASSERT_EQ(Service->InstallProduct(Package, "REMOVE=ALL"), kResultSuccess);
  EXPECT_EQ(FolderSnapshot(Target), (TFolder{{"lib", "folder 493"}}));
}

// DOCS is installed first, then its selection is turned off for the repair. The repair must
// neither remove DOCS nor overwrite the file the user changed.
TEST_F(ServiceTest, RepairBringsBackWhatIsMissingAndRemovesNothing) {
  Fixture.Properties.emplace_back("A2000002", "TRUE");
  Fixture.AddInstallFiles("2000002", "DOCS", "$TARGETDIR$/docs");
  Fixture.AddFile("2000002", "DOCS", "guide.txt", "guide");
  ASSERT_EQ(Install(), kResultSuccess);
  ::unlink((Target + "/lib/core.txt").c_str());
  WriteBytes(Target + "/app.sh", "changed by the user");
  // The repair run passes the documentation's command over: what it installed stays.
  ASSERT_EQ(Install("A2000002=FALSE REINSTALL=ALL REINSTALLMODE=vomus"), kResultSuccess);
  EXPECT_EQ(ReadBytes(Target + "/lib/core.txt"), "core library");
  EXPECT_EQ(ReadBytes(Target + "/app.sh"), "changed by the user");
  EXPECT_EQ(ReadBytes(Target + "/docs/guide.txt"), "guide");
  EXPECT_NE(Manifest().Find(TManifestKind::File, Target + "/docs/guide.txt"), nullptr);

  // "a" replaces every file, changed ones too.
  ASSERT_EQ(Install("REINSTALL=ALL REINSTALLMODE=amus"), kResultSuccess);
  EXPECT_EQ(ReadBytes(Target + "/app.sh"), "#!/bin/sh\necho app\n");
  // A missing package fails as open-failed before the record is looked up.
  EXPECT_EQ(Service->InstallProduct(Environment.Path("media/other.msi"), "REINSTALL=ALL"),
            kResultPackageOpenFailed);
}

// REMOVE=DOCS together with REINSTALL stays a reinstall and removes only what DOCS installed,
// including its folders and its manifest entries.
TEST_F(ServiceTest, ModifyRemovesWhatBelongsToDeselectedComponents) {
  Fixture.Properties.emplace_back("A2000002", "TRUE");
  Fixture.AddInstallFiles("2000002", "DOCS", "$TARGETDIR$/docs");
  Fixture.AddFile("2000002", "DOCS", "guide.txt", "guide");
  Fixture.AddFile("2000002", "DOCS", "samples/one.txt", "1");
  ASSERT_EQ(Install(), kResultSuccess);
  ASSERT_EQ(Install("A2000002=FALSE REINSTALL=ALL REMOVE=DOCS"), kResultSuccess);
  EXPECT_FALSE(FileExists(Target + "/docs"));
  EXPECT_EQ(ReadBytes(Target + "/lib/core.txt"), "core library");
  const TManifest manifest = Manifest();
  EXPECT_EQ(manifest.Find(TManifestKind::File, Target + "/docs/guide.txt"), nullptr);
  EXPECT_EQ(manifest.Find(TManifestKind::Folder, Target + "/docs"), nullptr);
  EXPECT_NE(manifest.Find(TManifestKind::File, Target + "/app.sh"), nullptr);

  // Selected again later, it comes back.
  ASSERT_EQ(Install("REINSTALL=ALL"), kResultSuccess);
  EXPECT_EQ(ReadBytes(Target + "/docs/samples/one.txt"), "1");
}

TEST_F(ServiceTest, PatchReplacesAndAddsFilesAndIsRecorded) {
  ASSERT_EQ(Install(), kResultSuccess);
  TPackageFixture patch;
  patch.PackageCode = "{9A8B7C6D-5E4F-4321-8765-43210FEDCBA9}";
  patch.AddInstallFiles("1000001", "MAIN");
  patch.AddFile("1000001", "MAIN", "lib/core.txt", "core library, fixed");
  patch.AddFile("1000001", "MAIN", "lib/added.txt", "new in the patch");
  const std::string patchData = Environment.Path("patch/data");
  const std::string patchPath = Environment.Path("patch/setup.msp");
  patch.Write(patchPath, patchData);

  // The patch's data is found through SRCDIR instead of SourceDir.
  const std::string line = "TARGETDIR=\"" + Target + "\" SRCDIR=\"" + patchData + "\"";
  ASSERT_EQ(Service->ApplyPatch(patchPath, line), kResultSuccess);
  EXPECT_EQ(ReadBytes(Target + "/lib/core.txt"), "core library, fixed");
  EXPECT_EQ(ReadBytes(Target + "/lib/added.txt"), "new in the patch");
  EXPECT_EQ(ReadBytes(Target + "/app.sh"), "#!/bin/sh\necho app\n");
  EXPECT_EQ(Record("Patches"), patch.PackageCode);
  // The patch keeps the installed package code; only Patches records the patch.
  EXPECT_EQ(Record("PackageCode"), testing::kFixturePackageCode);
  EXPECT_EQ(Manifest().Patches, std::vector<std::string>{patch.PackageCode});
  EXPECT_EQ(Manifest().Find(TManifestKind::File, Target + "/lib/core.txt")->Sha256,
            Sha256Hex("core library, fixed"));

  ASSERT_EQ(Service->InstallProduct(Package, "REMOVE=ALL"), kResultSuccess);
  // Target did not exist before the install, so removal after the patch deletes it, including the
  // file the patch added.
  EXPECT_FALSE(FileExists(Target));
  // With no record left, the patch fails as not installed, and a missing patch file fails as
  // patch-open-failed.
  EXPECT_EQ(Service->ApplyPatch(patchPath, line), kResultProductNotInstalled);
  EXPECT_EQ(Service->ApplyPatch(Environment.Path("patch/none.msp"), line), kResultPatchOpenFailed);
}

// Allows one more write in each run until the install succeeds. Every failed run must return
// install failure, leave the machine as before and have refused at least one write, whose path is
// collected. The bound of 1000 stops the loop if it never succeeds.
TEST_F(ServiceTest, AFailureAtAnyWriteOfA200FileInstallLeavesTheMachineAsItWas) {
  Fixture.Files.clear();
  for (int i = 0; i < 200; ++i) {
    const std::string name = "part" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".dat";
    Fixture.AddFile("1000001", "MAIN", name, "contents of " + name);
    // Every tenth file replaces one that is there already.
    if (i % 10 == 3) WriteBytes(Target + "/" + name, "older " + name);
  }
  Fixture.Write(Package, Data);
  // A first call makes the installer folder and its lock file.
  ASSERT_EQ(Service->InstallProduct(Package, "REMOVE=ALL"), kResultProductNotInstalled);
  const TMachine before = Machine();

  TFaultInjectionEnvironment faulty(Environment);
  UseService(faulty);
  int writes = 0;
  std::set<std::string> failedAt;  // the write that failed first, in each run
  for (;; ++writes) {
    faulty.DiskFull = false;
    faulty.WritesBeforeDiskFull = writes;
    const std::size_t refused = faulty.Refused().size();
    const unsigned result = Service->InstallProduct(Package, CommandLine());
    if (result == kResultSuccess) break;
    ASSERT_EQ(result, kResultInstallFailure) << "failure after " << writes << " writes";
    ASSERT_EQ(Machine(), before) << "failure after " << writes << " writes";
    ASSERT_GT(faulty.Refused().size(), refused);
    failedAt.insert(faulty.Refused()[refused]);
    ASSERT_LT(writes, 1000);
  }
  // Every file's copy failed once (and every write of the journal and the records).
  for (const TPackageFixture::TFile& file : Fixture.Files)
    EXPECT_EQ(failedAt.count(Target + "/" + file.Target), 1u) << file.Target;
  // The journal and the manifest were each the first refused write in at least one run.
  EXPECT_GT(failedAt.count(JournalPath(Environment)), 0u);
  EXPECT_GT(failedAt.count(ManifestPath(Environment, kFixtureProduct)), 0u);
  // The last run succeeded, so the file that existed before was replaced.
  EXPECT_EQ(ReadBytes(Target + "/part3/file3.dat"), "contents of part3/file3.dat");
  EXPECT_EQ(Service->QueryProductState(kFixtureProduct), 5);
}

// The message's 3031 bytes are the three files' sizes, 19 + 12 + 3000. With 1000 free the call
// fails before writing, so only the lock file differs.
TEST_F(ServiceTest, NotEnoughFreeSpaceStopsBeforeAnythingChanges) {
  TSpaceEnvironment small(Environment);
  small.Free = 1000;
  UseService(small);
  Fixture.Write(Package, Data);
  const TMachine before = Machine();
  EXPECT_EQ(Service->InstallProduct(Package, CommandLine()), kResultInstallFailure);
  TMachine after = Machine();
  after.Installer.erase("install.lock");
  EXPECT_EQ(after, before);
  EXPECT_EQ(
      Messages.TextsOf(TMessageKind::OutOfDiskSpace),
      std::vector<std::string>{"There is not enough disk space in " +
                               Environment.Root().substr(0, Environment.Root().size() - 1) +
                               "/programs for the installation: it needs 3031 bytes, 1000 bytes are free."});

  // Retry after space was made.
  Messages.Answers[{TMessageKind::OutOfDiskSpace, 2}] = kAnswerRetry;
  Messages.Counts.clear();
  Messages.Answers[{TMessageKind::OutOfDiskSpace, 1}] = kAnswerRetry;
  // With Free unset, FreeSpace forwards to the real environment for the next call.
  small.Free.reset();
  EXPECT_EQ(Service->InstallProduct(Package, CommandLine()), kResultSuccess);
}

// Cancel is answered to the 20th Progress message, counting the reset, so the call stops part way
// through the 40 files. The rollback must restore f7's earlier contents, and no further Progress
// message may follow the cancel.
TEST_F(ServiceTest, ACancelHalfWayRollsBack) {
  Fixture.Files.clear();
  for (int i = 0; i < 40; ++i) Fixture.AddFile("1000001", "MAIN", "f" + std::to_string(i), std::to_string(i));
  WriteBytes(Target + "/f7", "was here");
  Fixture.Write(Package, Data);
  ASSERT_EQ(Service->InstallProduct(Package, "REMOVE=ALL"), kResultProductNotInstalled);
  const TMachine before = Machine();
  Messages.Counts.clear();
  Messages.Answers[{TMessageKind::Progress, 20}] = kAnswerCancel;
  EXPECT_EQ(Service->InstallProduct(Package, CommandLine()), kResultUserExit);
  EXPECT_EQ(Machine(), before);
  EXPECT_TRUE(Logged("Product: Fixture Product -- Installation failed."));
  EXPECT_EQ(Messages.Counts[TMessageKind::Progress], 20);
}

// Cancelling at the sixth ActionData with DISABLEROLLBACK keeps the file already copied. No record
// is written, since registration never ran, and no journal file exists, since nothing was
// journaled.
TEST_F(ServiceTest, RollbackCanBeTurnedOff) {
  Messages.Answers[{TMessageKind::ActionData, 6}] = kAnswerCancel;
  EXPECT_EQ(Install("DISABLEROLLBACK=1"), kResultUserExit);
  EXPECT_EQ(ReadBytes(Target + "/app.sh"), "#!/bin/sh\necho app\n");
  EXPECT_EQ(Service->QueryProductState(kFixtureProduct), -1);
  EXPECT_FALSE(FileExists(JournalPath(Environment)));
}

// The child takes the lock and reports through one pipe, then waits on the other. While it holds
// the lock the call must be busy and create nothing; after the child exits the lock is free again.
TEST_F(ServiceTest, AnotherProcessHoldingTheLockMakesTheCallBusy) {
  Fixture.Write(Package, Data);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<TInstallLock> lock;
    const bool locked = TInstallLock::Acquire(InstallLockPath(Environment), lock).Ok();
    char byte = locked ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(done[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(Service->InstallProduct(Package, CommandLine()), kResultInstallBusy);
  EXPECT_FALSE(FileExists(Target));
  (void)!::write(done[1], &byte, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(Service->InstallProduct(Package, CommandLine()), kResultSuccess);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// The registry store opened afresh: a child process must not use its parent's connection.
class TFreshRegistryEnvironment : public TEnvironmentWrapper {
public:
  // Opens its own registry store in `folder`, so the forked child does not share the parent's
  // store object.
  TFreshRegistryEnvironment(IEnvironment& target, const std::string& folder)
      : TEnvironmentWrapper(target),
        FRegistry(OpenRegistryStore(TRegistryStoreOptions{folder, "", "", true})) {}
  IRegistry& Registry() override { return *FRegistry; }

private:
  std::unique_ptr<IRegistry> FRegistry;
};

// The child ends itself with _exit at the 15th ActionData. _exit runs no destructors, so no
// rollback runs and the journal stays as after a crash. The parent's next call, a removal of a
// product that is not installed, must still recover that journal and restore the machine.
TEST_F(ServiceTest, AnInstallationKilledHalfWayIsRolledBackByTheNextCall) {
  Fixture.Files.clear();
  for (int i = 0; i < 30; ++i) Fixture.AddFile("1000001", "MAIN", "f" + std::to_string(i), std::to_string(i));
  WriteBytes(Target + "/f3", "was here");
  Fixture.Write(Package, Data);
  ASSERT_EQ(Service->InstallProduct(Package, "REMOVE=ALL"), kResultProductNotInstalled);
  const TMachine before = Machine();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TFreshRegistryEnvironment fresh(Environment, Environment.Path("registry"));
    TLocalInstallerService service(fresh, std::make_unique<TNoFileUsage>());
    int files = 0;
    service.SetMessageHandler(
        [&](std::uint32_t type, const std::string&) {
          if (MessageKindOf(type) == TMessageKind::ActionData && ++files == 15) ::_exit(9);
          return kAnswerOk;
        },
        kMessageFilterAllButResolveSource);
    service.InstallProduct(Package, CommandLine());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  ASSERT_TRUE(FileExists(JournalPath(Environment)));
  EXPECT_NE(Machine(), before);

  EXPECT_EQ(Service->InstallProduct(Package, "REMOVE=ALL"), kResultProductNotInstalled);
  EXPECT_EQ(Machine(), before);
  EXPECT_TRUE(Logged("Rolled back Installation of Fixture Product " + std::string(kFixtureProduct) +
                     " that was stopped before it finished."));
}

// TARGETDIR comes from the table, is overridden by the property file, and then by the command
// line. FOLDER comes only from the file. $QUOTE$ in table values turns back into an apostrophe.
TEST_F(ServiceTest, PropertiesComeFromTheTableThePropertyFileAndTheCommandLine) {
  Fixture.Properties.emplace_back("TARGETDIR", "/nowhere");
  Fixture.Properties.emplace_back("GREETING", "it$QUOTE$s the table");
  Fixture.AddAction("3000003", "Create Folder", "MAIN", {"$TARGETDIR$/$FOLDER$"});
  Fixture.Properties.emplace_back("A3000003", "TRUE");
  Fixture.Write(Package, Data);
  WriteBytes(
      Environment.Path("tmp/") + kFixtureProduct,
      "FOLDER\r\nfrom-file\r\n$ex\r\nTARGETDIR\r\n/also/nowhere\r\n$ex\r\nDB_PASSWORD\r\nsecret\r\n$ex\r\n");
  // The logged line masks API_TOKEN and quotes the empty NONE and SAY, whose inner quotes stay
  // doubled. The secret values must appear in no log line at all.
  ASSERT_EQ(Service->InstallProduct(Package, CommandLine("API_TOKEN=\"hidden value\" NONE=\"\" SAY=\"a \"\"b\"\"\"")),
            kResultSuccess);
  // The command line is logged as it reads back.
  EXPECT_TRUE(Logged("InstallProduct: " + Package + " TARGETDIR=" + Target + " SourceDir=" + Data +
                     " API_TOKEN=********** NONE=\"\" SAY=\"a \"\"b\"\"\""));
  EXPECT_TRUE(IsFolder(Environment, Target + "/from-file"));
  EXPECT_TRUE(Logged("Property(S): GREETING = it's the table"));
  EXPECT_TRUE(Logged("Property(S): DB_PASSWORD = **********"));
  EXPECT_TRUE(Logged("Property(S): API_TOKEN = **********"));
  for (const std::string& line : Log) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("hidden value"), std::string::npos) << line;
  }
}

// A relative path that climbs out of the target is refused before anything is written.
TEST_F(ServiceTest, PackagePathsThatWouldLeaveTheTargetAreRefused) {
  Fixture.Files.back().Target = "../escaped.txt";
  EXPECT_EQ(Install(), kResultInstallFailure);
  EXPECT_EQ(Messages.TextsOf(TMessageKind::Error),
            std::vector<std::string>{
                "The file F3 of the package names a place outside its folder: \"../escaped.txt\""});
  EXPECT_FALSE(FileExists(Target));

  // With the file's target restored, a symlink at Target/lib must stop the write through it, and
  // the link's destination must never be created.
  Fixture.Files.back().Target = "lib/deep/data.bin";
  ::mkdir(Environment.Path("programs").c_str(), 0755);
  ::mkdir(Target.c_str(), 0755);
  ::symlink(Environment.Path("elsewhere").c_str(), (Target + "/lib").c_str());
  EXPECT_EQ(Install(), kResultInstallFailure);
  EXPECT_EQ(Messages.TextsOf(TMessageKind::Error).back(),
            "The file " + Target + "/lib/core.txt would be written through the link " + Target + "/lib");
  EXPECT_FALSE(FileExists(Environment.Path("elsewhere")));
}

TEST_F(ServiceTest, ADamagedSourceFileFailsTheInstallation) {
  Fixture.Write(Package, Data);
  // One byte shorter than the recorded 12, so the install fails before any file or record is
  // written.
  WriteBytes(Data + "/1000001/lib/core.txt", "core librar");
  EXPECT_EQ(Service->InstallProduct(Package, CommandLine()), kResultInstallFailure);
  EXPECT_EQ(
      Messages.TextsOf(TMessageKind::Error),
      std::vector<std::string>{"The file " + Data +
                               "/1000001/lib/core.txt is damaged: it has 11 bytes, the package records 12."});
  EXPECT_FALSE(FileExists(Target));
  EXPECT_EQ(Service->QueryProductState(kFixtureProduct), -1);
}

// An action this system cannot carry out but that has no effect is logged and passes. One that
// needs real work fails the call once it is selected, here through the command line.
TEST_F(ServiceTest, ActionsThisServiceCannotCarryOutFailInsteadOfPassing) {
  Fixture.AddAction("4000004", "Write Registry", "MAIN", {"1", "SOFTWARE\\X", "Name", "Value", "REG_SZ"});
  Fixture.AddAction("5000005", "Create ODBC DSN", "MAIN", {});
  Fixture.Properties.emplace_back("A5000005", "TRUE");
  // The password a service action is passed is a secret, whatever its name.
  Fixture.AddAction("6000006", "Install Service", "MAIN", {});
  Fixture.Properties.emplace_back("P6000006_7", "svc-pass");
  ASSERT_EQ(Install(), kResultSuccess);
  EXPECT_TRUE(Logged("Create ODBC DSN (5000005) has no effect on this system."));
  EXPECT_TRUE(Logged("Property(S): P6000006_7 = **********"));
  EXPECT_EQ(Install("A4000004=TRUE REINSTALL=ALL"), kResultInstallFailure);
  EXPECT_EQ(Messages.TextsOf(TMessageKind::Error),
            std::vector<std::string>{
                "Write Registry (4000004) cannot be carried out by this version of the installer service."});
}

TEST_F(ServiceTest, LocalFilesAreCopiedMovedAndDeleted) {
  const std::string home = Environment.Path("home/");
  WriteBytes(home + "settings.ini", "settings");
  WriteBytes(home + "old/a.log", "a");
  WriteBytes(home + "old/b.LOG", "b");
  WriteBytes(home + "old/keep.txt", "keep");
  WriteBytes(home + "move-me.txt", "moving");
  // Copy, move and two deletes, all selected. After removal, the moved file returns home, the
  // copied original stays, the deleted logs stay deleted, and run.tmp goes with the target.
  Fixture.AddAction("6000006", "Copy/Move Local Files", "MAIN", {"", "COPY", ""});
  Fixture.AddAction("7000007", "Copy/Move Local Files", "MAIN", {"", "MOVE", ""});
  Fixture.AddAction("8000008", "Delete Files", "MAIN", {"", "", "TRUE", "FALSE"});
  Fixture.AddAction("9000009", "Delete Files", "MAIN", {"$TARGETDIR$/*.tmp", "", "FALSE", "TRUE"});
  for (const char* header : {"6000006", "7000007", "8000008", "9000009"})
    Fixture.Properties.emplace_back("A" + std::string(header), "TRUE");
  Fixture.Properties.emplace_back("P6000006_1", home + "settings.ini");
  Fixture.Properties.emplace_back("P6000006_2", Target + "/config/");
  Fixture.Properties.emplace_back("P7000007_1", home + "move-me.txt");
  Fixture.Properties.emplace_back("P7000007_2", Target + "/moved.txt");
  Fixture.Properties.emplace_back("P8000008_1", home + "old/*.log");
  const TFolder homeBefore = FolderSnapshot(home);
  ASSERT_EQ(Install(), kResultSuccess);
  EXPECT_EQ(ReadBytes(Target + "/config/settings.ini"), "settings");
  EXPECT_EQ(ReadBytes(Target + "/moved.txt"), "moving");
  EXPECT_FALSE(FileExists(home + "move-me.txt"));
  EXPECT_FALSE(FileExists(home + "old/a.log"));
  // The *.log pattern also deletes b.LOG.
  EXPECT_FALSE(FileExists(home + "old/b.LOG"));
  EXPECT_TRUE(FileExists(home + "old/keep.txt"));
  WriteBytes(Target + "/run.tmp", "made by the program");

  ASSERT_EQ(Service->InstallProduct(Package, "REMOVE=ALL"), kResultSuccess);
  EXPECT_FALSE(FileExists(Target));
  EXPECT_EQ(ReadBytes(home + "move-me.txt"), "moving");
  EXPECT_EQ(ReadBytes(home + "settings.ini"), "settings");
  TFolder expected = homeBefore;
  expected.erase("old/a.log");
  expected.erase("old/b.LOG");
  EXPECT_EQ(FolderSnapshot(home), expected);
}

// Abort on the first files-in-use box ends the reinstall as a user exit, and the stub must have
// been asked about app.sh. Ignore on the second lets the next reinstall succeed.
TEST_F(ServiceTest, FilesInUseAreReportedBeforeTheyAreReplaced) {
  ASSERT_EQ(Install(), kResultSuccess);
  Usage->Programs = {"app.sh (process 4242)"};
  Messages.Answers[{TMessageKind::FilesInUse, 1}] = kAnswerAbort;
  EXPECT_EQ(Install("REINSTALL=ALL REINSTALLMODE=amus"), kResultUserExit);
  ASSERT_EQ(Messages.TextsOf(TMessageKind::FilesInUse).size(), 1u);
  EXPECT_EQ(
      Messages.TextsOf(TMessageKind::FilesInUse)[0],
      "The following programs use files that this installation must replace or remove. Close them and choose "
      "Retry, or choose Ignore to go on: they keep the old files until they are started again.\n"
      "app.sh (process 4242)");
  EXPECT_NE(std::find(Usage->Asked.begin(), Usage->Asked.end(), Target + "/app.sh"), Usage->Asked.end());
  Messages.Answers[{TMessageKind::FilesInUse, 2}] = kAnswerIgnore;
  EXPECT_EQ(Install("REINSTALL=ALL REINSTALLMODE=amus"), kResultSuccess);
}

TEST_F(ServiceTest, AdvertisingRecordsTheProductWithoutItsFiles) {
  ASSERT_EQ(Install("ADVERTISE=ALL"), kResultSuccess);
  EXPECT_EQ(Service->QueryProductState(kFixtureProduct), 1);
  EXPECT_FALSE(FileExists(Target));
  // ADVERTISE set to an empty value selects a plain install over the advertised record, which then
  // gets State 5 and the files.
  ASSERT_EQ(Install("ADDLOCAL=ALL ADVERTISE=\"\""), kResultSuccess);
  EXPECT_EQ(Service->QueryProductState(kFixtureProduct), 5);
  EXPECT_TRUE(FileExists(Target + "/app.sh"));
}

TEST_F(ServiceTest, PackagesThatCannotBeReadGiveTheirCodes) {
  EXPECT_EQ(Service->InstallProduct(Environment.Path("none.msi"), ""), kResultPackageOpenFailed);
  WriteBytes(Environment.Path("text.msi"), "not a database at all, just text");
  EXPECT_EQ(Service->InstallProduct(Environment.Path("text.msi"), ""), kResultPackageInvalid);
  Fixture.ProductCode = "not a guid";
  Fixture.Write(Package, Data);
  EXPECT_EQ(Service->InstallProduct(Package, ""), kResultPackageInvalid);
  // The command line is checked before the package is read, so "BROKEN" gives the command-line
  // code.
  EXPECT_EQ(Service->InstallProduct(Package, "BROKEN"), kResultInvalidCommandLine);
}

}  // namespace
}  // namespace setup::installer
