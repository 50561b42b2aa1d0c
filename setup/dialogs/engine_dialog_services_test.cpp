/*
 * Exercises TEngineDialogServices against a headless user interface, a recording host window and a
 * test environment, all owned by the fixture. The cases cover translated control texts, the cancel
 * prompt and folder browser with the taskbar events they leave on the host, and the free-space,
 * silent and Flash-text queries.
 */
#include "setup/dialogs/engine_dialog_services.h"

#include <gtest/gtest.h>

#include <sstream>

#include "setup/platform/headless_user_interface.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/script/script_model.h"
#include "setup/testing/fake_platform.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

class EngineDialogServicesTest : public ::testing::Test {
protected:
  // The headless interface's answers are used in turn: "NO" goes to the first ConfirmCancel, "YES"
  // to the second, and "/srv/data" to BrowseForFolder. Its transcript goes to Output.
  EngineDialogServicesTest()
      : Variables(false), UserInterface({"NO", "YES", "/srv/data"}, Output),
        Services(Environment, Variables, State, UserInterface, Host) {}

  testing::TTestEnvironment Environment;
  TVariableManager Variables;
  TSetupState State;
  std::ostringstream Output;
  THeadlessUserInterface UserInterface;
  testing::TRecordingHostWindow Host;
  // Services comes last because members are built in declaration order, so everything it holds
  // references to already exists when it is constructed.
  TEngineDialogServices Services;
};

TEST_F(EngineDialogServicesTest, ControlTextsComeFromTheScriptsTranslationListsWhileALanguageIsActive) {
  TScriptLists lists;
  lists.FCompilerVariables = {"PRODUCT", "Scrivet"};
  TSetupScript script(lists);
  script.SetTranslations({{"{1}", "lblTitle"}, {"", "Welcome"}, {"x", "Willkommen bei #PRODUCT#"}, {"", "welcome.DFM"}});
  Services.SetScript(&script);
  // No text is given while LANGUAGE is unset, even though the script has a matching row.
  EXPECT_FALSE(Services.ControlText("Welcome.dfm", "lblTitle"));  // no language active
  Variables.SetValue("LANGUAGE", "German");
  EXPECT_EQ(Services.ActiveLanguage(), "German");
  // The row names "welcome.DFM" and the call "LBLTITLE", so file and control names match without
  // regard to case. "#PRODUCT#" is filled in from the compiler variables.
  EXPECT_EQ(Services.ControlText("Welcome.dfm", "LBLTITLE"), "Willkommen bei Scrivet");
  // A dialog file not named in the lists gives no text.
  EXPECT_FALSE(Services.ControlText("Other.dfm", "lblTitle"));
  Services.SetScript(nullptr);
  EXPECT_FALSE(Services.ControlText("Welcome.dfm", "lblTitle"));
}

TEST_F(EngineDialogServicesTest, PromptsAreTheEnginesBoxesAndPauseTheTaskbar) {
  Variables.SetValue("PROGRESSMODE", "MARQUEE");
  // Around the prompts the host records one pause and one restore to indeterminate, the mode that
  // matches MARQUEE. PROGRESSMODE itself ends unchanged.
  Services.SetTaskbarProgressMode(true, false);
  EXPECT_FALSE(Services.ConfirmCancel(7));
  EXPECT_TRUE(Services.ConfirmCancel(7));
  Services.SetTaskbarProgressMode(false, false);
  EXPECT_EQ(Services.BrowseForFolder(7, "/opt/"), "/srv/data");
  EXPECT_NE(Output.str().find("(Question; YES/NO; default NO)\nAre you sure you want to cancel?\n[Answer] NO"),
            std::string::npos)
      << Output.str();
  // The pause and the restore pair up on PROGRESSMODE, as the script's own boxes do.
  EXPECT_EQ(Host.Events, (std::vector<std::string>{"taskbar paused", "taskbar indeterminate"}));
  EXPECT_EQ(Variables.GetValue("PROGRESSMODE"), "MARQUEE");
}

TEST_F(EngineDialogServicesTest, FreeSpaceIsThatOfTheTargetFoldersFileSystem) {
  // With TARGETDIR unset there is no folder to measure.
  EXPECT_FALSE(Services.FreeSpace());
  // The target folder does not exist yet, so the measurement falls back to its deepest existing
  // ancestor under the test root.
  Variables.SetValue("TARGETDIR", Environment.Root() + "not/yet/there/");
  const std::optional<std::int64_t> free = Services.FreeSpace();
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0);
  State.Silent = true;
  EXPECT_TRUE(Services.Silent());
  EXPECT_EQ(Services.FlashUnavailableText(), "Unable to play Flash movie");
}

}  // namespace
}  // namespace setup
