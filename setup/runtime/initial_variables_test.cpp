/*
 * Checks the initial-variable steps against a real TVariableManager and a fake of the system
 * facts. The fake's fixed tick 4242, date, time and registered strings make every expected value
 * exact. The fixture fills the setup state with executable, folder, package and policy paths, plus
 * the command-line pairs TITLE and EXTRA. One test runs both definition phases in order, with the
 * cache step's TARGETDIR write between them. Another covers a silent run followed by command-line
 * injection, and the last covers empty package and policy paths.
 */
#include "setup/runtime/initial_variables.h"

#include <gtest/gtest.h>

#include "setup/platform/system_facts.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

// Overrides every fact with a constant; only the administrator answer can be changed, through the
// public field.
class FakeFacts : public TSystemFacts {
public:
  bool IsAdministrator() const override { return Administrator; }
  std::string RegisteredOwner() const override { return "Ada Owner"; }
  std::string RegisteredOrganization() const override { return "Owner Ltd"; }
  std::uint64_t TickCount() const override { return 4242; }
  std::string ShortDate() const override { return "12/13/26"; }
  std::string LongTime() const override { return "01:02:03"; }
  std::string UserLocaleName() const override { return "en_US"; }
  std::string SystemLocaleName() const override { return "en_US"; }
  // Set to true by a test to make ALLUSERS come out as "TRUE".
  bool Administrator = false;
};

class InitialVariablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    FState.ExecutablePath = "/media/cd/setup";
    FState.EngineFolder = "/media/cd/";
    FState.TempFolder = "/temp/";
    FState.SupportFolder = "/temp/wdm1/";
    FState.LogFileName = "/var/log/setup.txt";
    FState.PackagePath = "/home/u/Downloads/package.run";
    // A backslash path, showing that GPOPATH comes out with "/" separators.
    FState.PolicyPath = "\\\\server\\policies\\p.dat";
    // Only copied into CMDLINE; injection reads the pairs below instead.
    FState.CommandLineRest = "/s TITLE=Custom";
    // Flattened name/value pairs. TITLE collides with a predefined variable, while EXTRA is new.
    FState.CommandLineVariables = {"TITLE", "Custom", "EXTRA", "e"};
  }
  TSetupState FState;
  TVariableManager FStore{true, &FState};
  FakeFacts FFacts;
  TProductFacts FProduct{"Scrivet", "1.2.3", "Brenholt"};
};

TEST_F(InitialVariablesTest, ThreadVariables) {
  // Only the thread step runs here, so nothing else is defined in the store.
  DefineThreadVariables(FStore, FFacts);
  const std::pair<const char*, const char*> rows[] = {
      {"DRAV_thProgress", "0"},       {"DRAV_thMax", "100"},          {"DRAV_thMin", "0"},
      {"DRAV_thProgressText", ""},    {"DRAV_thFinished", "FALSE"},   {"DRAV_thCancelled", "FALSE"},
      {"DRAV_IsCancelled", "FALSE"},  {"DRAV_LastDelegateTick", "4242"}, {"DRAV_LastActiveTick", "4242"},
  };
  for (const auto& [name, value] : rows) {
    EXPECT_TRUE(FStore.Exists(name)) << name;
    EXPECT_EQ(FStore.GetValue(name), value) << name;
  }
}

