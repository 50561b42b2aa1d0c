// Locks that keep runs apart without trusting what other users leave behind: the private folder
// of the user's run-time files and the single-instance lock of a package.
#pragma once

#include <memory>
#include <string>

#include "setup/platform/status.h"

namespace setup {

class IEnvironment;
class IPathLock;

// The folder for this user's run-time files, with a trailing "/": $XDG_RUNTIME_DIR when it is a
// private folder of the user's own, else "scrivetsetup/" in $XDG_CACHE_HOME (or "$HOME/.cache"),
// created with mode 0700 and checked the same way. AccessDenied or NotFound saying why when
// neither can be used: a folder another user owns or may enter is never used.
TStatus PrivateRuntimeFolder(IEnvironment& environment, std::string& folder);

// Takes the single-instance lock of the package with this revision code: the file
// "<revision code>.wdm" in the private run-time folder, locked for as long as `lock` lives or the
// process runs. Busy when another run holds it; InvalidArgument when the code holds a "/" (it
// comes from the package); `path` receives the lock file's path when one was found.
TStatus LockSingleInstance(IEnvironment& environment, const std::string& revisionCode, std::string& path,
                           std::unique_ptr<IPathLock>& lock);

}  // namespace setup
