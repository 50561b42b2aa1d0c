// The service states of systemd's units as the engine reports them.
#include <gtest/gtest.h>

#include "setup/platform/service_manager.h"
#include "setup/testing/fake_services.h"

namespace setup {
namespace {

// Each case feeds raw properties and compares the reported word. The cases cover CRLF endings, the
// freezer state taking precedence over an active state, unknown ActiveState values and empty
// output.
TEST(ServiceState, PropertiesOfSystemctlShowGiveTheStateWord) {
  const struct {
    std::string Properties;
    std::string Word;
  } cases[] = {
      {"LoadState=loaded\nActiveState=active\nSubState=running\nFreezerState=running\n", "RUNNING"},
      {"LoadState=loaded\nActiveState=active\nSubState=exited\n", "RUNNING"},
      {"LoadState=loaded\nActiveState=reloading\n", "RUNNING"},
      {"LoadState=loaded\nActiveState=activating\nSubState=start-pre\n", "STARTING"},
      {"LoadState=loaded\nActiveState=deactivating\nSubState=stop-sigterm\n", "STOPPING"},
      {"LoadState=loaded\nActiveState=inactive\nSubState=dead\n", "STOPPED"},
      {"LoadState=loaded\r\nActiveState=failed\r\n", "STOPPED"},
      {"LoadState=loaded\nActiveState=maintenance\n", "STOPPED"},
      {"LoadState=loaded\nActiveState=active\nFreezerState=frozen\n", "PAUSED"},
      {"LoadState=loaded\nActiveState=active\nFreezerState=freezing\n", "PAUSE_PENDING"},
      {"LoadState=loaded\nActiveState=active\nFreezerState=thawing\n", "CONTINUE_PENDING"},
      {"LoadState=not-found\nActiveState=inactive\nSubState=dead\n", "NOTINSTALLED"},
      {"LoadState=loaded\nActiveState=something-new\n", "NOTINSTALLED"},
      {"", "NOTINSTALLED"},
  };
  for (const auto& test : cases)
    EXPECT_STREQ(ServiceStateWord(ServiceStateFromProperties(test.Properties)), test.Word.c_str()) << test.Properties;
}

TEST(SystemdServiceManager, AsksSystemctlAndCountsEveryFailureAsNotInstalled) {
  testing::TRecordingProcessRunner runner;
  const std::string show = "systemctl show --property=LoadState,ActiveState,SubState,FreezerState --";
  // Answers are keyed by the full command line the runner receives.
  runner.Answers[show + " cron"] = {0, "LoadState=loaded\nActiveState=active\nSubState=running\n", "", false};
  // This answer exits with 1 but carries otherwise valid properties, which must still count as not
  // installed.
  runner.Answers[show + " broken"] = {1, "LoadState=loaded\nActiveState=active\n", "Failed to connect to bus", false};
  runner.Answers[show + " slow"] = {137, "", "", true};
  std::unique_ptr<IServiceManager> services = CreateSystemServiceManager(runner);
  EXPECT_EQ(services->State("cron"), TServiceState::Running);
  EXPECT_EQ(services->State("broken"), TServiceState::NotInstalled);
  EXPECT_EQ(services->State("slow"), TServiceState::NotInstalled);
  // No answer is recorded for absent.
  EXPECT_EQ(services->State("absent"), TServiceState::NotInstalled);
  EXPECT_EQ(services->State("--all"), TServiceState::NotInstalled);
  EXPECT_EQ(services->State(""), TServiceState::NotInstalled);
  // Only four commands ran: --all and the empty name are rejected before systemctl is called.
  const std::vector<std::string> expected = {show + " cron", show + " broken", show + " slow", show + " absent"};
  EXPECT_EQ(runner.CommandLines(), expected);
  // The time limit the runner receives is 10000.
  EXPECT_EQ(runner.Requests[0].TimeLimit, 10000u);
}

}  // namespace
}  // namespace setup
