/*
 * Path helpers for browsing to the target folder. DeepestExistingAncestor climbs with FolderPath
 * and ParentFolder until IDialogFiles reports a folder, and SubFolderBelow cuts that ancestor off
 * the target. TargetFolderText rebuilds the target under a newly chosen folder.
 */
#include "setup/dialogs/target_folder.h"

#include "setup/dialogs/dialog_services.h"
#include "setup/dialogs/text_compare.h"

namespace setup {

std::string FolderPath(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

std::string ParentFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

std::string DeepestExistingAncestor(const std::string& folder, const IDialogFiles& files) {
  std::string current = FolderPath(folder);
  while (!current.empty() && !files.IsFolder(current)) {
    const std::string parent = ParentFolder(current);
    // Ends at the root, whose parent is itself; a path without "/" climbs to an empty string and
    // ends there.
    if (parent == current) break;
    current = parent;
  }
  return current;
}

std::string SubFolderBelow(const std::string& target, const std::string& ancestor) {
  if (ancestor.empty() || target.compare(0, ancestor.size(), ancestor) != 0) return std::string();
  return target.substr(ancestor.size());
}

std::string TargetFolderText(const std::string& targetText, const std::string& subFolder,
                             const std::string& folder) {
  std::string text = targetText.empty() ? folder : targetText;
  if (!folder.empty() && !StartsWithIgnoringCase(text, folder)) text = FolderPath(folder) + subFolder;
  return text;
}

}  // namespace setup
