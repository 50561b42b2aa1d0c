/*
 * Tests TEngineCache in a temporary test environment whose special folders, administrator flag,
 * registry and disk faults each test sets. The fixture builds the run context from fakes and
 * creates the cache lazily through Cache(), so a test adjusts FProduct, folders, registry and
 * installed-product state before its first call. Resetting FCache gives a fresh cache over the
 * same files and variables. The cases cover root selection, default target, bootstrap variables,
 * instance files, maintenance and upgrade, choice of old state file, saving after the script,
 * disk-full handling, media pruning and override checks, and also the registry-backed
 * installed-products record.
 */
#include "setup/runtime/engine_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "setup/installer/fake_installer_service.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/platform/host_window.h"
#include "setup/platform/message_pump.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/shell_folders.h"
#include "setup/runtime/installed_products.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/testing/fake_dialog_runtime.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// The fake products service answers only for kProduct, and the revision code names the cache
// sub-folder in every expected path.
const std::string kProduct = "{11111111-2222-3333-4444-555555555555}";
const std::string kRevision = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

// Any folder not in the map comes back empty, which is how a test makes a folder unknown.
class TFakeFolders : public ISpecialFolders {
public:
  std::map<TSpecialFolder, std::string> Folders;
  std::string Folder(TSpecialFolder folder) const override {
    auto it = Folders.find(folder);
    return it == Folders.end() ? "" : it->second;
  }
};

// Reports State only for kProduct, and gives a package code only while that product is in the
// default installed state.
class TFakeProducts : public IInstalledProducts {
public:
  int State = kInstallStateUnknown;
  std::string PackageCode;
  int QueryProductState(const std::string& productCode) override {
    return productCode == kProduct ? State : kInstallStateUnknown;
  }
  std::optional<std::string> ProductInfo(const std::string& productCode, const std::string& property) override {
    if (productCode != kProduct || property != "PackageCode" || State != kInstallStateDefault) return std::nullopt;
    return PackageCode;
  }
};

using testing::ReadBytes;
using testing::WriteBytes;

// The test environment with special folders of the test's choosing.
class TCacheEnvironment : public testing::TTestEnvironment {
public:
  // Only the special folders are replaced; registry, facts and files come from the base test
  // environment.
  ISpecialFolders& Folders() override { return FakeFolders; }
  TFakeFolders FakeFolders;
};

// A state file with one component selection, three folder lines and the given variable pairs.
std::string StateText(const std::string& target, const std::string& pairs) {
  // CRLF-separated lines with the target folder and the given name/value pairs at fixed places;
  // the DOCS line with 1500 gives the selected size the maintenance test expects.
  return "DRAV-PREDEF-COMPONENT\r\nDOCS\r\n$\r\nTRUE\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\n"
         "DOCS\r\n1500\r\n$\r\n" + target + "\r\nFALSE\r\nMenu\r\n\r\n" + pairs +
         "DRAV64WOW\r\nWin32\r\nOVERRIDECACHE\r\n\r\n";
}

class EngineCacheTest : public ::testing::Test {
protected:
  // Creates folders under the environment root; roaming and desktop stay unset, so the fallbacks
  // are reached only when a test sets them.
  void SetUp() override {
    FRoot = FEnvironment.Root();
    for (const char* sub : {"common", "local", "home/Documents", "opt", "engine", "registry"}) {
      fs::create_directories(FRoot / sub);
    }
    // Each folder ends with "/", as the cache code expects of special folders.
    FFolders.Folders = {{TSpecialFolder::CommonAppData, (FRoot / "common").string() + "/"},
                        {TSpecialFolder::LocalAppData, (FRoot / "local").string() + "/"},
                        {TSpecialFolder::Documents, (FRoot / "home/Documents").string() + "/"},
                        {TSpecialFolder::ProgramFiles, (FRoot / "opt").string() + "/"}};
    FLog.SetFile(FEnvironment.Path("setup.log"));
    FState.EngineFolder = (FRoot / "engine").string() + "/";
    // "demo.run" becomes the tail of UNINSTALLLINK.
    FState.ExecutablePath = FState.EngineFolder + "demo.run";
    // Cache mode 0 with empty LoadOldData and CacheSources; the component table holds only the
    // predefined component.
    FProduct = {kProduct, kRevision, "Scrivet", 0, {"DRAV-PREDEF-COMPONENT", "0"}, "", ""};
  }

