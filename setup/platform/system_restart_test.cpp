#include "setup/platform/system_restart.h"

#include <gtest/gtest.h>

#include "setup/testing/test_environment.h"

namespace setup {
namespace {

// The real "systemctl reboot" is never run by a test; the command is replaced.
TEST(SystemRestart, RunsTheCommandWithoutAShellAndReportsItsExitCode) {
  testing::TTestEnvironment environment;
  EXPECT_TRUE(TCommandSystemRestart(environment, {"true"}).RestartMachine());
  EXPECT_FALSE(TCommandSystemRestart(environment, {"false"}).RestartMachine());
  EXPECT_FALSE(TCommandSystemRestart(environment, {"/nonexistent/reboot-tool"}).RestartMachine());
  EXPECT_FALSE(TCommandSystemRestart(environment, std::vector<std::string>{}).RestartMachine());
  EXPECT_EQ(environment.ProgramsRun(), (std::vector<std::vector<std::string>>{
                                           {"true"}, {"false"}, {"/nonexistent/reboot-tool"}}));
}

}  // namespace
}  // namespace setup
