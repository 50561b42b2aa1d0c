#include "setup/runtime/support_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

#include "setup/runtime/setup_error.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

constexpr int kMaximumSupportFolders = 100000;

// Gives the owner full access to every folder below `folder` so that its entries can be removed.
void MakeWritable(const fs::path& folder) {
  std::error_code ec;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    } else if (it->is_regular_file(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ignored);
    }
  }
}

}  // namespace

std::string CreateSupportFolder(const std::string& temporaryFolder) {
  for (int n = 1; n <= kMaximumSupportFolders; ++n) {
    std::string folder = temporaryFolder + "wdm" + std::to_string(n);
    if (::mkdir(folder.c_str(), 0700) == 0) return folder + "/";
    if (errno != EEXIST) {
      throw ESetupError("Cannot create the support folder " + folder + ": " + std::strerror(errno));
    }
  }
  throw ESetupError("Cannot create a support folder in " + temporaryFolder);
}

bool DeleteFolderTree(const std::string& folder) {
  if (folder.empty()) return false;
  fs::path root(folder);
  std::error_code ec;
  fs::file_status status = fs::symlink_status(root, ec);
  if (!fs::exists(status)) return true;
  if (fs::is_symlink(status)) return fs::remove(root, ec);
  for (int pass = 0; pass < 3; ++pass) {
    MakeWritable(root);
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      entries.push_back(it->path());
    }
    ec.clear();
    for (const fs::path& entry : entries) {
      std::error_code ignored;
      fs::remove_all(entry, ignored);
    }
  }
  fs::remove(root, ec);
  return !fs::exists(fs::symlink_status(root, ec));
}

}  // namespace setup
