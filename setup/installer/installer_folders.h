// Where the installer service keeps its records: the manifests, the journal of the running call
// and the machine-wide lock.
//
// The folder is $SCRIVET_INSTALLER_DIR when set (tests), else /var/lib/scrivet/installer/ for
// administrators and $XDG_DATA_HOME/scrivet/installer/ (~/.local/share/...) for other users. The
// lock is "install.lock" in $SCRIVET_INSTALLER_DIR when set, else in /var/lib/scrivet/installer/
// for administrators and for other users who can open it there, else in the user's folder.
#pragma once

#include <string>

namespace setup {
class IEnvironment;
}

namespace setup::installer {

// The folder with a trailing "/".
std::string InstallerFolder(IEnvironment& environment);
std::string InstallLockPath(IEnvironment& environment);
std::string JournalPath(IEnvironment& environment);
std::string ManifestPath(IEnvironment& environment, const std::string& productCode);

}  // namespace setup::installer
