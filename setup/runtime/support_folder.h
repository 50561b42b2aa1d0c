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

// Tidy ending on SIGINT, SIGTERM and SIGHUP. While the object lives, these signals (unless the
// process ignores them) no longer end the process at once: the handler only wakes a watcher
// thread, which removes every path registered with RemoveOnInterrupt (a file, or a folder as
// DeleteFolderTree does) and then ends the process by the same signal. The destructor restores
// the previous handling. One object per process, made and destroyed on the main thread.
class TInterruptCleanup {
public:
  TInterruptCleanup();
  ~TInterruptCleanup();
  TInterruptCleanup(const TInterruptCleanup&) = delete;
  TInterruptCleanup& operator=(const TInterruptCleanup&) = delete;
};

// Registers `path` for removal on an interruption, or takes it off the list again. Safe from any
// thread; harmless while no TInterruptCleanup lives.
void RemoveOnInterrupt(const std::string& path);
void KeepOnInterrupt(const std::string& path);

}  // namespace setup
