#include "setup/platform/shell_folders.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace setup {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Home() { return Environment("HOME"); }

std::string EnvironmentOr(const char* name, const std::string& fallback) {
  std::string value = Environment(name);
  return WithTrailingSlash(value.empty() ? fallback : value);
}

// XDG_<NAME>_DIR from user-dirs.dirs ("$HOME/Desktop" form), or empty.
std::string UserDir(const std::string& name) {
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() && !Home().empty()) config = Home() + "/.config";
  if (config.empty()) return "";
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  std::string key = "XDG_" + name + "_DIR=";
  while (std::getline(file, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
    if (value.empty() || value[0] != '/') return "";
    return WithTrailingSlash(value);
  }
  return "";
}

std::string UserDirOr(const std::string& name, const std::string& fallback) {
  std::string folder = UserDir(name);
  if (!folder.empty()) return folder;
  return Home().empty() ? "" : WithTrailingSlash(Home() + "/" + fallback);
}

std::mutex GFoldersMutex;
std::unique_ptr<ISpecialFolders> GFolders;

}  // namespace

std::string WithTrailingSlash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

std::string TLinuxSpecialFolders::Folder(TSpecialFolder folder) const {
  switch (folder) {
    case TSpecialFolder::CommonAppData:
      return EnvironmentOr("SCRIVET_COMMON_DATA_DIR", "/var/lib");
    case TSpecialFolder::LocalAppData:
      return EnvironmentOr("XDG_DATA_HOME", Home().empty() ? "" : Home() + "/.local/share");
    case TSpecialFolder::RoamingAppData:
      return EnvironmentOr("XDG_CONFIG_HOME", Home().empty() ? "" : Home() + "/.config");
    case TSpecialFolder::Profile:
      return WithTrailingSlash(Home());
    case TSpecialFolder::Desktop:
      return UserDirOr("DESKTOP", "Desktop");
    case TSpecialFolder::Documents:
      return UserDirOr("DOCUMENTS", "Documents");
    case TSpecialFolder::ProgramFiles:
      return EnvironmentOr("SCRIVET_PROGRAM_FILES_DIR", "/opt");
    case TSpecialFolder::CommonProgramFiles:
      return Folder(TSpecialFolder::ProgramFiles) + "common/";
    case TSpecialFolder::Temp:
      return EnvironmentOr("TMPDIR", "/tmp");
  }
  return "";
}

ISpecialFolders& SpecialFolders() {
  std::lock_guard lock(GFoldersMutex);
  if (!GFolders) GFolders = std::make_unique<TLinuxSpecialFolders>();
  return *GFolders;
}

void SetSpecialFolders(std::unique_ptr<ISpecialFolders> folders) {
  std::lock_guard lock(GFoldersMutex);
  GFolders = std::move(folders);
}

}  // namespace setup
