// The example wizard as a user meets it: the real scrivetsetup of the example package runs with
// windows on a private X server; the test goes through every page with the keyboard and keeps a
// picture of each page in <build>/wizard_screens/.

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "setup/testing/file_helpers.h"
#include "tests/setup_dialogs_e2e/package_runs.h"
#include "tests/setup_dialogs_e2e/x11_session.h"

namespace setup::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_x11::TXDriver;
using testing_x11::TXServer;
using testing_x11::TXWindow;

const std::string kTitle = "Scrivet Wizard Example Setup";

TEST(WizardScreens, EveryPageOfTheExampleWizardWithWindows) {
  TXServer server;
  if (!server.Ok()) GTEST_SKIP() << server.Problem();
  TXDriver x(server.DisplayName());
  if (!x.Ok()) GTEST_SKIP() << x.Problem();

  TPackageRuns runs;
  const TProgramRun build = runs.Build(runs.CopyExampleProject());
  ASSERT_EQ(build.ExitCode, 0) << build.Output;
  const fs::path pictures = fs::path(SCRIVET_BIN_DIR) / ".." / "wizard_screens";
  fs::create_directories(pictures);

  // WORK makes every progress step take a moment, so that the progress page can be seen.
  const pid_t setup = runs.Start({runs.Package(), "WORK=60000"}, {{"DISPLAY", server.DisplayName()}});
  ASSERT_GT(setup, 0);

  auto picture = [&](const TXWindow& window, const std::string& name) {
    EXPECT_TRUE(x.Picture(window, (pictures / name).string())) << name;
  };
  // The next page: a window of the wizard other than `after`.
  auto next = [&](const TXWindow& after, std::chrono::milliseconds timeout = 20s) {
    std::optional<TXWindow> page =
        x.WaitForWindow(kTitle, timeout, [&](const TXWindow& window) { return window.Id != after.Id; });
    EXPECT_TRUE(page) << "no page after window " << after.Id << "; the setup said:\n"
                      << ReadBytes(runs.Root() + "output.txt");
    return page.value_or(after);
  };

  const TXWindow welcome = next(TXWindow{}, 30s);
  EXPECT_EQ(welcome.Width, 530);
  EXPECT_EQ(welcome.Height, 390);
  picture(welcome, "1-welcome.png");
  x.Key("Return");

  const TXWindow licence = next(welcome);
  picture(licence, "2-licence.png");
  x.Key("Return");  // Next is disabled until the licence is read and accepted: nothing happens
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(x.WaitForWindow(kTitle, 1s, [&](const TXWindow& window) { return window.Id == licence.Id; }));
  x.Key("End", {"Control_L"});  // the licence text has the focus: read it to its end
  x.Key("Tab");                 // to the accept box, enabled now
  x.Key("space");
  picture(licence, "3-licence-accepted.png");
  x.Key("Return");

  TXWindow destination = next(licence);
  EXPECT_EQ(destination.Left, welcome.Left);  // pages of one size open where the last one was
  EXPECT_EQ(destination.Top, welcome.Top);
  picture(destination, "4-destination.png");
  x.Key("b", {"Alt_L"});  // Back to the licence, which stays accepted
  const TXWindow again = next(destination);
  EXPECT_EQ(again.Id, licence.Id);
  x.Key("Return");
  destination = next(again);
  x.Key("Return");

  const TXWindow ready = next(destination);
  picture(ready, "5-ready.png");
  x.Key("Return");

  const TXWindow progress = next(ready);
  std::this_thread::sleep_for(600ms);
  picture(progress, "6-progress.png");

  const TXWindow finish = next(progress, 120s);
  picture(finish, "7-finish.png");
  x.Key("r", {"Alt_L"});  // View Readme
  const std::optional<TXWindow> readme = x.WaitForWindow("Scrivet Wizard Example", 20s);
  ASSERT_TRUE(readme);
  picture(*readme, "8-readme.png");
  x.Key("Return");
  EXPECT_TRUE(x.WaitUntilGone(readme->Id, 20s));
  ASSERT_TRUE(x.WaitForWindow(kTitle, 20s));
  x.Key("Return");  // Finish

  EXPECT_EQ(runs.Wait(setup, 60), 0) << ReadBytes(runs.Root() + "output.txt");
}

TEST(WizardScreens, PreviewDrawsOnePageWithoutAScreen) {
  TPackageRuns runs;
  const std::string example = std::string(SCRIVET_SOURCE_DIR) + "/examples/setup/wizard/";
  const std::string picture = runs.Root() + "licence.png";
  const TProgramRun preview =
      runs.Run({std::string(SCRIVET_BIN_DIR) + "/scrivetsetup-build", "--preview", example + "support/Licence.dfm",
                "--output", picture, example + "setup.project"});
  EXPECT_EQ(preview.ExitCode, 0) << preview.Output;
  EXPECT_EQ(QImage(QString::fromStdString(picture)).size(), QSize(530, 390));

  const TProgramRun missing = runs.Run({std::string(SCRIVET_BIN_DIR) + "/scrivetsetup-build", "--preview",
                                        example + "support/Nothing.dfm", "--output", picture});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Output.find("scrivetsetup-build: Cannot read the dialog description " + example +
                                "support/Nothing.dfm\n"),
            std::string::npos)
      << missing.Output;
  const TProgramRun usage = runs.Run({std::string(SCRIVET_BIN_DIR) + "/scrivetsetup-build", "--preview", picture});
  EXPECT_EQ(usage.ExitCode, 2);
}

}  // namespace
}  // namespace setup::testing
