/*
 * Makes a unique folder in the system temporary folder and removes it recursively on destruction.
 * Tests write files into it through Write.
 */
#include "scrivet/testing/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "scrivet/testing/file_helpers.h"

namespace scrivet {

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "scrivet-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder: " + pattern);
  FPath = pattern;
}

TTempFolder::~TTempFolder() {
  std::error_code error;
  // Folders a test made read-only are opened again so that everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(FPath, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Deleting an entry needs write and execute access on its folder. Each real folder gets owner
    // rights added; links are skipped so targets outside are not changed.
    if (it->is_directory(error) && !it->is_symlink(error)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
  }
  // The top folder is opened too. All errors go to error so the destructor never throws.
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(FPath, error);
}

std::string TTempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string full = *this / name;
  // create_directories throws if the subfolders cannot be made.
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  WriteBytes(full, bytes);
  return full;
}

}  // namespace scrivet
