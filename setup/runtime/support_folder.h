// The support folder: the private working folder of one run in the temporary folder, into which
// the setup resources are unpacked, and its removal at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace setup {

class IEnvironment;
class IPathLock;

// Creates "<temporaryFolder>wdm<n>/" for the smallest n of 1, 2, 3, ... whose name is free, with
// mode 0700. Each candidate is created with one CreateFolder, which fails when the name is taken,
// so two runs never share a folder. `temporaryFolder` ends with "/". The folder itself is locked
// for as long as `ownerLock` lives (or the process runs): so a later run can tell that its owner
// is gone. Throws ESetupError when no folder can be made.
std::string CreateSupportFolder(IEnvironment& environment, const std::string& temporaryFolder,
                                std::unique_ptr<IPathLock>& ownerLock);

// How long an unlocked support folder must have stood unchanged before it counts as left behind:
// its owner locks it a moment after making it.
inline constexpr long long kStaleSupportFolderSeconds = 60;

// Removes the support folders ("wdm<n>") in `temporaryFolder` that runs ended without removing
// (killed, power lost): folders of this user's own whose lock nobody holds and that have not
// changed for kStaleSupportFolderSeconds. Folders of other users, of live runs and anything else
// stay. Returns the folders removed.
std::vector<std::string> RemoveStaleSupportFolders(IEnvironment& environment, const std::string& temporaryFolder);

// Deletes the contents of `folder` recursively in up to three passes (each making entries
// writable first) and then the folder itself. Symbolic links are removed, never followed. Errors
// are ignored; true when the folder is gone.
bool DeleteFolderTree(IEnvironment& environment, const std::string& folder);

// Tidy ending on interruptions (Ctrl+C, termination, a lost terminal) while the object lives:
// the environment removes every path registered with its RemoveOnInterrupt before the process
// ends. One object per process, made and destroyed on the main thread.
class TInterruptCleanup {
public:
  // `environment` must outlive the object.
  explicit TInterruptCleanup(IEnvironment& environment);
  ~TInterruptCleanup();
  TInterruptCleanup(const TInterruptCleanup&) = delete;
  TInterruptCleanup& operator=(const TInterruptCleanup&) = delete;

private:
  IEnvironment& FEnvironment;
};

}  // namespace setup
