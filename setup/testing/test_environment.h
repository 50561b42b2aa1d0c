// Environments for tests.
//
// TTestEnvironment is the system's environment confined to a fresh temporary folder: files are
// real files, but every location the engine finds through environment variables (HOME, the XDG
// folders, TMPDIR, SCRIVET_REGISTRY_DIR, SCRIVET_COMMON_DATA_DIR, SCRIVET_PROGRAM_FILES_DIR,
// SCRIVET_UNIT_DIR, SCRIVET_PROC_DIR, SCRIVET_SYS_DIR) points into that folder, the registry store
// lives there, the system facts, the restart and the system services (programs, services, access
// lists, shares, task scheduler, windows, web server, machine facts) are fakes, and what would
// change the process (processor affinity, signal handlers) is only recorded.
//
// TFaultInjectionEnvironment wraps any environment and makes its writes fail as a full disk does.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/environment.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/shell_folders.h"
#include "setup/testing/fake_platform.h"
#include "setup/testing/fake_services.h"
#include "setup/testing/temp_folder.h"

namespace setup::testing {

// Holds the system's environment so that it exists before the wrapper that forwards to it.
struct TSystemEnvironmentHolder {
  std::unique_ptr<IEnvironment> FSystem = CreateSystemEnvironment();
};

class TTestEnvironment : private TSystemEnvironmentHolder, public TEnvironmentWrapper {
public:
  TTestEnvironment();

  // Root of the test's files, with a trailing "/". Below it: "tmp/" (TMPDIR), "home/" (HOME, with
  // "Documents/", ".local/share/" and ".config/"), "registry/", "common/" (all users' data),
  // "programs/" (program files), "units/" (service manager units), "proc/" and "sys/" (empty
  // until a test fills them).
  const std::string& Root() const { return Temp.Path(); }
  // Root() + `name`.
  std::string Path(const std::string& name) const { return Temp.Path() + name; }

  // Environment variables: the test's own values first (SetVariable, Unset), then the process's.
  std::optional<std::string> Variable(const std::string& name) override;
  TStatus SetVariable(const std::string& name, const std::string& value) override;
  std::vector<std::string> Variables() override;
  void Unset(const std::string& name);

  // Recorded, never carried out.
  void RestrictToFirstProcessor() override { RestrictedToFirstProcessor = true; }
  void CatchInterrupts() override { CatchingInterrupts = true; }
  void ReleaseInterrupts() override { CatchingInterrupts = false; }
  void RemoveOnInterrupt(const std::string& path) override;
  void KeepOnInterrupt(const std::string& path) override;
  std::vector<std::string> InterruptPaths() const;

  // Recorded, then run by the system.
  TStatus RunProgram(const TProcessRequest& request, int& exitCode) override;
  std::vector<std::vector<std::string>> ProgramsRun() const;

  // The program's path: Executable when set, else the test program's.
  std::string ExecutablePath() override;

  // The space of the entry of Volumes whose folder is the longest start of `path`; without one,
  // the real file system's.
  std::optional<TVolumeSpace> VolumeSpace(const std::string& path) override;
  std::map<std::string, TVolumeSpace> Volumes;

  // The store in Root() + "registry", opened on first use; its machine hive is writable when
  // MachineHiveWritable is set at that time.
  IRegistry& Registry() override;
  TSystemFacts& Facts() override { return FakeFacts; }
  ISpecialFolders& Folders() override { return FFolders; }
  ISystemRestart& Restart() override { return FakeRestart; }
  IProcessRunner& Processes() override { return FakeProcesses; }
  IServiceManager& ServiceManager() override { return FakeServiceManager; }
  IAccessControl& AccessControl() override { return FakeAccessControl; }
  IShareManager& Shares() override { return FakeShares; }
  ITaskScheduler& TaskScheduler() override { return FakeTaskScheduler; }
  IWindowCloser& WindowCloser() override { return FakeWindows; }
  IWebServerAdmin& WebServer() override { return FakeWebServer; }
  IMachineFacts& Machine() override { return *MachineInUse; }

  TTempFolder Temp;
  TFakeSystemFacts FakeFacts;
  TFakeRestart FakeRestart;
  TRecordingProcessRunner FakeProcesses;
  TFakeServiceManager FakeServiceManager;
  TRecordingAccessControl FakeAccessControl;
  TRecordingShareManager FakeShares;
  TRecordingTaskScheduler FakeTaskScheduler;
  TFakeWindowCloser FakeWindows;
  TRecordingWebServerAdmin FakeWebServer;
  TFakeMachineFacts FakeMachine;
  // The machine facts the environment hands out: FakeMachine unless a test hands in others.
  IMachineFacts* MachineInUse = &FakeMachine;
  std::string Executable;
  bool MachineHiveWritable = true;
  std::atomic<bool> RestrictedToFirstProcessor{false};
  std::atomic<bool> CatchingInterrupts{false};

private:
  TLinuxSpecialFolders FFolders;
  mutable std::mutex FLock;
  std::map<std::string, std::optional<std::string>> FVariables;
  std::vector<std::string> FInterruptPaths;
  std::vector<std::vector<std::string>> FProgramsRun;
  std::once_flag FRegistryOnce;
  std::unique_ptr<IRegistry> FRegistry;
};

// Writes of bytes fail with NoSpace ("Cannot write <path>: No space left on device") while
// DiskFull is set, or once WritesBeforeDiskFull more of them have succeeded (negative: never).
// Writes of bytes are WriteFile, AppendFile, ReplaceFile and CopyFile. A refused one leaves what a
// write that failed half-way leaves on the system: WriteFile and CopyFile remove the regular file
// they were to write (its old bytes are gone, as after a truncation), ReplaceFile removes its
// temporary file and leaves the file it was to replace, AppendFile leaves the file as it was.
// Everything else (empty files and folders too) forwards.
class TFaultInjectionEnvironment : public TEnvironmentWrapper {
public:
  explicit TFaultInjectionEnvironment(IEnvironment& target) : TEnvironmentWrapper(target) {}

  TStatus WriteFile(const std::string& path, const std::string& bytes, std::uint32_t permissions) override;
  TStatus AppendFile(const std::string& path, const std::string& bytes) override;
  TStatus ReplaceFile(const std::string& path, const std::string& bytes,
                      const std::string& temporaryPath) override;
  TStatus CopyFile(const std::string& source, const std::string& destination) override;

  std::atomic<bool> DiskFull{false};
  std::atomic<int> WritesBeforeDiskFull{-1};
  // Paths whose writes were refused, in order.
  std::vector<std::string> Refused() const;

private:
  // NoSpace for `path` when the disk counts as full, else success.
  TStatus Check(const std::string& path);
  // Removes `path` when it is a regular file (never what a link points at).
  void RemoveCutOffFile(const std::string& path);

  mutable std::mutex FLock;
  std::vector<std::string> FRefused;
};

}  // namespace setup::testing
