/*
 * Implements TEnvironmentWrapper, which hands each IEnvironment call unchanged to the environment
 * it was built on, along with helpers built on IEnvironment. A test derives from the wrapper and
 * overrides only the calls it wants to change. Every other call, the service accessors included,
 * reaches the target with the same arguments, and its result comes back as is. The wrapper keeps
 * no state beyond the reference to its target, which must outlive it. The helpers tell what is at
 * a path and create uniquely named files and folders by trying numbered names until one can be
 * created exclusively.
 */
#include "setup/platform/environment.h"

#include <string>

namespace setup {

TStatus TEnvironmentWrapper::ReadFile(const std::string& path, std::string& bytes) {
  return FTarget.ReadFile(path, bytes);
}

TStatus TEnvironmentWrapper::ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t size,
                                           std::string& bytes) {
  return FTarget.ReadFileRange(path, offset, size, bytes);
}

// Default arguments follow the static type. Through an IEnvironment& the permissions default to
// 0644, but a call on a TEnvironmentWrapper itself must pass them, since its declaration gives no
// default. The same holds for FileInfo's followLinks and for the permissions of
// CreateExclusiveFile and CreateFolder.
TStatus TEnvironmentWrapper::WriteFile(const std::string& path, const std::string& bytes,
                                       std::uint32_t permissions) {
  return FTarget.WriteFile(path, bytes, permissions);
}

TStatus TEnvironmentWrapper::AppendFile(const std::string& path, const std::string& bytes) {
  return FTarget.AppendFile(path, bytes);
}

TStatus TEnvironmentWrapper::CreateExclusiveFile(const std::string& path, std::uint32_t permissions) {
  return FTarget.CreateExclusiveFile(path, permissions);
}

TStatus TEnvironmentWrapper::ReplaceFile(const std::string& path, const std::string& bytes,
                                         const std::string& temporaryPath) {
  return FTarget.ReplaceFile(path, bytes, temporaryPath);
}

TStatus TEnvironmentWrapper::CopyFile(const std::string& source, const std::string& destination) {
  return FTarget.CopyFile(source, destination);
}

TStatus TEnvironmentWrapper::RemoveFile(const std::string& path) { return FTarget.RemoveFile(path); }

TStatus TEnvironmentWrapper::Rename(const std::string& from, const std::string& to) {
  return FTarget.Rename(from, to);
}

TStatus TEnvironmentWrapper::CreateFolder(const std::string& path, std::uint32_t permissions) {
  return FTarget.CreateFolder(path, permissions);
}

TStatus TEnvironmentWrapper::CreateFolders(const std::string& path) { return FTarget.CreateFolders(path); }

TStatus TEnvironmentWrapper::RemoveFolder(const std::string& path) { return FTarget.RemoveFolder(path); }

TStatus TEnvironmentWrapper::RemoveTree(const std::string& path) { return FTarget.RemoveTree(path); }

TStatus TEnvironmentWrapper::ListFolder(const std::string& path, std::vector<TFolderEntry>& entries) {
  return FTarget.ListFolder(path, entries);
}

TFileInfo TEnvironmentWrapper::FileInfo(const std::string& path, bool followLinks) {
  return FTarget.FileInfo(path, followLinks);
}

TStatus TEnvironmentWrapper::ResolvePath(const std::string& path, std::string& resolved) {
  return FTarget.ResolvePath(path, resolved);
}

TStatus TEnvironmentWrapper::AddPermissions(const std::string& path, std::uint32_t permissions) {
  return FTarget.AddPermissions(path, permissions);
}

TStatus TEnvironmentWrapper::SetPermissions(const std::string& path, std::uint32_t permissions) {
  return FTarget.SetPermissions(path, permissions);
}

bool TEnvironmentWrapper::MayWrite(const std::string& path) { return FTarget.MayWrite(path); }

bool TEnvironmentWrapper::MayExecute(const std::string& path) { return FTarget.MayExecute(path); }

