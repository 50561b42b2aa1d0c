// The support folder: the private working folder of one run in the temporary folder, into which
// the setup resources are unpacked, and its removal at the end.
#pragma once

#include <string>

namespace setup {

class IEnvironment;

// Creates "<temporaryFolder>wdm<n>/" for the smallest n of 1, 2, 3, ... whose name is free, with
// mode 0700. Each candidate is created with one CreateFolder, which fails when the name is taken,
// so two runs never share a folder. `temporaryFolder` ends with "/". Throws ESetupError when no
// folder can be made.
std::string CreateSupportFolder(IEnvironment& environment, const std::string& temporaryFolder);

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
