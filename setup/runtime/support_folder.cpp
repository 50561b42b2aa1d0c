/*
 * Creates, locks and removes the per-run support folders, named "wdm" plus digits, in the
 * temporary folder. CreateSupportFolder makes a unique folder and leaves its lock in the caller's
 * ownerLock for as long as the run holds it. RemoveStaleSupportFolders deletes other runs' folders
 * only when they pass the private-folder check, can be locked and are old enough.
 * TInterruptCleanup catches interrupts for the lifetime of the object.
 */
#include "setup/runtime/support_folder.h"

#include <algorithm>
#include <cstdint>

#include "setup/platform/environment.h"
#include "setup/runtime/setup_error.h"

namespace setup {

namespace {

// "wdm" followed by digits only.
bool IsSupportFolderName(const std::string& name) {
  // At least one digit must follow the prefix: "wdm" alone and "wdm12a" are rejected, "wdm7"
  // passes.
  if (name.size() <= 3 || name.compare(0, 3, "wdm") != 0) return false;
  return std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string CreateSupportFolder(IEnvironment& environment, const std::string& temporaryFolder,
                                std::unique_ptr<IPathLock>& ownerLock) {
  std::string folder;
  TStatus status = CreateUniqueFolder(environment, temporaryFolder, "wdm", folder);
  // Failures become ESetupError carrying the status message, so the run stops here.
  if (!status.Ok()) throw ESetupError("Cannot create the support folder: " + status.Message());
  // Waits while another run checks whether the folder was left behind (a moment).
  status = environment.LockPath(folder, false, true, ownerLock);
  if (!status.Ok()) {
    // A folder that cannot be locked is removed again before throwing, so that no new unlocked
    // folder is left behind.
    environment.RemoveFolder(folder);
    throw ESetupError("Cannot create the support folder: " + status.Message());
  }
  return folder;
}

std::vector<std::string> RemoveStaleSupportFolders(IEnvironment& environment, const std::string& temporaryFolder) {
  std::vector<std::string> removed;
  std::vector<TFolderEntry> entries;
  // An unreadable temporary folder removes nothing.
  if (!environment.ListFolder(temporaryFolder, entries).Ok()) return removed;
  const std::int64_t now = environment.CurrentTime();
  for (const TFolderEntry& entry : entries) {
    if (entry.Kind != TFileKind::Folder || !IsSupportFolderName(entry.Name)) continue;
    const std::string folder = temporaryFolder + entry.Name + "/";
    if (!environment.CheckPrivateFolder(folder).Ok()) continue;
    std::unique_ptr<IPathLock> lock;
    // A folder whose lock cannot be taken is held by some run and is skipped. The lock taken here
    // is released at the end of each iteration, after any deletion.
    if (!environment.LockPath(folder, false, false, lock).Ok()) continue;
    // Unlocked but new: its run may be about to lock it.
    if (now - environment.FileInfo(folder, false).ModifiedSeconds < kStaleSupportFolderSeconds) continue;
    if (DeleteFolderTree(environment, folder)) removed.push_back(folder);
  }
  return removed;
}

bool DeleteFolderTree(IEnvironment& environment, const std::string& folder) {
  // An empty path is refused instead of being passed to RemoveTree.
  if (folder.empty()) return false;
  // RemoveTree is tried up to three times; if every pass fails, the call still succeeds when the
  // folder no longer exists.
  for (int pass = 0; pass < 3; ++pass) {
    if (environment.RemoveTree(folder).Ok()) return true;
  }
  return !PathExists(environment, folder);
}

TInterruptCleanup::TInterruptCleanup(IEnvironment& environment) : FEnvironment(environment) {
  // Interrupts are caught from construction until the destructor releases them, so the object's
  // scope sets the span.
  FEnvironment.CatchInterrupts();
}

TInterruptCleanup::~TInterruptCleanup() { FEnvironment.ReleaseInterrupts(); }

}  // namespace setup