TStatus TEnvironmentWrapper::SetFolderCompression(const std::string& folder, bool on) {
  return FTarget.SetFolderCompression(folder, on);
}

std::optional<std::uint64_t> TEnvironmentWrapper::FreeSpace(const std::string& path) {
  return FTarget.FreeSpace(path);
}

std::optional<TVolumeSpace> TEnvironmentWrapper::VolumeSpace(const std::string& path) {
  return FTarget.VolumeSpace(path);
}

TStatus TEnvironmentWrapper::ReadLink(const std::string& path, std::string& target) {
  return FTarget.ReadLink(path, target);
}

// Overriding RunProgram here does not change what Processes() runs, because that accessor hands
// out the target's own runner rather than one that goes through this wrapper.
TStatus TEnvironmentWrapper::RunProgram(const TProcessRequest& request, int& exitCode) {
  return FTarget.RunProgram(request, exitCode);
}

// The interrupt calls all reach the target, so the registered paths, the stoppable work count and
// the Interrupted() flag belong to the target and are shared with anyone using it directly.
void TEnvironmentWrapper::CatchInterrupts() { FTarget.CatchInterrupts(); }

void TEnvironmentWrapper::ReleaseInterrupts() { FTarget.ReleaseInterrupts(); }

void TEnvironmentWrapper::RemoveOnInterrupt(const std::string& path) { FTarget.RemoveOnInterrupt(path); }

void TEnvironmentWrapper::KeepOnInterrupt(const std::string& path) { FTarget.KeepOnInterrupt(path); }

bool TEnvironmentWrapper::Interrupted() { return FTarget.Interrupted(); }

void TEnvironmentWrapper::BeginStoppableWork() { FTarget.BeginStoppableWork(); }

void TEnvironmentWrapper::EndStoppableWork() { FTarget.EndStoppableWork(); }

TStatus TEnvironmentWrapper::CheckPrivateFolder(const std::string& path) { return FTarget.CheckPrivateFolder(path); }

TStatus TEnvironmentWrapper::LockPath(const std::string& path, bool create, bool wait,
                                      std::unique_ptr<IPathLock>& lock) {
  return FTarget.LockPath(path, create, wait, lock);
}

TStatus TEnvironmentWrapper::LoadLibrary(const std::string& path, std::unique_ptr<ILibrary>& library) {
  return FTarget.LoadLibrary(path, library);
}

std::string TEnvironmentWrapper::ExecutablePath() { return FTarget.ExecutablePath(); }

std::string TEnvironmentWrapper::CurrentFolder() { return FTarget.CurrentFolder(); }

TStatus TEnvironmentWrapper::SetCurrentFolder(const std::string& folder) { return FTarget.SetCurrentFolder(folder); }

void TEnvironmentWrapper::RestrictToFirstProcessor() { FTarget.RestrictToFirstProcessor(); }

std::uint64_t TEnvironmentWrapper::TickCount() { return FTarget.TickCount(); }

std::int64_t TEnvironmentWrapper::CurrentTime() { return FTarget.CurrentTime(); }
TLocalTime TEnvironmentWrapper::LocalTime(std::int64_t seconds) { return FTarget.LocalTime(seconds); }

std::optional<std::string> TEnvironmentWrapper::Variable(const std::string& name) {
  return FTarget.Variable(name);
}

TStatus TEnvironmentWrapper::SetVariable(const std::string& name, const std::string& value) {
  return FTarget.SetVariable(name, value);
}

std::vector<std::string> TEnvironmentWrapper::Variables() { return FTarget.Variables(); }

// Each accessor returns the target's service object; the wrapper owns none, so their lifetime is
// the target's.
IRegistry& TEnvironmentWrapper::Registry() { return FTarget.Registry(); }

TSystemFacts& TEnvironmentWrapper::Facts() { return FTarget.Facts(); }

