/*
 * Runs whole scripts through TInterpreterHarness against a fake installer service and checks the
 * results. The checks cover the recorded service calls, the result variables, the files of the
 * engine cache folder and the registry store. ApplyChangesTest puts an engine, a package and a
 * library in the engine folder for the cache to copy. Several cases build a fresh harness so that
 * no cache or registration carries over between runs.
 */
#include "setup/interpreter/commands_applying.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "setup/interpreter/test_support.h"
#include "setup/platform/registry_store.h"
#include "setup/testing/file_helpers.h"

namespace setup {
namespace {

using testing::TCommandSpec;
using testing::TInterpreterHarness;
using TList = std::vector<std::string>;

// Registry key prefix under which the uninstall entries are found, by title ("Demo") and by
// product code.
const char* const Uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

TCommandSpec Set(const std::string& name, const std::string& value) { return {"Set Variable", {name, value}}; }
// Parameter 1 is empty (no dialog file), parameter 2 names the result variable RESULT, and
// parameters 3 and 4 are the install and remove flags; both FALSE means advertise.
TCommandSpec Apply(bool install, bool remove) {
  return {"Apply Changes", {"", "RESULT", install ? "TRUE" : "FALSE", remove ? "TRUE" : "FALSE"}};
}

// A harness whose engine folder holds an engine, a package and a library, for the cache to copy.
class ApplyChangesTest : public ::testing::Test {
protected:
  // The three engine files that a successful install must copy byte for byte into the cache
  // folder.
  ApplyChangesTest() {
    Harness.Temp.Write("engine/setup", "engine");
    Harness.Temp.Write("engine/setup.msi", "package");
    Harness.Temp.Write("engine/wdm.lib", "library");
  }
  // Runs the commands, a Create Folder with header C1 among them when `folder` is set.
  void Run(std::vector<TCommandSpec> commands, const std::vector<std::string>& answers = {}) {
    // Each Create Folder sets the headers list to "C1" and that command's index, so its action
    // header is C1; with several, the last one wins.
    TScriptLists lists = testing::BuildScriptLists(commands);
    for (std::size_t i = 0; i < commands.size(); ++i) {
      if (commands[i].Name == "Create Folder") lists.FCommandHeaders = {"C1", std::to_string(i)};
    }
    // The display version is later split into VersionMajor 2 and VersionMinor 15 in the registry.
    lists.FDisplayVersion = "2.15.3";
    lists.FContact = "help@example.org";
    Harness.RunLists(lists, answers);
  }
  // The per-user cache folder of the harness' revision, as PopulateCache fills it.
  std::string CacheFolder() const { return Harness.Cache.Root + "user/" + Harness.State.RevisionCode + "/"; }
  std::string Value(const std::string& key, const std::string& name) {
    return Harness.Environment.Registry().ReadString(THive::CurrentUser, key, name).value_or("<none>");
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  TInterpreterHarness Harness;
};

TEST_F(ApplyChangesTest, InstallHandsTheActionsToTheServiceThenCachesAndRegisters) {
  Run({Set("TARGETDIR", "/opt/Demo"), Set("SERIAL$DRAV$DRAV$TRUE", "42"), {"Create Folder", {"$TARGETDIR$\\logs"}},
       Apply(true, false)});
  EXPECT_EQ(Harness.Var("RESULT"), "COMPLETE") << Harness.Output();
  const auto calls = Harness.FakeInstaller.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].Patch);
  // The service receives the .msi built from the support folder and the base name "setup".
  EXPECT_EQ(calls[0].Package, Harness.State.SupportFolder + "setup.msi");
  // rfind(prefix, 0) == 0 checks that the command line starts with the prefix.
  EXPECT_EQ(calls[0].CommandLine.rfind("ADDLOCAL=ALL ALLUSERS=\"\" ARPSYSTEMCOMPONENT=1 ", 0), 0u)
      << calls[0].CommandLine;

