// The machine-wide lock that lets one installer call run at a time: an exclusive, non-blocking
// advisory lock (flock) on a lock file, held while the object lives and released by the system
// when the process ends, however it ends.
#pragma once

#include <memory>
#include <string>

#include "setup/platform/status.h"

namespace setup::installer {

class TInstallLock {
public:
  // Takes the lock on the file at `path` (made, mode 0644, with its folder when missing; a file
  // that cannot be written is locked through a read-only handle). AlreadyExists when another
  // process holds it; another failure when the file cannot be opened.
  static TStatus Acquire(const std::string& path, std::unique_ptr<TInstallLock>& lock);
  ~TInstallLock();
  TInstallLock(const TInstallLock&) = delete;
  TInstallLock& operator=(const TInstallLock&) = delete;

private:
  explicit TInstallLock(int descriptor) : FDescriptor(descriptor) {}
  int FDescriptor;
};

}  // namespace setup::installer
