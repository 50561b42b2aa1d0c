/*
 * Resolves the special folders on Linux from environment variables and the user's user-dirs.dirs
 * file, read through the injected environment at every call. Folder picks a rule for each folder:
 * a plain variable with a fixed fallback, an XDG user directory that falls back to a folder under
 * $HOME, the first entry of a colon list, or another folder plus a subfolder. Results carry a
 * trailing "/", and an empty result means the folder cannot be told.
 */
#include "setup/platform/shell_folders.h"

#include "setup/platform/environment.h"

namespace setup {

std::string WithTrailingSlash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

std::string TLinuxSpecialFolders::Variable(const char* name) const {
  // An unset variable and one set to empty both give empty, so callers treat them alike.
  return FEnvironment.Variable(name).value_or("");
}

std::string TLinuxSpecialFolders::VariableOr(const char* name, const std::string& fallback) const {
  std::string value = Variable(name);
  return WithTrailingSlash(value.empty() ? fallback : value);
}

// XDG_<NAME>_DIR from user-dirs.dirs ("$HOME/Desktop" form), or empty.
std::string TLinuxSpecialFolders::UserDir(const std::string& name) const {
  const std::string home = Variable("HOME");
  std::string config = Variable("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME wins over $HOME/.config, and with neither of them there is no file to read.
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (config.empty()) return "";
  std::string text;
  if (!FEnvironment.ReadFile(config + "/user-dirs.dirs", text).Ok()) return "";
  const std::string key = "XDG_" + name + "_DIR=";
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Only lines that begin with the key count, so comment lines and lines with leading blanks are
    // skipped.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // Only a leading "$HOME" is expanded: "$HOME/Schreibtisch" with HOME=/home/u becomes
    // "/home/u/Schreibtisch". Any other value must already be absolute.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // The first matching line decides; a relative or empty value gives empty, and UserDirOr then
    // falls back to the folder under $HOME.
    if (value.empty() || value[0] != '/') return "";
    return WithTrailingSlash(value);
  }
  return "";
}

std::string TLinuxSpecialFolders::UserDirOr(const std::string& name, const std::string& fallback) const {
  std::string folder = UserDir(name);
  if (!folder.empty()) return folder;
  const std::string home = Variable("HOME");
  return home.empty() ? "" : WithTrailingSlash(home + "/" + fallback);
}

std::string TLinuxSpecialFolders::FirstOf(const char* name, const std::string& fallback) const {
  const std::string list = Variable(name);
  // With no colon, find gives npos and substr takes the whole value. "/a:/b" gives "/a", and an
  // unset, empty or relative first entry gives the fallback.
  const std::string first = list.substr(0, list.find(':'));
  return WithTrailingSlash(first.empty() || first[0] != '/' ? fallback : first);
}

std::string TLinuxSpecialFolders::Folder(TSpecialFolder folder) const {
  const std::string home = Variable("HOME");
  switch (folder) {
    case TSpecialFolder::CommonAppData:
      return VariableOr("SCRIVET_COMMON_DATA_DIR", "/var/lib");
    case TSpecialFolder::LocalAppData:
      // With no HOME the fallback is empty, so the result is empty unless XDG_DATA_HOME is set.
      return VariableOr("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
    case TSpecialFolder::RoamingAppData:
      return VariableOr("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
    case TSpecialFolder::Profile:
      return WithTrailingSlash(home);
    case TSpecialFolder::Desktop:
      return UserDirOr("DESKTOP", "Desktop");
    case TSpecialFolder::Documents:
      return UserDirOr("DOCUMENTS", "Documents");
    case TSpecialFolder::ProgramFiles:
      return VariableOr("SCRIVET_PROGRAM_FILES_DIR", "/opt");
    case TSpecialFolder::CommonProgramFiles:
      // ProgramFiles always ends in "/", so appending "common/" gives, for example,
      // "/opt/common/".
      return Folder(TSpecialFolder::ProgramFiles) + "common/";
    case TSpecialFolder::Temp:
      return VariableOr("TMPDIR", "/tmp");
    case TSpecialFolder::Music:
      return UserDirOr("MUSIC", "Music");
    case TSpecialFolder::Pictures:
      return UserDirOr("PICTURES", "Pictures");
    case TSpecialFolder::Videos:
      return UserDirOr("VIDEOS", "Videos");
    case TSpecialFolder::Templates:
      return UserDirOr("TEMPLATES", "Templates");
    case TSpecialFolder::Applications: {
      const std::string data = Folder(TSpecialFolder::LocalAppData);
      // An empty base stays empty instead of becoming the relative "applications/".
      return data.empty() ? data : data + "applications/";
    }
    case TSpecialFolder::CommonApplications:
      return FirstOf("XDG_DATA_DIRS", "/usr/local/share") + "applications/";
    case TSpecialFolder::Autostart: {
      const std::string config = Folder(TSpecialFolder::RoamingAppData);
      return config.empty() ? config : config + "autostart/";
    }
    case TSpecialFolder::CommonAutostart:
      return FirstOf("XDG_CONFIG_DIRS", "/etc/xdg") + "autostart/";
    case TSpecialFolder::Fonts: {
      const std::string data = Folder(TSpecialFolder::LocalAppData);
      return data.empty() ? data : data + "fonts/";
    }
    case TSpecialFolder::CommonFonts:
      return FirstOf("XDG_DATA_DIRS", "/usr/local/share") + "fonts/";
  }
  return "";
}

}  // namespace setup
