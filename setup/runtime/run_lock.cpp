/*
 * Finds a per-user folder for run-time files that no other user can own or enter, and takes the
 * single-instance lock of a package as a file inside it. XDG_RUNTIME_DIR is preferred; otherwise a
 * "scrivetsetup" folder under the XDG or home cache is created and checked.
 */
#include "setup/runtime/run_lock.h"

#include "setup/platform/environment.h"

namespace setup {

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

TStatus PrivateRuntimeFolder(IEnvironment& environment, std::string& folder) {
  folder.clear();
  std::string why;
  const std::string runtime = environment.Variable("XDG_RUNTIME_DIR").value_or("");
  // Only an absolute path is considered. A relative or empty value skips straight to the cache
  // fallback.
  if (!runtime.empty() && runtime.front() == '/') {
    const TStatus checked = environment.CheckPrivateFolder(runtime);
    if (checked.Ok()) {
      folder = WithSlash(runtime);
      return {};
    }
    // The runtime folder's failure is kept as a prefix, so a later error explains both attempts.
    why = checked.Message() + "; ";
  }
  std::string cache = environment.Variable("XDG_CACHE_HOME").value_or("");
  if (cache.empty() || cache.front() != '/') {
    const std::string home = environment.Variable("HOME").value_or("");
    if (home.empty() || home.front() != '/') {
      return TStatus::Error(TStatusCode::NotFound, why + "no private folder: neither XDG_CACHE_HOME nor HOME is set");
    }
    // With no usable XDG_CACHE_HOME and HOME=/home/u, the folder becomes
    // /home/u/.cache/scrivetsetup/.
    cache = WithSlash(home) + ".cache";
  }
  const std::string own = WithSlash(cache) + "scrivetsetup";
  environment.CreateFolders(WithSlash(cache));
  // An existing folder is accepted here, but only after the privacy check below passes. A pre-made
  // folder owned by someone else, or with wider access, is therefore still refused.
  const TStatus created = environment.CreateFolder(own, 0700);
  if (!created.Ok() && created.Code() != TStatusCode::AlreadyExists) {
    return TStatus::Error(created.Code(), why + created.Message());
  }
  const TStatus checked = environment.CheckPrivateFolder(own);
  if (!checked.Ok()) return TStatus::Error(checked.Code(), why + checked.Message());
  folder = own + "/";
  return {};
}

TStatus LockSingleInstance(IEnvironment& environment, const std::string& revisionCode, std::string& path,
                           std::unique_ptr<IPathLock>& lock) {
  path.clear();
  lock.reset();
  // The code comes from the package: it names a file in the folder, never another place.
  if (revisionCode.find('/') != std::string::npos) {
    return TStatus::Error(TStatusCode::InvalidArgument, "the revision code \"" + revisionCode + "\" names no file");
  }
  std::string folder;
  const TStatus found = PrivateRuntimeFolder(environment, folder);
  if (!found.Ok()) return found;
  path = folder + revisionCode + ".wdm";
  return environment.LockPath(path, true, false, lock);
}

}  // namespace setup
