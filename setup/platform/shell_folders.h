// The shell's special folders and where they are on Linux. Every folder is returned with a
// trailing "/"; an empty text means the folder is unknown.
//
// Linux folders (each may be moved by an environment variable, which tests use):
//   CommonAppData       $SCRIVET_COMMON_DATA_DIR, else /var/lib/
//   LocalAppData        $XDG_DATA_HOME, else $HOME/.local/share/
//   RoamingAppData      $XDG_CONFIG_HOME, else $HOME/.config/
//   Profile             $HOME
//   Desktop, Documents  XDG_DESKTOP_DIR / XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs,
//                       else $HOME/Desktop/, $HOME/Documents/
//   Music, Pictures,    XDG_MUSIC_DIR, XDG_PICTURES_DIR, XDG_VIDEOS_DIR, XDG_TEMPLATES_DIR, else
//   Videos, Templates   $HOME/Music/, $HOME/Pictures/, $HOME/Videos/, $HOME/Templates/
//   Applications        <LocalAppData>applications/ (the user's menu entries)
//   CommonApplications  the first folder of $XDG_DATA_DIRS (/usr/local/share/) + applications/
//   Autostart           <RoamingAppData>autostart/
//   CommonAutostart     the first folder of $XDG_CONFIG_DIRS (/etc/xdg/) + autostart/
//   Fonts               <LocalAppData>fonts/
//   CommonFonts         the first folder of $XDG_DATA_DIRS (/usr/local/share/) + fonts/
//   ProgramFiles        $SCRIVET_PROGRAM_FILES_DIR, else /opt/
//   CommonProgramFiles  <ProgramFiles>common/
//   Temp                $TMPDIR, else /tmp/
#pragma once

#include <string>

namespace setup {

class IEnvironment;

enum class TSpecialFolder {
  CommonAppData,
  LocalAppData,
  RoamingAppData,
  Profile,
  Desktop,
  Documents,
  ProgramFiles,
  CommonProgramFiles,
  Temp,
  Music,
  Pictures,
  Videos,
  Templates,
  Applications,
  CommonApplications,
  Autostart,
  CommonAutostart,
  Fonts,
  CommonFonts,
};

class ISpecialFolders {
public:
  virtual ~ISpecialFolders() = default;
  // The folder with a trailing "/", or empty when it cannot be told. Safe from any thread.
  virtual std::string Folder(TSpecialFolder folder) const = 0;
};

// Answers from the environment variables (and user-dirs.dirs) of `environment` as listed above,
// read at each call. `environment` must outlive the object.
class TLinuxSpecialFolders : public ISpecialFolders {
public:
  explicit TLinuxSpecialFolders(IEnvironment& environment) : FEnvironment(environment) {}
  std::string Folder(TSpecialFolder folder) const override;

private:
  std::string Variable(const char* name) const;
  std::string VariableOr(const char* name, const std::string& fallback) const;
  std::string UserDir(const std::string& name) const;
  std::string UserDirOr(const std::string& name, const std::string& fallback) const;
  // The first folder of a list variable such as XDG_DATA_DIRS, else `fallback`; with "/".
  std::string FirstOf(const char* name, const std::string& fallback) const;

  IEnvironment& FEnvironment;
};

// `path` with a "/" appended unless empty or already ending in "/".
std::string WithTrailingSlash(const std::string& path);

}  // namespace setup
