// The support folder: the private working folder of one run in the temporary folder, into which
// the setup resources are unpacked, and its removal at the end.
#pragma once

#include <string>

namespace setup {

// Creates "<temporaryFolder>wdm<n>/" for the smallest n of 1, 2, 3, ... whose name is free, with
// mode 0700. Each candidate is created with one mkdir, which fails when the name is taken, so two
// runs never share a folder. `temporaryFolder` ends with "/". Throws ESetupError when no folder
// can be made.
std::string CreateSupportFolder(const std::string& temporaryFolder);

// Deletes the contents of `folder` recursively in three passes (each making entries writable
// first) and then the folder itself. Symbolic links are removed, never followed. Errors are
// ignored; true when the folder is gone.
bool DeleteFolderTree(const std::string& folder);

}  // namespace setup