TEST_F(InitialVariablesTest, BothPhasesInOrder) {
  FFacts.Administrator = true;
  // An OVERRIDECACHE set before the Pre-Initialization step must survive it.
  FStore.SetValue("OVERRIDECACHE", "/opt/cache/");
  DefinePreInitializationVariables(FStore, FProduct, FFacts);
  EXPECT_EQ(FStore.GetValue("OVERRIDECACHE"), "/opt/cache/");  // kept when present
  EXPECT_EQ(FStore.GetValue("ALLUSERS"), "TRUE");
  EXPECT_TRUE(FStore.Exists("TARGETDIR"));
  // TITLE belongs to the Initialization step, so it must not exist after the first phase.
  EXPECT_FALSE(FStore.Exists("TITLE"));  // not before the cache step

  // Stands in for the cache step writing TARGETDIR between the phases; the Initialization step
  // must not overwrite it.
  FStore.SetValue("TARGETDIR", "/opt/Scrivet/");  // as the cache step does
  // The database path passed here is expected back as MSIFILE.
  DefineInitializationVariables(FStore, FProduct, FState, FFacts, "/temp/wdm1/setup.msi");
  const std::pair<const char*, const char*> rows[] = {
      {"TARGETDIR", "/opt/Scrivet/"}, {"STARTMENU", "Scrivet"}, {"DRAV_TIMEOUT", "10"},
      {"DRAV_COMPRESS_INSTALLER_CACHE", "TRUE"}, {"DRAV_DISABLE_ROLLBACK", "FALSE"},
      {"DRAV_DISABLE_VISTA_RESTART_MANAGER", "FALSE"}, {"IISHOST", "localhost"}, {"DRAVLOGO", ""},
      {"SELECTED", "0"}, {"WINDOWHANDLE", "0"}, {"EXEFILE", "/media/cd/setup"}, {"EXEDIR", "/media/cd/"},
      {"PROGRESSTEXT", ""}, {"PROGRESSMODE", ""}, {"ABORT", "FALSE"}, {"PROGRESS", "0"},
      {"LASTERROR", ""}, {"LICENSE", "FALSE"}, {"USERNAME", "Ada Owner"}, {"USERCOMPANY", "Owner Ltd"},
      {"COPYWEBLOCK", ""}, {"REBOOTCOMPUTER", "FALSE"}, {"RUNAPP", "TRUE"}, {"WIZARD", "NEXT"},
      {"VERSION", "1.2.3"}, {"SILENT", "FALSE"}, {"LOGGED", "/var/log/setup.txt"},
      {"CMDLINE", "/s TITLE=Custom"}, {"REBOOTNOW", "OK"}, {"SFXPATH", "/home/u/Downloads/"},
      {"SFXFILE", "package.run"}, {"GPOPATH", "//server/policies/"}, {"COMPLETE", "TRUE"},
      {"NEWLINE", "\r\n"}, {"MINIMUM", "FALSE"}, {"PERSONALIZED", "FALSE"}, {"MODIFY", "TRUE"},
      {"REPAIR", "FALSE"}, {"REMOVE", "FALSE"}, {"ROOTDIR", "/media/cd/"}, {"TITLE", "Scrivet"},
      {"COMPANY", "Brenholt"}, {"ADVERTISE", "FALSE"}, {"DATE", "12/13/26"}, {"TIME", "01:02:03"},
      {"TEMPDIR", "/temp/"}, {"ABORTONERROR", "TRUE"}, {"ABORTEDONERROR", "FALSE"},
      {"SAVEDATA", "FALSE"}, {"SUPPORTDIR", "/temp/wdm1/"}, {"MSIFILE", "/temp/wdm1/setup.msi"},
  };
  for (const auto& [name, value] : rows) {
    EXPECT_TRUE(FStore.Exists(name)) << name;
    EXPECT_EQ(FStore.GetValue(name), value) << name;
  }
}

TEST_F(InitialVariablesTest, SilentRunKeepsCommandLineValues) {
  // Set before the Initialization step, because SILENT is copied from the state there.
  FState.Silent = true;
  DefinePreInitializationVariables(FStore, FProduct, FFacts);
  DefineInitializationVariables(FStore, FProduct, FState, FFacts, "");
  EXPECT_EQ(FStore.GetValue("SILENT"), "TRUE");
  // Injection turns TITLE from the product title into "Custom" and defines EXTRA, which did not
  // exist.
  InjectCommandLineVariables(FStore, FState);
  EXPECT_EQ(FStore.GetValue("TITLE"), "Custom");
  EXPECT_EQ(FStore.GetValue("EXTRA"), "e");

  // In a silent run a script's SetVariable leaves the command-line TITLE unchanged. Once Silent is
  // false, the same call takes effect. The store, built with the address of FState, reads the flag
  // at each call.
  FStore.SetVariable("TITLE", "From the script", "Set Variable Action");
  EXPECT_EQ(FStore.GetValue("TITLE"), "Custom");
  FState.Silent = false;
  FStore.SetVariable("TITLE", "From the script", "Set Variable Action");
  EXPECT_EQ(FStore.GetValue("TITLE"), "From the script");
}

TEST_F(InitialVariablesTest, EmptyPackagePathGivesEmptyFolder) {
  // Empty package and policy paths must give empty folder and file names, not "/".
  FState.PackagePath.clear();
  FState.PolicyPath.clear();
  DefineInitializationVariables(FStore, FProduct, FState, FFacts, "");
  EXPECT_EQ(FStore.GetValue("SFXPATH"), "");
  EXPECT_EQ(FStore.GetValue("SFXFILE"), "");
  EXPECT_EQ(FStore.GetValue("GPOPATH"), "");
}

}  // namespace
}  // namespace setup
