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

  IEnvironment& FEnvironment;
};

// `path` with a "/" appended unless empty or already ending in "/".
std::string WithTrailingSlash(const std::string& path);

}  // namespace setup