  const std::string cache = CacheFolder();
  EXPECT_EQ(testing::ReadBytes(cache + "setup"), "engine");
  EXPECT_EQ(testing::ReadBytes(cache + "setup.msi"), "package");
  EXPECT_EQ(testing::ReadBytes(cache + "wdm.lib"), "library");
  EXPECT_NE(testing::ReadBytes(cache + "setup.dat").find("SERIAL\r\n42\r\n"), std::string::npos);
  // Name and value lines in queuing order: the Create Folder's activation, its expanded folder
  // ("$TARGETDIR$\logs" becoming "/opt/Demo/logs") and the MSINTEMP that Apply queues.
  EXPECT_EQ(testing::ReadBytes(cache + "setup.par"),
            "AC1\r\nFALSE\r\nAC1\r\nTRUE\r\nPC1_1\r\n/opt/Demo/logs\r\nMSINTEMP\r\n" + Harness.Var("TEMPDIR") +
                "\r\n");
  EXPECT_EQ(testing::ReadBytes(cache + "instance.dat"),
            Harness.State.ProductCode + "\r\n" + Harness.State.RevisionCode + "\r\nDemo\r\n");
  EXPECT_TRUE(Harness.Cache.StateSaved);

  const std::string byTitle = std::string(Uninstall) + "Demo";
  // The uninstall entry by title runs the cached engine with REMOVE=TRUE MODIFY=FALSE.
  EXPECT_EQ(Value(byTitle, "UninstallString"), "\"" + cache + "setup\" REMOVE=TRUE MODIFY=FALSE");
  EXPECT_EQ(Value(byTitle, "DisplayVersion"), "2.15.3");
  EXPECT_EQ(Value(byTitle, "Contact"), "help@example.org");
  EXPECT_EQ(Value(byTitle, "InstallLocation"), "/opt/Demo");
  EXPECT_EQ(Harness.Environment.Registry().ReadNumber(THive::CurrentUser, byTitle, "VersionMajor").value_or(0), 2u);
  EXPECT_EQ(Harness.Environment.Registry().ReadNumber(THive::CurrentUser, byTitle, "VersionMinor").value_or(0), 15u);
  // A second entry keyed by product code points at the cached engine without arguments.
  EXPECT_EQ(Value(std::string(Uninstall) + Harness.State.ProductCode, "UninstallString"), cache + "setup");
  EXPECT_EQ(Value("SOFTWARE\\Brenholt\\Wendmoor\\Ident.Cache\\" + Harness.State.ProductCode, ""), cache);
}

// Service result 0 maps to COMPLETE, 3010 to REBOOT with REBOOTCOMPUTER set, and any other result
// to ERROR with the service's message in LASTERROR.
TEST_F(ApplyChangesTest, OutcomesOfTheService) {
  const struct {
    unsigned Result;
    std::string Word, LastError, Reboot;
  } cases[] = {
      {0, "COMPLETE", "", "FALSE"},
      {3010, "REBOOT", "", "TRUE"},
      {1603, "ERROR", "A fatal error occurred during the installation", "FALSE"},
      {1605, "ERROR", "This action is only valid for products that are installed", "FALSE"},
  };
  for (const auto& test : cases) {
    TInterpreterHarness harness;
    harness.FakeInstaller.QueueResults({test.Result});
    harness.Run({Apply(true, false)});
    EXPECT_EQ(harness.Var("RESULT"), test.Word) << test.Result;
    EXPECT_EQ(harness.Var("LASTERROR"), test.LastError) << test.Result;
    EXPECT_EQ(harness.Var("REBOOTCOMPUTER"), test.Reboot) << test.Result;
    // Only a successful installation is cached.
    EXPECT_EQ(std::filesystem::exists(harness.Cache.Root + "user/" + harness.State.RevisionCode + "/instance.dat"),
              test.Word != "ERROR")
        << test.Result;
  }
}

TEST_F(ApplyChangesTest, CancelFromTheProgressDisplayReachesTheService) {
  // The user cancels while the service works: the progress display publishes it, the service sees
  // it in its next message and gives up.
  TVariableManager& variables = Harness.Variables;
  // While the fake service runs, the cancel flag is set and the hook waits up to 500 × 10 ms, five
  // seconds, for the acknowledgement variable.
  Harness.FakeInstaller.SetDuringCall([&variables] {
    variables.SetValue("DRAV_IsCancelled", "TRUE");
    for (int i = 0; i < 500 && variables.GetValue("DRAV_thCancelled") != "TRUE"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  // The fake service then returns 1602, which is expected to come back as CANCEL with the
  // cancellation message.
  Harness.FakeInstaller.QueueResults({1602});
  Run({Apply(true, false)});
  EXPECT_EQ(Harness.Var("RESULT"), "CANCEL");
  EXPECT_EQ(Harness.Var("LASTERROR"), "The installation was cancelled by the user");
  // A cancelled install leaves no cache folder behind.
  EXPECT_FALSE(Exists(CacheFolder()));

  // A cancel after the service finished changes nothing.
  TInterpreterHarness late;
  // The flag is set without waiting for an acknowledgement, so the queued success stands.
  late.FakeInstaller.SetDuringCall([&late] { late.Variables.SetValue("DRAV_IsCancelled", "TRUE"); });
  late.Run({Apply(true, false)});
  EXPECT_EQ(late.Var("RESULT"), "COMPLETE");
}

TEST_F(ApplyChangesTest, RemovalTakesTheCacheAndTheRegistrationAway) {
  // Installs first so that the cache and the registration exist before the removal.
  Run({Apply(true, false)});
  ASSERT_TRUE(Exists(CacheFolder() + "setup"));
  Run({Apply(false, true)});
  EXPECT_EQ(Harness.Var("RESULT"), "COMPLETE");
  // The removal reaches the service as REMOVE=ALL.
  EXPECT_EQ(Harness.FakeInstaller.Calls().back().CommandLine.rfind("REMOVE=ALL ", 0), 0u);
  EXPECT_FALSE(Exists(CacheFolder()));
  EXPECT_TRUE(Harness.Cache.CacheRemoved);
  EXPECT_EQ(Value(std::string(Uninstall) + "Demo", "UninstallString"), "<none>");
  EXPECT_FALSE(Harness.Environment.Registry().KeyExists(THive::CurrentUser, std::string(Uninstall) + "Demo"));

  // SAVEDATA keeps the cache, not the registration.
  Run({Apply(true, false)});
  // With SAVEDATA true the removal keeps the cache folder but still deletes the uninstall key.
  Run({Set("SAVEDATA", "TRUE"), Apply(false, true)});
  EXPECT_TRUE(Exists(CacheFolder() + "setup"));
  EXPECT_FALSE(Harness.Environment.Registry().KeyExists(THive::CurrentUser, std::string(Uninstall) + "Demo"));
}

TEST_F(ApplyChangesTest, AdvertisingMarksTheCache) {
  Run({Apply(false, false)});
  // Both flags false reach the service as ADVERTISE=ALL and leave the "__ad" marker in the cache,
  // which a later install removes.
  EXPECT_EQ(Harness.FakeInstaller.Calls().back().CommandLine.rfind("ADVERTISE=ALL ", 0), 0u);
  EXPECT_TRUE(Exists(CacheFolder() + "__ad"));
  Run({Apply(true, false)});
  EXPECT_FALSE(Exists(CacheFolder() + "__ad"));
}

TEST_F(ApplyChangesTest, MaintenanceWithoutSourcesAsksForThem) {
  // Silent: nothing is asked, the service is not called.
  Run({Set("MAINTENANCE", "TRUE"), Set("SILENT", "TRUE"), Apply(true, false)});
  EXPECT_EQ(Harness.Var("RESULT"), "CANCEL");
  EXPECT_EQ(Harness.Var("LASTERROR"), "Original setup sources required to complete operation, sources not found");
  EXPECT_TRUE(Harness.FakeInstaller.Calls().empty());

  // A folder holding the revision's marker below "data/" becomes the data folder.
  TInterpreterHarness shown;
  const std::string media = shown.Temp.Path() + "media/";
  // The first answer, "elsewhere", has no marker, so the dialog is shown again; the second,
  // "media/", holds it under "data/".
  shown.Temp.Write("media/data/" + shown.State.RevisionCode, "");
  shown.Run({Set("MAINTENANCE", "TRUE"), Apply(true, false)}, {shown.Temp.Path() + "elsewhere", media});
  EXPECT_EQ(shown.Var("RESULT"), "COMPLETE") << shown.Output();
  EXPECT_EQ(shown.Var("DATADIR"), media + "data/");
  ASSERT_EQ(shown.FakeInstaller.Calls().size(), 1u);
  // The found sources reach the service as SRCDIR, followed by a space.
  EXPECT_NE(shown.FakeInstaller.Calls()[0].CommandLine.find("SRCDIR=" + media + "data/ "), std::string::npos);

  // A removal does not need them.
  TInterpreterHarness removal;
  // Even silent maintenance completes a removal, because a removal never needs the sources.
  removal.Run({Set("MAINTENANCE", "TRUE"), Set("SILENT", "TRUE"), Apply(false, true)});
  EXPECT_EQ(removal.Var("RESULT"), "COMPLETE");
}

TEST_F(ApplyChangesTest, PatchAppliesTheMspBesideTheDatabase) {
  // A patch needs the sources: here the package's data folder has no marker.
  Run({{"Apply Patch", {"PATCHED"}}});
  // Without the marker the patch reports CANCEL and the service is never called.
  EXPECT_EQ(Harness.Var("PATCHED"), "CANCEL");
  EXPECT_TRUE(Harness.FakeInstaller.Calls().empty());

  Harness.Temp.Write("engine/data/" + Harness.State.RevisionCode, "");
  // Two queued results: the first patch gets 0 (COMPLETE) and the next one 1603 (ERROR).
  Harness.FakeInstaller.QueueResults({0, 1603});
  Run({{"Apply Patch", {"PATCHED"}}});
  EXPECT_EQ(Harness.Var("PATCHED"), "COMPLETE");
  const auto calls = Harness.FakeInstaller.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].Patch);
  EXPECT_EQ(calls[0].Package, Harness.State.SupportFolder + "setup.msp");
  // The patch run's command line also starts with ADDLOCAL=ALL.
  EXPECT_EQ(calls[0].CommandLine.rfind("ADDLOCAL=ALL ", 0), 0u);
  // A patch leaves the engine cache to the installation.
  EXPECT_FALSE(Exists(CacheFolder()));
  Run({{"Apply Patch", {"PATCHED"}}});
  EXPECT_EQ(Harness.Var("PATCHED"), "ERROR");
}

TEST(ApplyingCommands, TransformInstanceRenewsTheCodes) {
  TInterpreterHarness harness;
  harness.Run({Set("NEWINSTANCE", "TRUE"), {"Transform Instance", {}}});
  EXPECT_NE(harness.Var("PRODUCTCODE"), harness.State.ProductCode);
  EXPECT_EQ(harness.Var("PRODUCTCODE"), harness.Cache.CachedProduct.ProductCode);
  // 38 characters is the length of a GUID in its braced text form.
  EXPECT_EQ(harness.Var("PRODUCTCODE").size(), 38u);
  EXPECT_NE(harness.Var("REVISIONCODE"), harness.State.RevisionCode);

  // One run has NEWINSTANCE false; the other has NEWINSTANCE true but a .msp in the support
  // folder. Either way the product code must stay the same.
  for (const bool patch : {false, true}) {
    TInterpreterHarness unchanged;
    if (patch) unchanged.Temp.Write("support/setup.msp", "patch");
    unchanged.Run({Set("NEWINSTANCE", patch ? "TRUE" : "FALSE"), {"Transform Instance", {}}});
    EXPECT_EQ(unchanged.Var("PRODUCTCODE"), unchanged.State.ProductCode);
  }
}

TEST(ApplyingCommands, FeatureSelectionsAreSavedAndMerged) {
  TInterpreterHarness harness;
  const std::string file = harness.Temp.Path() + "choice.dat";
  harness.Cache.ComponentLists.Names = {"DRAV-PREDEF-COMPONENT", "DOCS"};
  harness.Cache.ComponentLists.States = {"TRUE", "FALSE"};
  harness.Run({Set("COLOR$DRAV$DRAV$TRUE", "blue"), {"Save Feature Selections", {file}}});
  const std::string saved = testing::ReadBytes(file);
  // The saved file holds the component names, "$", their states, "$" and then the saved variables,
  // each on a CRLF line; the predefined component is included.
  EXPECT_EQ(saved.rfind("DRAV-PREDEF-COMPONENT\r\nDOCS\r\n$\r\nTRUE\r\nFALSE\r\n$\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("COLOR\r\nblue\r\n"), std::string::npos);

  TInterpreterHarness other;
  other.Cache.ComponentLists.Names = {"DRAV-PREDEF-COMPONENT", "DOCS"};
  other.Cache.ComponentLists.States = {"TRUE", "TRUE"};
  // Loading replaces the DOCS state (TRUE becomes FALSE) and restores COLOR; the missing second
  // file is ignored.
  other.Run({{"Load Feature Selections", {file}}, {"Load Feature Selections", {file + ".missing"}}});
  EXPECT_EQ(other.Cache.ComponentLists.States, (TList{"TRUE", "FALSE"}));
  EXPECT_EQ(other.Var("COLOR"), "blue");
}

TEST(ApplyingCommands, OutcomeWords) {
  EXPECT_EQ(ApplyOutcomeWord(0), "CANCEL");
  EXPECT_EQ(ApplyOutcomeWord(1), "COMPLETE");
  EXPECT_EQ(ApplyOutcomeWord(2), "REBOOT");
  EXPECT_EQ(ApplyOutcomeWord(255), "ERROR");
}

}  // namespace
}  // namespace setup
