/*
 * Gives the dialogs file access through IEnvironment: it finds a file in a folder by its exact
 * name or else by a case-insensitive name, reads whole files, checks paths, and lists mount
 * points. MountPoints reads /proc/self/mounts and passes its text to MountPointsOfTable, which can
 * also be fed a table directly.
 */
#include "setup/dialogs/environment_dialog_files.h"

#include <algorithm>
#include <sstream>

#include "setup/dialogs/content_files.h"
#include "setup/dialogs/target_folder.h"
#include "setup/dialogs/text_compare.h"
#include "setup/platform/environment.h"

namespace setup {
namespace {

// "\040" and the other octal escapes of the mount table.
std::string Unescape(const std::string& field) {
  auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash that is not followed by three octal digits is kept as it stands.
    if (field[i] == '\\' && i + 4 <= field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      // Three octal digits make one byte: "\040" gives 0*64 + 4*8 + 0 = 32, a blank. The index
      // then skips the three digits.
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

}  // namespace

std::optional<std::string> TEnvironmentDialogFiles::FindFile(const std::string& folder, const std::string& name) const {
  const std::string exact = folder + name;
  // The exact spelling is tried first, so the folder is listed only when that spelling fails.
  if (setup::IsFile(FEnvironment, exact)) return exact;
  std::vector<TFolderEntry> entries;
  // An empty folder is listed as "." but joined paths stay relative. A listing that fails gives no
  // result.
  if (!FEnvironment.ListFolder(folder.empty() ? "." : folder, entries).Ok()) return std::nullopt;
  for (const TFolderEntry& entry : entries) {
    // Folders whose names match are skipped. If several files differ only in case, the first one
    // in the listing wins.
    if (SameTextIgnoringCase(entry.Name, name) && setup::IsFile(FEnvironment, folder + entry.Name))
      return folder + entry.Name;
  }
  return std::nullopt;
}

std::optional<std::string> TEnvironmentDialogFiles::ReadFile(const std::string& path) const {
  std::string bytes;
  if (!FEnvironment.ReadFile(path, bytes).Ok()) return std::nullopt;
  return bytes;
}

bool TEnvironmentDialogFiles::IsFile(const std::string& path) const {
  // An empty path is never a file, and the environment is not asked about it.
  return !path.empty() && setup::IsFile(FEnvironment, path);
}

bool TEnvironmentDialogFiles::IsFolder(const std::string& path) const {
  return !path.empty() && setup::IsFolder(FEnvironment, path);
}

std::vector<std::string> TEnvironmentDialogFiles::MountPoints() const {
  std::string table;
  // An unreadable table gives the root alone.
  if (!FEnvironment.ReadFile("/proc/self/mounts", table).Ok()) return {"/"};
  return MountPointsOfTable(table);
}

std::vector<std::string> MountPointsOfTable(const std::string& table) {
  static const char* const kPseudo[] = {"proc",      "sysfs",      "devpts",     "tmpfs",     "cgroup",
                                        "cgroup2",   "mqueue",     "debugfs",    "securityfs", "pstore",
                                        "bpf",       "tracefs",    "configfs",   "fusectl",   "devtmpfs",
                                        "hugetlbfs", "autofs",     "binfmt_misc", "overlay",  "nsfs",
                                        "rpc_pipefs", "efivarfs"};
  // "/" is seeded first, so the table's own root line is dropped as a duplicate below.
  std::vector<std::string> mounts{"/"};
  for (const std::string& line : SplitTextLines(table)) {
    std::istringstream fields(line);
    std::string device, mount, type;
    // Lines with fewer than three fields are skipped.
    if (!(fields >> device >> mount >> type)) continue;
    // Mounts whose type is in the pseudo list are left out, whatever their path.
    if (std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo)) continue;
    // The mount is unescaped and then made into a folder path, so "/mnt/my\040disk" becomes
    // "/mnt/my disk" with its trailing separator.
    const std::string folder = FolderPath(Unescape(mount));
    // A mount point seen twice is kept once, at its first position.
    if (std::find(mounts.begin(), mounts.end(), folder) == mounts.end()) mounts.push_back(folder);
  }
  return mounts;
}

}  // namespace setup
