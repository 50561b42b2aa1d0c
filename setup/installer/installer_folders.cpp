/*
 * Works out the paths of the installer's record files. A non-empty SCRIVET_INSTALLER_DIR overrides
 * everything. Otherwise administrators use the machine folder and other users a folder under their
 * data home, though other users may still share the machine's lock.
 */
#include "setup/installer/installer_folders.h"

#include "setup/platform/environment.h"
#include "setup/platform/system_facts.h"

namespace setup::installer {

namespace {

const char* const MachineFolder = "/var/lib/scrivet/installer/";

std::string WithSlash(std::string folder) {
  // An empty folder stays empty, so callers must reject an empty value first, as Redirected does.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::optional<std::string> Redirected(IEnvironment& environment) {
  auto folder = environment.Variable("SCRIVET_INSTALLER_DIR");
  if (folder && !folder->empty()) return WithSlash(*folder);
  return std::nullopt;
}

}  // namespace

std::string InstallerFolder(IEnvironment& environment) {
  if (auto folder = Redirected(environment)) return *folder;
  if (environment.Facts().IsAdministrator()) return MachineFolder;
  auto data = environment.Variable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored. If HOME is unset too, the result is
  // "/.local/share/scrivet/installer/".
  if (!data || data->empty() || data->front() != '/')
    data = environment.Variable("HOME").value_or("") + "/.local/share";
  return WithSlash(*data) + "scrivet/installer/";
}

std::string InstallLockPath(IEnvironment& environment) {
  if (auto folder = Redirected(environment)) return *folder + "install.lock";
  const std::string machineLock = std::string(MachineFolder) + "install.lock";
  if (environment.Facts().IsAdministrator()) return machineLock;
  // Other users share the machine's lock when they can open it.
  const TFileInfo folder = environment.FileInfo(MachineFolder);
  const TFileInfo lock = environment.FileInfo(machineLock);
  // Only the bits for other users are checked: the folder must be searchable (0001) and the lock
  // file readable (0004) by anyone.
  if (folder.Kind == TFileKind::Folder && (folder.Permissions & 0001) != 0 && lock.Kind == TFileKind::File &&
      (lock.Permissions & 0004) != 0)
    return machineLock;
  return InstallerFolder(environment) + "install.lock";
}

std::string JournalPath(IEnvironment& environment) {
  return InstallerFolder(environment) + "install.journal";
}

std::string ManifestPath(IEnvironment& environment, const std::string& productCode) {
  return InstallerFolder(environment) + productCode + ".manifest";
}

}  // namespace setup::installer
