#include "setup/platform/system_restart.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

// The real "systemctl reboot" is never run by a test; the command is replaced.
TEST(SystemRestart, RunsTheCommandWithoutAShellAndReportsItsExitCode) {
  EXPECT_TRUE(TCommandSystemRestart({"true"}).RestartMachine());
  EXPECT_FALSE(TCommandSystemRestart({"false"}).RestartMachine());
  EXPECT_FALSE(TCommandSystemRestart({"/nonexistent/reboot-tool"}).RestartMachine());
  EXPECT_FALSE(TCommandSystemRestart(std::vector<std::string>{}).RestartMachine());
}

}  // namespace
}  // namespace setup
