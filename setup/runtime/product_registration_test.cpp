/*
 * Exercises the product registration over a temporary test environment: filling the cache folder,
 * registering and unregistering, removing the cache, finding sources and the advertised marker.
 * The fixture wires fakes and a headless interface into one TRunContext, builds a TEngineCache for
 * a single product, and puts TProductRegistration on top of that cache. Each test then reads the
 * results back from the test environment's files and current-user registry. Later steps rely on
 * earlier ones: registration needs a filled cache, and the later removals assume both.
 */
#include "setup/runtime/product_registration.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "setup/installer/fake_installer_service.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/platform/host_window.h"
#include "setup/platform/message_pump.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/shell_folders.h"
#include "setup/runtime/engine_cache.h"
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

using testing::FileExists;
using testing::ReadBytes;
using testing::WriteBytes;

const std::string kProduct = "{11111111-2222-4333-8444-555555555555}";
const std::string kRevision = "{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}";

// Stands for a system with no installed products: every product code is reported in the unknown
// state and has no information.
class TNoProducts : public IInstalledProducts {
public:
  int QueryProductState(const std::string&) override { return kInstallStateUnknown; }
  std::optional<std::string> ProductInfo(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

class ProductRegistrationTest : public ::testing::Test {
protected:
  // The package folder gets the executable and its companion files before the cache and the
  // registration are built, because PopulateCache copies them from State.EngineFolder.
  // OVERRIDECACHE places the cache folder inside the test environment.
  ProductRegistrationTest() {
    Variables.SetValue("OVERRIDECACHE", Environment.Path("cache/"));
    Variables.SetValue("TITLE", "Demo Product");
    Variables.SetValue("TARGETDIR", "/opt/Demo\\");
    State.EngineFolder = Environment.Path("package/");
    State.ExecutablePath = State.EngineFolder + "demo";
    State.BaseName = "demo";
    // Each file's contents name the file, so a copy that lands under the wrong name shows up in
    // the byte comparisons below.
    for (const char* name : {"demo", "demo.msi", "demo.res", "wdm.lib"})
      WriteBytes(State.EngineFolder + name, std::string("bytes of ") + name);
    Cache = std::make_unique<TEngineCache>(
        Run, Products,
        TCachedProduct{kProduct, kRevision, "Demo Product", 0, {"DRAV-PREDEF-COMPONENT", "0"}, "", ""});
    Registration = std::make_unique<TProductRegistration>(*Cache, Variables, State, Environment);
  }
  std::string Value(const std::string& key, const std::string& name) {
    return Environment.Registry().ReadString(THive::CurrentUser, key, name).value_or("<none>");
  }

  testing::TTestEnvironment Environment;
  TVariableManager Variables{false};
  TSetupLog Log{Environment};
  TSetupState State;
  TNoProducts Products;
  std::ostringstream Output;
  THeadlessUserInterface UserInterface{{}, Output};
  TNullHostWindow HostWindow;
  TNullMessagePump Pump;
  testing::TRecordingDialogRuntime Dialogs;
  installer::TFakeInstallerService Installer;
  // Members are initialised in declaration order, so Run has to stay below every member it refers
  // to. Cache and Registration are filled in the constructor body, after all of them exist.
  const TRunContext Run{Environment, State, Variables, Log, UserInterface, HostWindow, Pump, Dialogs, Installer};
  std::unique_ptr<TEngineCache> Cache;
  std::unique_ptr<TProductRegistration> Registration;
};

TEST_F(ProductRegistrationTest, VersionNumbers) {
  struct {
    const char* Version;
    unsigned Major, Minor;
  } const cases[] = {{"2.15.3", 2, 15}, {"7", 7, 0}, {"", 0, 0}, {"1.x", 1, 0}, {"10.20", 10, 20}};
  for (const auto& row : cases) {
    unsigned major = 9, minor = 9;
    VersionNumbers(row.Version, major, minor);
    EXPECT_EQ(major, row.Major) << row.Version;
    EXPECT_EQ(minor, row.Minor) << row.Version;
  }
}

TEST_F(ProductRegistrationTest, AnInstallationFillsTheCacheAndRegistersTheProduct) {
  const std::string cache = Environment.Path("cache/") + kRevision + "/";
  EXPECT_EQ(Registration->CacheFolder(), cache);
  // The parameters, shortcuts and language are each written as a text file named after the base
  // name, one CRLF-terminated line per item, as the reads below expect.
  Registration->PopulateCache("", {"A1000001", "TRUE"}, {"shortcut|1|target"}, "Deutsch");
  for (const char* name : {"demo", "demo.msi", "demo.res", "wdm.lib"})
    EXPECT_EQ(ReadBytes(cache + name), std::string("bytes of ") + name) << name;
  EXPECT_TRUE(FileExists(cache + "demo.dat"));
  EXPECT_EQ(ReadBytes(cache + "demo.par"), "A1000001\r\nTRUE\r\n");
  EXPECT_EQ(ReadBytes(cache + "demo.lnk"), "shortcut|1|target\r\n");
  EXPECT_EQ(ReadBytes(cache + "demo.lan"), "Deutsch\r\n");
  EXPECT_TRUE(Cache->FullWriteRequested);

  Registration->Register(
      {"Maker", "help@maker", "https://maker/help", "https://maker/update", "Notes", "2.15.3"});
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  EXPECT_EQ(Value(uninstall + "Demo Product", "UninstallString"),
            "\"" + cache + "demo\" REMOVE=TRUE MODIFY=FALSE");
  EXPECT_EQ(Value(uninstall + "Demo Product", "DisplayVersion"), "2.15.3");
  EXPECT_EQ(Value(uninstall + "Demo Product", "Publisher"), "Maker");
  // TARGETDIR was "/opt/Demo\" and is registered as "/opt/Demo/", so its backslash becomes a
  // slash.
  EXPECT_EQ(Value(uninstall + "Demo Product", "InstallLocation"), "/opt/Demo/");
  // "2.15.3" gives VersionMinor 15, stored as a number rather than a string.
  EXPECT_EQ(Environment.Registry().ReadNumber(THive::CurrentUser, uninstall + "Demo Product", "VersionMinor"),
            15u);
  EXPECT_EQ(Value(uninstall + kProduct, "UninstallString"), cache + "demo");
  EXPECT_EQ(Value(std::string(kCacheRegistrationKey) + kProduct, ""), cache);
  EXPECT_EQ(ReadBytes(cache + "instance.dat"), kProduct + "\r\n" + kRevision + "\r\nDemo Product\r\n");
  EXPECT_EQ(Registration->InstalledCopyFolder(), cache);
  State.DataPathOverride = "/media/setup";
  // A data path override takes precedence over the cache folder and gains a trailing slash.
  EXPECT_EQ(Registration->InstalledCopyFolder(), "/media/setup/");

  // A later run without a language drops the ".lan" file.
  Registration->PopulateCache("", {}, {}, "");
  EXPECT_FALSE(FileExists(cache + "demo.lan"));
}

TEST_F(ProductRegistrationTest, RemovalDeletesCacheAndRegistrationUnlessTheDataIsKept) {
  Registration->PopulateCache("", {}, {}, "");
  Registration->Register({});
  // With SAVEDATA set to "TRUE" the cache files stay and the cache stops saving.
  Variables.SetValue("SAVEDATA", "TRUE");
  Registration->RemoveCache();
  EXPECT_TRUE(FileExists(Registration->CacheFolder() + "demo"));
  EXPECT_TRUE(Cache->SavingDisabled);
  // The lowercase "true" does not keep the data, so the comparison is case-sensitive.
  Variables.SetValue("SAVEDATA", "true");
  Registration->RemoveCache();
  EXPECT_FALSE(FileExists(Registration->CacheFolder()));
  Registration->Unregister();
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  for (const std::string& key :
       {uninstall + "Demo Product", uninstall + kProduct, std::string(kCacheRegistrationKey) + kProduct})
    EXPECT_FALSE(Environment.Registry().KeyExists(THive::CurrentUser, key)) << key;
  // After Unregister no installed copy is reported.
  EXPECT_EQ(Registration->InstalledCopyFolder(), "");
}

TEST_F(ProductRegistrationTest, SourcesAreFoldersWithTheMarker) {
  const std::string media = Environment.Path("media/");
  EXPECT_EQ(Registration->SourcesIn(media), "");
  // A source folder is recognised by a file named after the revision code. The search finds it one
  // level below the given folder, and the result always ends in "/".
  WriteBytes(media + "data/" + kRevision, "");
  EXPECT_EQ(Registration->SourcesIn(media), media + "data/");
  EXPECT_EQ(Registration->SourcesIn(media + "data"), media + "data/");
  // Advertising is marked by an "__ad" folder inside the cache folder, and clearing the mark
  // deletes it.
  Registration->MarkAdvertised(true);
  EXPECT_TRUE(IsFolder(Environment, Registration->CacheFolder() + "__ad"));
  Registration->MarkAdvertised(false);
  EXPECT_FALSE(FileExists(Registration->CacheFolder() + "__ad"));
}

}  // namespace
}  // namespace setup