  // The product is taken by value when the cache is created, so changes to FProduct after the
  // first call do not reach that cache.
  TEngineCache& Cache() {
    if (!FCache) {
      FCache = std::make_unique<TEngineCache>(FRun, FProducts, FProduct);
    }
    return *FCache;
  }

  std::string Common() const { return (FRoot / "common").string() + "/"; }
  std::string Local() const { return (FRoot / "local").string() + "/"; }
  // Only its base name "demo" matters: state files become "demo.dat" and companions "demo.lnk" and
  // "demo.par".
  std::string Database() const { return FEnvironment.Path("tmp/wdm1/demo.msi"); }

  TCacheEnvironment FEnvironment;
  // The run context uses this wrapper, so setting DiskFull makes the cache's writes fail.
  testing::TFaultInjectionEnvironment FFaults{FEnvironment};
  TSetupLog FLog{FEnvironment};
  fs::path FRoot;
  testing::TFakeSystemFacts& FFacts = FEnvironment.FakeFacts;
  TFakeFolders& FFolders = FEnvironment.FakeFolders;
  IRegistry* FRegistry = &FEnvironment.Registry();
  TFakeProducts FProducts;
  TSetupState FState;
  TVariableManager FVariables{false};
  TCachedProduct FProduct;
  std::ostringstream FOutput;
  THeadlessUserInterface FUserInterface{{}, FOutput};
  TNullHostWindow FHostWindow;
  TNullMessagePump FPump;
  testing::TRecordingDialogRuntime FDialogs;
  installer::TFakeInstallerService FInstaller;
  // Declared after every member it refers to, so those are constructed first.
  const TRunContext FRun{FFaults, FState, FVariables, FLog, FUserInterface, FHostWindow, FPump, FDialogs, FInstaller};
  std::unique_ptr<TEngineCache> FCache;
};

// With no registration, all users get the common folder and the current user the local one.
TEST_F(EngineCacheTest, CacheRootChoosesOverrideThenRegistrationThenDefaults) {
  EXPECT_EQ(Cache().CacheRoot(true), Common());
  EXPECT_EQ(Cache().CacheRoot(false), Local());

  // A registration whose last folder is another revision is ignored.
  ASSERT_TRUE(FRegistry->WriteValue(THive::CurrentUser, kCacheRegistrationKey + kProduct, "",
                                    TRegValue::String("/srv/cache/{OTHER}/")).Ok());
  EXPECT_EQ(Cache().CacheRoot(true), Common());
  // So is one that names the revision in other letters: on Linux that is another folder.
  ASSERT_TRUE(FRegistry->WriteValue(THive::CurrentUser, kCacheRegistrationKey + kProduct, "",
                                    TRegValue::String("/srv/cache/{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}/")).Ok());
  EXPECT_EQ(Cache().CacheRoot(true), Common());
  // The machine registration names the revision exactly and is read first, so its parent becomes
  // the root for both flags despite the user's entry.
  ASSERT_TRUE(FRegistry->WriteValue(THive::LocalMachine, kCacheRegistrationKey + kProduct, "",
                                    TRegValue::String("/srv/cache/" + kRevision)).Ok());
  EXPECT_EQ(Cache().CacheRoot(false), "/srv/cache/");

  // An override without a trailing slash gets one and wins over the registration.
  FVariables.SetValue("OVERRIDECACHE", "/mnt/cache");
  EXPECT_EQ(Cache().CacheRoot(true), "/mnt/cache/");
  EXPECT_EQ(Cache().CacheRoot(false), "/mnt/cache/");
}