ISpecialFolders& TEnvironmentWrapper::Folders() { return FTarget.Folders(); }

ISystemRestart& TEnvironmentWrapper::Restart() { return FTarget.Restart(); }

IProcessRunner& TEnvironmentWrapper::Processes() { return FTarget.Processes(); }

IServiceManager& TEnvironmentWrapper::ServiceManager() { return FTarget.ServiceManager(); }

IAccessControl& TEnvironmentWrapper::AccessControl() { return FTarget.AccessControl(); }

IShareManager& TEnvironmentWrapper::Shares() { return FTarget.Shares(); }

ITaskScheduler& TEnvironmentWrapper::TaskScheduler() { return FTarget.TaskScheduler(); }

IWindowCloser& TEnvironmentWrapper::WindowCloser() { return FTarget.WindowCloser(); }

IWebServerAdmin& TEnvironmentWrapper::WebServer() { return FTarget.WebServer(); }

IMachineFacts& TEnvironmentWrapper::Machine() { return FTarget.Machine(); }

// An empty path gives false without asking the environment. Links are not followed, so a link
// whose target is gone still counts as existing.
bool PathExists(IEnvironment& environment, const std::string& path) {
  return !path.empty() && environment.FileInfo(path, false).Exists();
}

// Links are followed, so a link to a file counts as a file, while a broken link is neither a file
// nor a folder.
bool IsFile(IEnvironment& environment, const std::string& path) {
  return !path.empty() && environment.FileInfo(path).Kind == TFileKind::File;
}

bool IsFolder(IEnvironment& environment, const std::string& path) {
  return !path.empty() && environment.FileInfo(path).Kind == TFileKind::Folder;
}

namespace {
// An upper bound on the names tried, so that a folder full of taken names ends in Failed instead
// of looping on.
constexpr int kMaximumCandidates = 100000;
}  // namespace

// `folder` is joined to the name without a separator, so it must end with "/". With folder
// "/tmp/", stem "log" and extension ".txt", the candidates run /tmp/log.txt, /tmp/log1.txt,
// /tmp/log2.txt and so on.
TStatus CreateUniqueFile(IEnvironment& environment, const std::string& folder, const std::string& stem,
                         const std::string& extension, std::string& path) {
  for (int n = 0; n < kMaximumCandidates; ++n) {
    std::string candidate = folder + stem + (n == 0 ? std::string() : std::to_string(n)) + extension;
    // Exclusive creation makes taking the name and creating the file a single step, so two
    // processes cannot both end up with the same file.
    TStatus status = environment.CreateExclusiveFile(candidate, 0600);
    if (status.Ok()) {
      path = candidate;
      return status;
    }
    // Only a taken name moves on to the next number; any other failure, such as a missing folder
    // or denied access, is returned at once. `path` is set only on success.
    if (status.Code() != TStatusCode::AlreadyExists) return status;
  }
  return TStatus::Error(TStatusCode::Failed, "Cannot create a temporary file in " + folder);
}

TStatus CreateUniqueFolder(IEnvironment& environment, const std::string& folder, const std::string& stem,
                           std::string& path) {
  // Numbering starts at 1, so the bare stem is never used: stem "work" in "/tmp/" tries
  // /tmp/work1, /tmp/work2 and so on.
  for (int n = 1; n <= kMaximumCandidates; ++n) {
    std::string candidate = folder + stem + std::to_string(n);
    // CreateFolder fails with AlreadyExists for a taken name, so the folder returned was made by
    // this call and is not shared with another process.
    TStatus status = environment.CreateFolder(candidate, 0700);
    if (status.Ok()) {
      // The trailing "/" lets callers join file names to the path directly.
      path = candidate + "/";
      return status;
    }
    if (status.Code() != TStatusCode::AlreadyExists) return status;
  }
  return TStatus::Error(TStatusCode::Failed, "Cannot create a folder in " + folder);
}

}  // namespace setup
