/*
 * Implements the two test environments. TTestEnvironment lays its own variable map, interrupt-path
 * list, program log and lazily opened registry over a wrapper around the system environment, and
 * FLock guards all of them; the constructor makes the folder layout under Temp and points the
 * variables at it. TFaultInjectionEnvironment sends each byte write through Check, which counts
 * down WritesBeforeDiskFull and latches DiskFull, and on refusal it removes the partly written
 * target where a real failure would leave none.
 */
#include "setup/testing/test_environment.h"

#include <algorithm>

namespace setup::testing {

// TSystemEnvironmentHolder is a base listed before TEnvironmentWrapper, so FSystem already exists
// when the wrapper is handed *FSystem; FFolders receives this object, so folder lookups see the
// overridden variables below.
TTestEnvironment::TTestEnvironment() : TEnvironmentWrapper(*FSystem), FFolders(*this) {
  for (const char* folder : {"tmp", "home/Documents", "home/Desktop", "home/.local/share", "home/.config",
                             "registry", "common", "programs", "units", "proc", "sys"}) {
    // Temp.Folder throws if a folder cannot be made, which makes construction fail.
    Temp.Folder(folder);
  }
  FVariables["TMPDIR"] = Path("tmp");
  FVariables["HOME"] = Path("home");
  FVariables["XDG_DATA_HOME"] = Path("home/.local/share");
  FVariables["XDG_CONFIG_HOME"] = Path("home/.config");
  FVariables["XDG_CACHE_HOME"] = Path("home/.cache");
  FVariables["SCRIVET_REGISTRY_DIR"] = Path("registry");
  FVariables["SCRIVET_COMMON_DATA_DIR"] = Path("common");
  FVariables["SCRIVET_PROGRAM_FILES_DIR"] = Path("programs");
  FVariables["SCRIVET_UNIT_DIR"] = Path("units");
  FVariables["SCRIVET_PROC_DIR"] = Path("proc");
  FVariables["SCRIVET_SYS_DIR"] = Path("sys");
}

std::optional<std::string> TTestEnvironment::Variable(const std::string& name) {
  {
    std::lock_guard lock(FLock);
    auto own = FVariables.find(name);
    // An entry made by Unset holds nullopt and is returned as such, so an unset name hides the
    // process's value instead of falling through to it.
    if (own != FVariables.end()) return own->second;
  }
  return TEnvironmentWrapper::Variable(name);
}

TStatus TTestEnvironment::SetVariable(const std::string& name, const std::string& value) {
  std::lock_guard lock(FLock);
  // The process's own environment is never changed; the value is visible only through this object.
  FVariables[name] = value;
  return {};
}

void TTestEnvironment::Unset(const std::string& name) {
  std::lock_guard lock(FLock);
  // A nullopt marker is stored instead of erasing the entry, so Variable and Variables treat the
  // name as unset rather than falling back to the process.
  FVariables[name] = std::nullopt;
}

std::vector<std::string> TTestEnvironment::Variables() {
  std::vector<std::string> all;
  std::lock_guard lock(FLock);
  // A process entry is dropped when its name, the text before the first '=', is set or unset here;
  // for example, the process's "HOME=/root" gives way to the HOME set in the constructor.
  for (const std::string& entry : TEnvironmentWrapper::Variables()) {
    if (FVariables.count(entry.substr(0, entry.find('='))) == 0) all.push_back(entry);
  }
  for (const auto& [name, value] : FVariables) {
    // Names marked unset produce no entry at all.
    if (value) all.push_back(name + "=" + *value);
  }
  return all;
}

void TTestEnvironment::RemoveOnInterrupt(const std::string& path) {
  std::lock_guard lock(FLock);
  // Duplicates are ignored, so each path appears once, in the order of its first registration.
  if (std::find(FInterruptPaths.begin(), FInterruptPaths.end(), path) == FInterruptPaths.end()) {
    FInterruptPaths.push_back(path);
  }
}

void TTestEnvironment::KeepOnInterrupt(const std::string& path) {
  std::lock_guard lock(FLock);
  // The erase-remove idiom drops every copy of `path`; a path that was never registered is a
  // no-op.
  FInterruptPaths.erase(std::remove(FInterruptPaths.begin(), FInterruptPaths.end(), path),
                        FInterruptPaths.end());
}

std::vector<std::string> TTestEnvironment::InterruptPaths() const {
  std::lock_guard lock(FLock);
  // A copy is returned so callers can iterate it without holding the lock.
  return FInterruptPaths;
}

TStatus TTestEnvironment::RunProgram(const TProcessRequest& request, int& exitCode) {
  {
    std::lock_guard lock(FLock);
    // The request is recorded before it runs, so the log also holds runs that fail.
    FProgramsRun.push_back(request.Arguments);
  }
  return TEnvironmentWrapper::RunProgram(request, exitCode);
}

std::vector<std::vector<std::string>> TTestEnvironment::ProgramsRun() const {
  std::lock_guard lock(FLock);
  return FProgramsRun;
}

std::string TTestEnvironment::ExecutablePath() {
  // An empty Executable counts as unset.
  return Executable.empty() ? TEnvironmentWrapper::ExecutablePath() : Executable;
}

std::optional<TVolumeSpace> TTestEnvironment::VolumeSpace(const std::string& path) {
  const TVolumeSpace* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [folder, space] : Volumes) {
    // Plain string prefixes are compared, not path components; with folders "/data/" and
    // "/data/big/", the path "/data/big/f" picks "/data/big/". Of equal lengths, the first in map
    // order stays.
    if (path.compare(0, folder.size(), folder) == 0 && (best == nullptr || folder.size() > bestLength)) {
      best = &space;
      bestLength = folder.size();
    }
  }
  if (best != nullptr) return *best;
  return TEnvironmentWrapper::VolumeSpace(path);
}