TEST_F(EngineCacheTest, CacheRootFallsBackToRoamingThenDesktopParent) {
  // With local app data gone, roaming is used; with that gone too, the desktop's parent plus
  // "Application Data/" is used.
  FFolders.Folders.erase(TSpecialFolder::LocalAppData);
  FFolders.Folders[TSpecialFolder::RoamingAppData] = "/home/u/.config/";
  EXPECT_EQ(Cache().CacheRoot(false), "/home/u/.config/");
  FFolders.Folders.erase(TSpecialFolder::RoamingAppData);
  FFolders.Folders[TSpecialFolder::Desktop] = "/home/u/Desktop/";
  EXPECT_EQ(Cache().CacheRoot(false), "/home/u/Application Data/");
}

TEST_F(EngineCacheTest, DefaultTargetRootDependsOnAdministratorRights) {
  // Not an administrator, so the parent of Documents, the root's home folder, is used.
  EXPECT_EQ(Cache().DefaultTargetRoot(), (FRoot / "home").string() + "/");
  FFacts.Administrator = true;
  EXPECT_EQ(Cache().DefaultTargetRoot(), (FRoot / "opt").string() + "/");
}

TEST_F(EngineCacheTest, FirstInstallDefinesTheBootstrapVariables) {
  // Nothing installed and no state file gives a fresh selection with defaults; the cache lies
  // under the local folder because the user is not an administrator.
  Cache().DefineBootstrapVariables(Database());
  const std::string cache = Local() + kRevision + "/";
  const std::map<std::string, std::string> expected = {
      {"PRODUCTCODE", kProduct},
      {"REVISIONCODE", kRevision},
      {"ENGINECACHE", cache},
      {"UNINSTALLLINK", cache + "demo.run"},
      {"DATADIR", FState.EngineFolder + "data/"},
      {"NEEDSUPGRADE", "FALSE"},
      {"MAINTENANCE", "FALSE"},
      {"TARGETDIR", (FRoot / "home").string() + "/Scrivet/"},
      {"STARTMENU", "Scrivet"},
      {"ALLUSERS", "FALSE"},
      {"NEWINSTANCE", "FALSE"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(FVariables.GetValue(name), value) << name;
  // ResetToPredefined leaves only the predefined component, selected.
  EXPECT_EQ(Cache().Components().Names, TStringList{kPredefinedComponent});
  EXPECT_EQ(Cache().Components().States, TStringList{"TRUE"});
  EXPECT_EQ(FState.DataFolder, FState.EngineFolder + "data/");
  EXPECT_EQ(FState.ProductCode, kProduct);
}

// As administrator, ENGINECACHE and so DATADIR go to the common folder, while CopySource keeps the
// engine's data folder.
TEST_F(EngineCacheTest, CacheModeTwoKeepsTheDataInTheCache) {
  FProduct.CacheMode = 2;
  FFacts.Administrator = true;
  Cache().DefineBootstrapVariables(Database());
  EXPECT_EQ(FVariables.GetValue("DATADIR"), Common() + kRevision + "/");
  EXPECT_EQ(Cache().CopySource, FState.EngineFolder + "data/");
  EXPECT_EQ(FVariables.GetValue("ALLUSERS"), "TRUE");
  EXPECT_EQ(FVariables.GetValue("TARGETDIR"), (FRoot / "opt").string() + "/Scrivet/");
}

TEST_F(EngineCacheTest, InstanceFileNamesTheProduct) {
  // The file's three lines replace product code, revision code and title.
  WriteBytes(FState.EngineFolder + "instance.dat", "{PRODUCT-2}\r\n{REVISION-2}\r\nScrivet 2\r\n");
  FProducts.State = kInstallStateDefault;  // the payload's product is installed, not this instance
  Cache().DefineBootstrapVariables(Database());
  EXPECT_EQ(FVariables.GetValue("PRODUCTCODE"), "{PRODUCT-2}");
  EXPECT_EQ(FVariables.GetValue("REVISIONCODE"), "{REVISION-2}");
  EXPECT_EQ(FVariables.GetValue("STARTMENU"), "Scrivet 2");
  // The fake knows only kProduct, so the instance's product is not installed; with an instance
  // file present, NEWINSTANCE stays FALSE.
  EXPECT_EQ(FVariables.GetValue("MAINTENANCE"), "FALSE");
  EXPECT_EQ(FVariables.GetValue("NEWINSTANCE"), "FALSE");
}

TEST_F(EngineCacheTest, MaintenanceLoadsTheInstalledState) {
  FProducts.State = kInstallStateDefault;
  FProducts.PackageCode = "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}";  // same code, other letter case
  // The all-users state is used while the user has none of his own.
  const fs::path folder = Common() + kRevision;
  // The local folder has no demo.dat, so StateFileAbsent makes the state path use the common
  // folder.
  WriteBytes(folder / "demo.dat", StateText("/opt/Installed/", "SERIAL\r\n42\r\n"));
  WriteBytes(folder / "demo.lnk", "pin1\r\npin2\r\n");
  WriteBytes(folder / "demo.par", "PROP\r\nvalue\r\n");
  Cache().DefineBootstrapVariables(Database());
  // The package code equals the revision apart from case, so this is maintenance, not an upgrade;
  // without an instance file NEWINSTANCE is TRUE.
  EXPECT_EQ(FVariables.GetValue("NEEDSUPGRADE"), "FALSE");
  EXPECT_EQ(FVariables.GetValue("MAINTENANCE"), "TRUE");
  EXPECT_EQ(FVariables.GetValue("NEWINSTANCE"), "TRUE");
  EXPECT_EQ(FVariables.GetValue("TARGETDIR"), "/opt/Installed/");
  EXPECT_EQ(FVariables.GetValue("SERIAL"), "42");
  EXPECT_EQ(Cache().PersistentNames(), TStringList{"SERIAL"});
  EXPECT_EQ(Cache().Components().Names, (TStringList{kPredefinedComponent, "DOCS"}));
  // Comes from the DOCS selection written by StateText.
  EXPECT_EQ(Cache().InstalledSelectedSize, 1500);
  EXPECT_EQ(Cache().OldPinList, (TStringList{"pin1", "pin2"}));
  EXPECT_EQ(Cache().DeferredProperties(), (TStringList{"PROP", "value"}));

  // Once the user has a state of his own, that one is read.
  WriteBytes(Local() + kRevision + "/demo.dat", StateText("/home/u/Mine/", ""));
  // A fresh cache runs the start-up again and now finds the user's own file.
  FCache.reset();
  Cache().DefineBootstrapVariables(Database());
  EXPECT_EQ(FVariables.GetValue("TARGETDIR"), "/home/u/Mine/");
}

// A different package code makes this an upgrade, and LoadOldData "TRUE" loads the state found in
// the registered folder.
TEST_F(EngineCacheTest, UpgradeLoadsTheOldDataWhenAsked) {
  FProducts.State = kInstallStateDefault;
  FProducts.PackageCode = "{OLD-PACKAGE}";
  FProduct.LoadOldData = "TRUE";
  FProduct.ComponentTable = {"NEW", "9"};
  // This first registration names a folder that does not exist; it is overwritten below by one
  // under the test root.
  const std::string old = "/srv/old/" + kRevision;
  ASSERT_TRUE(FRegistry->WriteValue(THive::LocalMachine, kCacheRegistrationKey + kProduct, "",
                                    TRegValue::String(old)).Ok());
  fs::create_directories(FRoot / "srv");
  const fs::path registered = FRoot / "srv" / kRevision;
  ASSERT_TRUE(FRegistry->WriteValue(THive::LocalMachine, kCacheRegistrationKey + kProduct, "",
                                    TRegValue::String(registered.string())).Ok());
  // instance.dat is skipped as a candidate, leaving old.dat alone, so it is taken without
  // companion checks; since it is not in the engine folder, NEWINSTANCE becomes TRUE.
  WriteBytes(registered / "instance.dat", "x\r\ny\r\nz\r\n");
  WriteBytes(registered / "old.dat", StateText("/opt/Old/", "SERIAL\r\n7\r\n"));
  WriteBytes(registered / "old.lnk", "oldpin\r\n");
  Cache().DefineBootstrapVariables(Database());
  EXPECT_EQ(FVariables.GetValue("NEEDSUPGRADE"), "TRUE");
  EXPECT_EQ(FVariables.GetValue("MAINTENANCE"), "FALSE");
  EXPECT_EQ(FVariables.GetValue("NEWINSTANCE"), "TRUE");
  EXPECT_EQ(Cache().OldStateFile, (registered / "old.dat").string());
  // TARGETDIR and SERIAL come from the old state, loaded after the fresh defaults.
  EXPECT_EQ(FVariables.GetValue("TARGETDIR"), "/opt/Old/");
  EXPECT_EQ(FVariables.GetValue("SERIAL"), "7");
  EXPECT_EQ(Cache().Components().Table, (TStringList{"NEW", "9"}))
      << "old data keeps the new component table";
}

// Of two candidates, only b has an executable and the .res, .msi and .par companions.
TEST_F(EngineCacheTest, OldStateFileAmongSeveralNeedsItsCompanions) {
  const fs::path registered = FRoot / "srv" / kRevision;
  ASSERT_TRUE(FRegistry->WriteValue(THive::CurrentUser, kCacheRegistrationKey + kProduct, "",
                                    TRegValue::String(registered.string())).Ok());
  WriteBytes(registered / "a.dat", "");
  WriteBytes(registered / "b.dat", "");
  for (const char* name : {"b.res", "b.msi", "b.par", "b.lnk", "b.run"}) WriteBytes(registered / name, "");
  // Execute permission is what lets b.run count as the engine executable.
  fs::permissions(registered / "b.run", fs::perms::owner_exec, fs::perm_options::add);
  Cache().DefineBootstrapVariables(Database());
  EXPECT_EQ(Cache().OldStateFile, (registered / "b.dat").string());
}

// Not an administrator and no local state file, so saving targets the common folder.
TEST_F(EngineCacheTest, AfterTheScriptTheStateIsUpdatedOrWrittenInFull) {
  Cache().DefineBootstrapVariables(Database());
  FVariables.SetValue("SERIAL", "99");
  // Without a state file of the user's own, the state goes to the all-users cache.
  const fs::path state = Common() + kRevision + "/demo.dat";

  // Nothing persistent: nothing written, no folder made.
  Cache().ApplyRulesAfterScript(Database());
  // With no persistent names the folder is not even created.
  EXPECT_FALSE(fs::exists(state.parent_path()));

  // An update needs a state file; without one no empty folder is left behind.
  Cache().PersistentNames() = {"SERIAL"};
  // An update with no existing file writes nothing, and the folder made for it is removed again.
  Cache().ApplyRulesAfterScript(Database());
  EXPECT_FALSE(fs::exists(state.parent_path()));

  Cache().FullWriteRequested = true;
  // A full write creates folder and file with the current SERIAL.
  Cache().ApplyRulesAfterScript(Database());
  ASSERT_TRUE(fs::exists(state));
  EXPECT_NE(ReadBytes(state).find("SERIAL\r\n99\r\n"), std::string::npos);

  Cache().FullWriteRequested = false;
  FVariables.SetValue("SERIAL", "100");
  // An update of the existing file rewrites SERIAL.
  Cache().ApplyRulesAfterScript(Database());
  EXPECT_NE(ReadBytes(state).find("SERIAL\r\n100\r\n"), std::string::npos);

  // With saving disabled, the file keeps the previous value.
  Cache().SavingDisabled = true;
  FVariables.SetValue("SERIAL", "101");
  Cache().ApplyRulesAfterScript(Database());
  EXPECT_EQ(ReadBytes(state).find("SERIAL\r\n101\r\n"), std::string::npos);
  EXPECT_NE(ReadBytes(state).find("SERIAL\r\n100\r\n"), std::string::npos);
}

// A full disk while the state is saved: the old state file stays whole and the setup log says
// that the state was not saved.
TEST_F(EngineCacheTest, AStateThatCannotBeSavedIsLoggedAndTheOldFileKept) {
  // A first successful full write gives the reference contents.
  Cache().DefineBootstrapVariables(Database());
  Cache().PersistentNames() = {"SERIAL"};
  FVariables.SetValue("SERIAL", "1");
  Cache().FullWriteRequested = true;
  Cache().ApplyRulesAfterScript(Database());
  const std::string state = Common() + kRevision + "/demo.dat";
  const std::string saved = ReadBytes(state);
  ASSERT_NE(saved.find("SERIAL\r\n1\r\n"), std::string::npos);

  FVariables.SetValue("SERIAL", "2");
  // Both a full write and an update are tried with writes failing.
  FFaults.DiskFull = true;
  for (bool full : {true, false}) {
    Cache().FullWriteRequested = full;
    Cache().ApplyRulesAfterScript(Database());
    EXPECT_EQ(ReadBytes(state), saved) << full;
    // The log line names "<state>.dat" as the file written; no such file is left behind, and the
    // state file keeps its old bytes.
    EXPECT_FALSE(testing::FileExists(state + ".dat")) << full;
  }
  // One log line per failed save, so two in all.
  const std::string line = "    The product state was not saved: Cannot write " + state + ".dat: No space left on device\r\n";
  EXPECT_EQ(ReadBytes(FEnvironment.Path("setup.log")), line + line);
}

// "false" in lower case still counts; in cache mode 2, sub-folders other than OFFLINE are deleted
// while files stay.
TEST_F(EngineCacheTest, CachedSourcesAreDroppedExceptOffline) {
  FProduct.CacheMode = 2;
  FProduct.CacheSources = "false";
  const fs::path cache = Local() + kRevision;
  WriteBytes(cache / "OFFLINE" / "f", "keep");
  WriteBytes(cache / "WEB1" / "f", "drop");
  WriteBytes(cache / "demo.dat", "");
  Cache().ApplyRulesAfterScript(Database());
  EXPECT_TRUE(fs::exists(cache / "OFFLINE" / "f"));
  EXPECT_FALSE(fs::exists(cache / "WEB1"));
  EXPECT_TRUE(fs::exists(cache / "demo.dat"));
}

TEST_F(EngineCacheTest, OverrideCacheMustBeUsable) {
  // Empty is accepted, a missing folder is created, and a path below a regular file cannot be
  // created.
  EXPECT_TRUE(Cache().ApplyOverrideCache(""));
  EXPECT_TRUE(Cache().ApplyOverrideCache((FRoot / "new/cache").string()));
  EXPECT_TRUE(fs::is_directory(FRoot / "new/cache"));
  WriteBytes(FRoot / "file", "");
  EXPECT_FALSE(Cache().ApplyOverrideCache((FRoot / "file/cache").string()));
}

// A PackageCode value under the machine key marks the product installed; an empty code stays
// unknown.
TEST(InstalledProductsTest, RecordsInTheRegistryStore) {
  testing::TTempFolder temp;
  fs::path folder = temp.Path();
  TRegistryStoreOptions options;
  options.MachineHive = (folder / "machine.db").string();
  options.UserHive = (folder / "user.db").string();
  options.Administrator = true;
  auto registry = OpenRegistryStore(options);
  TRegistryInstalledProducts products(*registry);
  EXPECT_EQ(products.QueryProductState(kProduct), kInstallStateUnknown);
  EXPECT_EQ(products.QueryProductState(""), kInstallStateUnknown);
  ASSERT_TRUE(registry->WriteValue(THive::LocalMachine, kInstalledProductsKeyMachine + kProduct, "PackageCode",
                                   TRegValue::String(kRevision)).Ok());
  EXPECT_EQ(products.QueryProductState(kProduct), kInstallStateDefault);
  EXPECT_EQ(products.ProductInfo(kProduct, "PackageCode"), kRevision);
  EXPECT_EQ(products.ProductInfo(kProduct, "VersionString"), std::nullopt);
  // The user's record comes first.
  ASSERT_TRUE(registry->WriteValue(THive::CurrentUser, kInstalledProductsKeyUser + kProduct, "State",
                                   TRegValue::DWord(kInstallStateAdvertised)).Ok());
  // A State value under the user key now decides the state, while PackageCode still comes from the
  // machine record.
  EXPECT_EQ(products.QueryProductState(kProduct), kInstallStateAdvertised);
  EXPECT_EQ(products.ProductInfo(kProduct, "PackageCode"), kRevision);
}

}  // namespace
}  // namespace setup
