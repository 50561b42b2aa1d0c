/*
 * Checks TLinuxSpecialFolders against a test environment. It first compares a table of expected
 * folders with some variables set and others unset. It then checks the fallbacks after TMPDIR,
 * HOME and XDG_CONFIG_HOME are removed.
 */
#include "setup/platform/shell_folders.h"

#include <gtest/gtest.h>

#include "setup/testing/test_environment.h"

namespace setup {
namespace {

using testing::TTestEnvironment;

TEST(SpecialFoldersTest, LinuxFoldersFollowTheEnvironment) {
  TTestEnvironment environment;
  const std::string home = environment.Path("home");
  // Desktop comes from this quoted $HOME line, while Documents has no line and falls back to
  // $HOME/Documents/.
  environment.Temp.Write("config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  environment.SetVariable("XDG_CONFIG_HOME", environment.Path("config"));
  environment.Unset("XDG_DATA_HOME");
  environment.SetVariable("SCRIVET_COMMON_DATA_DIR", "/srv/common");
  environment.Unset("SCRIVET_PROGRAM_FILES_DIR");
  // TMPDIR already ends in "/", so it is returned unchanged and gains no second slash.
  environment.SetVariable("TMPDIR", "/scratch/");
  TLinuxSpecialFolders folders(environment);
  const std::pair<TSpecialFolder, std::string> cases[] = {
      {TSpecialFolder::CommonAppData, "/srv/common/"},
      {TSpecialFolder::LocalAppData, home + "/.local/share/"},
      {TSpecialFolder::RoamingAppData, environment.Path("config/")},
      {TSpecialFolder::Profile, home + "/"},
      {TSpecialFolder::Desktop, home + "/Schreibtisch/"},
      {TSpecialFolder::Documents, home + "/Documents/"},
      {TSpecialFolder::ProgramFiles, "/opt/"},
      {TSpecialFolder::CommonProgramFiles, "/opt/common/"},
      {TSpecialFolder::Temp, "/scratch/"},
  };
  for (const auto& [folder, expected] : cases) {
    EXPECT_EQ(folders.Folder(folder), expected) << static_cast<int>(folder);
  }
  environment.Unset("TMPDIR");
  EXPECT_EQ(folders.Folder(TSpecialFolder::Temp), "/tmp/");
  // Without a home nothing below it can be told.
  environment.Unset("HOME");
  // XDG_CONFIG_HOME must be removed too, or user-dirs.dirs would still be found; Documents then
  // has neither the file nor $HOME to fall back on.
  environment.Unset("XDG_CONFIG_HOME");
  EXPECT_EQ(folders.Folder(TSpecialFolder::Documents), "");
  EXPECT_EQ(folders.Folder(TSpecialFolder::LocalAppData), "");
}

}  // namespace
}  // namespace setup