IRegistry& TTestEnvironment::Registry() {
  // call_once makes concurrent first calls open a single store; MachineHiveWritable is read only
  // at that moment, so later changes do not apply.
  std::call_once(FRegistryOnce, [this] {
    TRegistryStoreOptions options;
    options.Folder = Path("registry");
    options.Administrator = MachineHiveWritable;
    FRegistry = OpenRegistryStore(options);
  });
  return *FRegistry;
}

TStatus TFaultInjectionEnvironment::Check(const std::string& path) {
  bool full = DiskFull.load();
  if (!full) {
    int left = WritesBeforeDiskFull.load();
    // The counter is decremented only while it is not negative, and a failed exchange reloads
    // `left`. With 2, two writes pass (2→1, 1→0), and the third sees 0 and is refused.
    while (left >= 0 && !WritesBeforeDiskFull.compare_exchange_weak(left, left - 1)) {
    }
    full = left == 0;
    // DiskFull is latched because the counter is then -1, and the check above would never see 0
    // again.
    if (full) DiskFull = true;
  }
  if (!full) return {};
  // The lock guards only FRefused; the counting above relies on atomics alone.
  std::lock_guard lock(FLock);
  FRefused.push_back(path);
  return TStatus::Error(TStatusCode::NoSpace, "Cannot write " + path + ": No space left on device");
}

std::vector<std::string> TFaultInjectionEnvironment::Refused() const {
  std::lock_guard lock(FLock);
  return FRefused;
}

void TFaultInjectionEnvironment::RemoveCutOffFile(const std::string& path) {
  // Only a regular file is removed, so a missing path, a folder or a link is left as it is.
  if (Target().FileInfo(path, false).Kind == TFileKind::File) Target().RemoveFile(path);
}

TStatus TFaultInjectionEnvironment::WriteFile(const std::string& path, const std::string& bytes,
                                              std::uint32_t permissions) {
  TStatus status = Check(path);
  if (status.Ok()) return TEnvironmentWrapper::WriteFile(path, bytes, permissions);
  RemoveCutOffFile(path);
  return status;
}

TStatus TFaultInjectionEnvironment::AppendFile(const std::string& path, const std::string& bytes) {
  TStatus status = Check(path);
  // A refused append writes nothing, so no cleanup is needed.
  return status.Ok() ? TEnvironmentWrapper::AppendFile(path, bytes) : status;
}

TStatus TFaultInjectionEnvironment::ReplaceFile(const std::string& path, const std::string& bytes,
                                                const std::string& temporaryPath) {
  // The temporary file is the one being written, so the check and any cleanup apply to it, and the
  // file to replace stays untouched.
  TStatus status = Check(temporaryPath);
  if (status.Ok()) return TEnvironmentWrapper::ReplaceFile(path, bytes, temporaryPath);
  RemoveCutOffFile(temporaryPath);
  return status;
}

TStatus TFaultInjectionEnvironment::CopyFile(const std::string& source, const std::string& destination) {
  // Only the destination is checked, because the copy writes there and only reads the source.
  TStatus status = Check(destination);
  if (status.Ok()) return TEnvironmentWrapper::CopyFile(source, destination);
  RemoveCutOffFile(destination);
  return status;
}

}  // namespace setup::testing
