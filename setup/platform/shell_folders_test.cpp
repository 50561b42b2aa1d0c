#include "setup/platform/shell_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace setup {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and restores them afterwards.
class TEnvironment {
public:
  void Set(const std::string& name, const char* value) {
    if (!FSaved.count(name)) {
      const char* old = std::getenv(name.c_str());
      FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value, 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  ~TEnvironment() {
    for (const auto& [name, value] : FSaved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

private:
  std::map<std::string, std::optional<std::string>> FSaved;
};

TEST(SpecialFoldersTest, LinuxFoldersFollowTheEnvironment) {
  fs::path home = fs::temp_directory_path() / ("folders-" + std::to_string(::getpid()));
  fs::create_directories(home / "config");
  std::ofstream(home / "config" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  TEnvironment environment;
  environment.Set("HOME", home.c_str());
  environment.Set("XDG_CONFIG_HOME", (home / "config").c_str());
  environment.Set("XDG_DATA_HOME", nullptr);
  environment.Set("SCRIVET_COMMON_DATA_DIR", "/srv/common");
  environment.Set("SCRIVET_PROGRAM_FILES_DIR", nullptr);
  environment.Set("TMPDIR", "/scratch/");
  TLinuxSpecialFolders folders;
  const std::string h = home.string();
  const std::pair<TSpecialFolder, std::string> cases[] = {
      {TSpecialFolder::CommonAppData, "/srv/common/"},
      {TSpecialFolder::LocalAppData, h + "/.local/share/"},
      {TSpecialFolder::RoamingAppData, h + "/config/"},
      {TSpecialFolder::Profile, h + "/"},
      {TSpecialFolder::Desktop, h + "/Schreibtisch/"},
      {TSpecialFolder::Documents, h + "/Documents/"},
      {TSpecialFolder::ProgramFiles, "/opt/"},
      {TSpecialFolder::CommonProgramFiles, "/opt/common/"},
      {TSpecialFolder::Temp, "/scratch/"},
  };
  for (const auto& [folder, expected] : cases) {
    EXPECT_EQ(folders.Folder(folder), expected) << static_cast<int>(folder);
  }
  environment.Set("TMPDIR", nullptr);
  EXPECT_EQ(folders.Folder(TSpecialFolder::Temp), "/tmp/");
  fs::remove_all(home);
}

}  // namespace
}  // namespace setup
