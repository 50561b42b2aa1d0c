/*
 * Serves dialog files from the local file system through std::filesystem calls that take an error
 * code, so a failing check gives nothing or false. Mount points come from the kernel's mount
 * table.
 */
#include "setup/dialogs/disk_dialog_files.h"

#include <mntent.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "setup/dialogs/target_folder.h"
#include "setup/dialogs/text_compare.h"

namespace setup {
namespace fs = std::filesystem;

std::optional<std::string> TDiskDialogFiles::FindFile(const std::string& folder, const std::string& name) const {
  std::error_code error;
  const std::string exact = folder + name;
  // The exact name wins. Only when it is not a regular file is the folder scanned for a
  // case-insensitive match, and among several variants the pick follows the directory's
  // unspecified order.
  if (fs::is_regular_file(exact, error)) return exact;
  // An empty folder scans the current directory, and the match then comes back as a bare name.
  fs::directory_iterator entries(folder.empty() ? "." : folder, error);
  if (error) return std::nullopt;
  for (const fs::directory_entry& entry : entries) {
    const std::string found = entry.path().filename().string();
    if (SameTextIgnoringCase(found, name) && entry.is_regular_file(error)) return folder + found;
  }
  return std::nullopt;
}

std::optional<std::string> TDiskDialogFiles::ReadFile(const std::string& path) const {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  // Binary mode keeps the bytes unchanged, and a read error partway through yields nothing rather
  // than a partial text.
  if (file.bad()) return std::nullopt;
  return bytes.str();
}

bool TDiskDialogFiles::IsFile(const std::string& path) const {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

bool TDiskDialogFiles::IsFolder(const std::string& path) const {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

std::vector<std::string> TDiskDialogFiles::MountPoints() const {
  // Seeded with "/" so the list is never empty and the root stays first, even when the table
  // cannot be opened.
  std::vector<std::string> mounts{"/"};
  FILE* table = setmntent("/proc/self/mounts", "r");
  if (!table) return mounts;
  static const char* const kPseudo[] = {"proc", "sysfs", "devpts", "tmpfs", "cgroup", "cgroup2", "mqueue",
                                        "debugfs", "securityfs", "pstore", "bpf", "tracefs", "configfs",
                                        "fusectl", "devtmpfs", "hugetlbfs", "autofs", "binfmt_misc", "overlay",
                                        "nsfs", "rpc_pipefs"};
  while (const mntent* entry = getmntent(table)) {
    const std::string type = entry->mnt_type;
    if (std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo)) continue;
    const std::string mount = FolderPath(entry->mnt_dir);
    // Entries are compared in their FolderPath form, so a repeat such as the root or a folder
    // mounted twice is kept once.
    if (std::find(mounts.begin(), mounts.end(), mount) == mounts.end()) mounts.push_back(mount);
  }
  endmntent(table);
  return mounts;
}

}  // namespace setup
