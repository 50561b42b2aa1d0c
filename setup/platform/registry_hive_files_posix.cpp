/*
 * POSIX side of the registry store: checks or creates hive files with the wanted permissions,
 * reports who the process runs as, and picks the default hive paths. PrepareHiveFile runs before
 * SQLite opens a file. In read-only mode it only checks that the file can be read. In writable
 * mode it creates the missing folders and an empty file, so that SQLite finds them already made
 * with the right modes. Both hive paths look first at SCRIVET_REGISTRY_DIR and then at fixed or
 * XDG locations.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "setup/platform/registry_hive_files.h"
#include "setup/platform/registry_store.h"

namespace setup {

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool PrepareHiveFile(const std::string& path, bool writable, bool shared, std::string& error) {
  namespace fs = std::filesystem;
  if (!writable) {
    if (::access(path.c_str(), R_OK) == 0) return true;
    error = "cannot read " + path;
    return false;
  }
  std::error_code ec;
  fs::path folder = fs::path(path).parent_path();
  std::vector<fs::path> made;
  // Collects only the folders that do not exist yet, deepest first, so the loop below loosens just
  // the ones this call creates and leaves existing folders as they were.
  for (fs::path at = folder; !at.empty() && at != at.parent_path() && !fs::exists(at, ec);
       at = at.parent_path()) {
    made.push_back(at);
  }
  if (!folder.empty()) fs::create_directories(folder, ec);
  if (shared) {
    for (const fs::path& at : made) {
      fs::permissions(at,
                      fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec,
                      ec);
    }
  }
  // O_EXCL leaves an existing hive untouched and keeps its mode; for a new shared file fchmod
  // restores 0644, because the umask may have cleared bits of the mode given to open.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, shared ? 0644 : 0600);
  if (fd >= 0) {
    if (shared) ::fchmod(fd, 0644);
    ::close(fd);
  }
  return true;
}

std::string CurrentUserIdText() { return std::to_string(::getuid()); }

bool ProcessIsAdministrator() { return ::geteuid() == 0; }

std::string MachineHivePath() {
  std::string folder = EnvOrEmpty("SCRIVET_REGISTRY_DIR");
  if (!folder.empty()) return folder + "/machine.db";
  return "/var/lib/scrivet/registry/machine.db";
}

std::string UserHivePath() {
  std::string folder = EnvOrEmpty("SCRIVET_REGISTRY_DIR");
  // The user id is part of the name so that several users can keep their hives in the same folder.
  if (!folder.empty()) return folder + "/user-" + CurrentUserIdText() + ".db";
  std::string data = EnvOrEmpty("XDG_DATA_HOME");
  // With XDG_DATA_HOME unset, the usual fallback of $HOME/.local/share is used.
  if (data.empty()) data = EnvOrEmpty("HOME") + "/.local/share";
  return data + "/scrivet/registry/user.db";
}

}  // namespace setup
