// Everything the setup engine asks of the operating system, behind one interface: files and
// folders, programs, interruptions, shared libraries, the processor, the clock, environment
// variables, and the system services (registry store, system facts, special folders, restart).
//
// The engine never calls the system itself: the program creates one environment with
// CreateSystemEnvironment() and hands it to the bootstrap, the engine cache and the interpreter as a
// constructor argument. Tests hand in a TEnvironmentWrapper that overrides single calls (a full
// disk, a failing copy), or the test environment of setup/testing.
//
// Services that later parts of the engine need (installer service, downloader) join as further
// accessors like Registry().
//
// Paths are 8-bit text as the file system takes them; folders may end with "/". Unless stated
// otherwise every call is safe from any thread; the services returned by the accessors live as
// long as the environment.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/local_time.h"
#include "setup/platform/status.h"

namespace setup {

class IAccessControl;
class IMachineFacts;
class IProcessRunner;
class IRegistry;
class IServiceManager;
class IShareManager;
class ISpecialFolders;
class ISystemRestart;
class ITaskScheduler;
class IWebServerAdmin;
class IWindowCloser;
class TSystemFacts;

enum class TFileKind { Missing, File, Folder, Link, Other };

struct TFileInfo {
  TFileKind Kind = TFileKind::Missing;
  std::uint64_t Size = 0;            // bytes of a file
  std::uint32_t Permissions = 0;     // the nine rwx bits, as 0755
  std::int64_t ModifiedSeconds = 0;  // seconds since 1970-01-01 UTC
  // Together the file's identity on this machine (POSIX: device and inode number).
  std::uint64_t Device = 0;
  std::uint64_t Node = 0;
  // Nanoseconds since 1970-01-01 UTC of the last change of the contents, and of the contents or
  // the attributes; with the identity and the size they tell whether anyone touched the file.
  std::int64_t ModifiedNanoseconds = 0;
  std::int64_t ChangedNanoseconds = 0;
  bool Exists() const { return Kind != TFileKind::Missing; }
};

// One entry of a folder listing: its name and the kind of the entry itself (links not followed).
struct TFolderEntry {
  std::string Name;
  TFileKind Kind = TFileKind::Other;
};

// The size of a file system, as its user sees it.
struct TVolumeSpace {
  std::uint64_t Available = 0;  // bytes this user may still write
  std::uint64_t Total = 0;      // bytes of the whole file system
};

// A program to run: no shell is involved, the arguments reach it as they are.
struct TProcessRequest {
  // The program first; a name without "/" is looked up in PATH.
  std::vector<std::string> Arguments;
  // Empty: the current folder.
  std::string WorkingFolder;
};

// A lock taken with LockPath; released when the object is destroyed.
class IPathLock {
public:
  virtual ~IPathLock() = default;
};

// A loaded shared library; unloaded when the object is destroyed.
class ILibrary {
public:
  virtual ~ILibrary() = default;
  // The address of the exported symbol, or null when the library has none by that name.
  virtual void* Symbol(const std::string& name) const = 0;
};

class IEnvironment {
public:
  virtual ~IEnvironment() = default;

  // Files. Failures come back as a TStatus whose message names the path and the reason.

  // The whole file.
  virtual TStatus ReadFile(const std::string& path, std::string& bytes) = 0;
  // At most `size` bytes from `offset`; fewer at the end of the file, none past it.
  virtual TStatus ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t size,
                                std::string& bytes) = 0;
  // Creates or replaces the file with `bytes` (new files get `permissions`, less the umask).
  // On failure the file is removed: a file cut off half-way is never left behind (a device or a
  // pipe written to stays).
  virtual TStatus WriteFile(const std::string& path, const std::string& bytes,
                            std::uint32_t permissions = 0644) = 0;
  // Appends `bytes`, creating the file when missing. On failure the file is cut back to the
  // length it had, so that no partial record stays.
  virtual TStatus AppendFile(const std::string& path, const std::string& bytes) = 0;
  // Creates `path` empty with exclusive creation: AlreadyExists when the name is taken (also by a
  // link, which is never followed).
  virtual TStatus CreateExclusiveFile(const std::string& path, std::uint32_t permissions = 0600) = 0;
  // Replaces `path` atomically: writes `bytes` to `temporaryPath` (same folder), flushes it to the
  // disk and renames it over `path`. On failure `path` is unchanged and the temporary file gone.
  virtual TStatus ReplaceFile(const std::string& path, const std::string& bytes,
                              const std::string& temporaryPath) = 0;
  // Copies the bytes of `source` over `destination` (created with `source`'s permissions). On
  // failure no partial `destination` stays.
  virtual TStatus CopyFile(const std::string& source, const std::string& destination) = 0;
  // Removes a file or a link (never what it points to). NotFound when there is none.
  virtual TStatus RemoveFile(const std::string& path) = 0;
  virtual TStatus Rename(const std::string& from, const std::string& to) = 0;

  // Folders.

  // Creates one folder with `permissions` (less the umask): AlreadyExists when the name is taken,
  // so that two processes never share a folder made this way.
  virtual TStatus CreateFolder(const std::string& path, std::uint32_t permissions = 0700) = 0;
  // Creates the folder and every missing parent; success when it exists already.
  virtual TStatus CreateFolders(const std::string& path) = 0;
  // Removes an empty folder.
  virtual TStatus RemoveFolder(const std::string& path) = 0;
  // One pass over the tree below `path`: gives its owner access to every folder and file, removes
  // every entry it can, depth first, and finally `path` itself. Links are removed, never followed.
  // A link or a file given as `path` is removed alone. Success when nothing is left.
  virtual TStatus RemoveTree(const std::string& path) = 0;
  // The entries of the folder ("." and ".." left out), in name order.
  virtual TStatus ListFolder(const std::string& path, std::vector<TFolderEntry>& entries) = 0;

  // Attributes.

  // What is at `path`; Kind Missing when nothing (or it cannot be told). `followLinks` false
  // describes a link itself.
  virtual TFileInfo FileInfo(const std::string& path, bool followLinks = true) = 0;
  // The absolute path of what `path` names, every link, "." and ".." resolved. NotFound when
  // nothing is there.
  virtual TStatus ResolvePath(const std::string& path, std::string& resolved) = 0;
  // Adds the given rwx bits to the permissions of `path` (links followed).
  virtual TStatus AddPermissions(const std::string& path, std::uint32_t permissions) = 0;
  virtual TStatus SetPermissions(const std::string& path, std::uint32_t permissions) = 0;
  // Whether this process may write to / run the file or folder.
  virtual bool MayWrite(const std::string& path) = 0;
  virtual bool MayExecute(const std::string& path) = 0;
  // Turns the file system's own compression of a folder on or off; NotSupported where the file
  // system has no per-folder compression.
  virtual TStatus SetFolderCompression(const std::string& folder, bool on) = 0;
  // Bytes free for this user on the file system holding `path`.
  virtual std::optional<std::uint64_t> FreeSpace(const std::string& path) = 0;
  // Success when `path` is a folder (not a link) that belongs to this process's user and that no
  // other user may enter or change (no group or other permission bits); AccessDenied saying why not.
  virtual TStatus CheckPrivateFolder(const std::string& path) = 0;

  // Locks.

  // Takes an exclusive lock on the file or folder at `path`, which lasts until `lock` is destroyed
  // or the process ends, however it ends (POSIX: flock; programs started later do not inherit it).
  // The last component is never followed when it is a link. With `create` a missing file is made
  // (mode 0600). With `wait` the call waits for another holder to let go; without it Busy says
  // that another process holds the lock. AccessDenied when what is there belongs to another user:
  // such a file is never trusted. Nothing is removed when the lock ends.
  virtual TStatus LockPath(const std::string& path, bool create, bool wait, std::unique_ptr<IPathLock>& lock) = 0;
  // Free and total bytes of the file system holding `path` (an existing file or folder).
  virtual std::optional<TVolumeSpace> VolumeSpace(const std::string& path) = 0;
  // The text of the link at `path` (what it points to, as written). NotFound when there is no
  // link; InvalidArgument when `path` is not a link.
  virtual TStatus ReadLink(const std::string& path, std::string& target) = 0;

  // Programs.

  // Starts the program, waits for it and gives its exit code (128 + the signal number when a
  // signal ended it). A failure means it could not be started.
  virtual TStatus RunProgram(const TProcessRequest& request, int& exitCode) = 0;

  // Interruptions (Ctrl+C, a termination request, a lost terminal).

  // From now on such a signal (unless the process was started ignoring it) does not end the
  // process at once: Interrupted() turns true, the work marked with BeginStoppableWork is waited
  // for (up to 30 seconds), every path registered with RemoveOnInterrupt is removed (a folder as
  // RemoveTree does, three passes), then the process ends by the same signal. A write to a pipe
  // nobody reads any more fails with an error instead of ending the process (programs started
  // later get the default handling back). Call on the main thread; harmless when already catching.
  virtual void CatchInterrupts() = 0;
  // Restores the handling CatchInterrupts found. Main thread.
  virtual void ReleaseInterrupts() = 0;
  // Registers a path for removal on an interruption, or takes it off the list.
  virtual void RemoveOnInterrupt(const std::string& path) = 0;
  virtual void KeepOnInterrupt(const std::string& path) = 0;
  // Whether an interruption is being handled: work that writes into registered paths polls this
  // and stops. Any thread.
  virtual bool Interrupted() = 0;
  // Marks work that writes into registered paths (an extraction) from its start to its end, so
  // that they are removed only after it stopped. Calls nest and may come from any thread. Once an
  // interruption is being handled, EndStoppableWork does not return: the process is ending.
  virtual void BeginStoppableWork() = 0;
  virtual void EndStoppableWork() = 0;

  // Shared libraries.

  // Loads the library at `path` (a full path, any file name). NotFound or Failed with the
  // loader's reason.
  virtual TStatus LoadLibrary(const std::string& path, std::unique_ptr<ILibrary>& library) = 0;

  // The process.

  // Full path of the running program's file.
  virtual std::string ExecutablePath() = 0;
  // The process's current folder, with a trailing "/". It is one for the whole process: change
  // it only where no other thread depends on it.
  virtual std::string CurrentFolder() = 0;
  virtual TStatus SetCurrentFolder(const std::string& folder) = 0;
  // Keeps the process (and the programs it starts) on the first processor it may use.
  virtual void RestrictToFirstProcessor() = 0;
  // Milliseconds from a fixed point in the past; never goes back.
  virtual std::uint64_t TickCount() = 0;
  // Seconds since 1970-01-01 UTC.
  virtual std::int64_t CurrentTime() = 0;
  // The date and time in the machine's time zone of `seconds` since 1970-01-01 UTC.
  virtual TLocalTime LocalTime(std::int64_t seconds) = 0;

  // Environment variables: nothing when `name` is not set.
  virtual std::optional<std::string> Variable(const std::string& name) = 0;
  virtual TStatus SetVariable(const std::string& name, const std::string& value) = 0;
  // Every variable as "NAME=value", in the order the process keeps them.
  virtual std::vector<std::string> Variables() = 0;

  // System services.

  virtual IRegistry& Registry() = 0;
  virtual TSystemFacts& Facts() = 0;
  virtual ISpecialFolders& Folders() = 0;
  virtual ISystemRestart& Restart() = 0;
  // Programs run with their output collected, a time limit or in the background.
  virtual IProcessRunner& Processes() = 0;
  virtual IServiceManager& ServiceManager() = 0;
  virtual IAccessControl& AccessControl() = 0;
  virtual IShareManager& Shares() = 0;
  virtual ITaskScheduler& TaskScheduler() = 0;
  virtual IWindowCloser& WindowCloser() = 0;
  virtual IWebServerAdmin& WebServer() = 0;
  virtual IMachineFacts& Machine() = 0;
};

// The environment of the system the program was built for (POSIX: environment_posix.cpp). The
// registry store is opened on first use with the default options ($SCRIVET_REGISTRY_DIR).
std::unique_ptr<IEnvironment> CreateSystemEnvironment();

// Forwards every call to another environment, so that a test overrides only the calls it cares
// about (for example a "disk full" flag that makes every write fail with NoSpace).
class TEnvironmentWrapper : public IEnvironment {
public:
  // `target` must outlive the wrapper.
  explicit TEnvironmentWrapper(IEnvironment& target) : FTarget(target) {}
  IEnvironment& Target() const { return FTarget; }

  TStatus ReadFile(const std::string& path, std::string& bytes) override;
  TStatus ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t size,
                        std::string& bytes) override;
  TStatus WriteFile(const std::string& path, const std::string& bytes, std::uint32_t permissions) override;
  TStatus AppendFile(const std::string& path, const std::string& bytes) override;
  TStatus CreateExclusiveFile(const std::string& path, std::uint32_t permissions) override;
  TStatus ReplaceFile(const std::string& path, const std::string& bytes,
                      const std::string& temporaryPath) override;
  TStatus CopyFile(const std::string& source, const std::string& destination) override;
  TStatus RemoveFile(const std::string& path) override;
  TStatus Rename(const std::string& from, const std::string& to) override;
  TStatus CreateFolder(const std::string& path, std::uint32_t permissions) override;
  TStatus CreateFolders(const std::string& path) override;
  TStatus RemoveFolder(const std::string& path) override;
  TStatus RemoveTree(const std::string& path) override;
  TStatus ListFolder(const std::string& path, std::vector<TFolderEntry>& entries) override;
  TFileInfo FileInfo(const std::string& path, bool followLinks) override;
  TStatus ResolvePath(const std::string& path, std::string& resolved) override;
  TStatus AddPermissions(const std::string& path, std::uint32_t permissions) override;
  TStatus SetPermissions(const std::string& path, std::uint32_t permissions) override;
  bool MayWrite(const std::string& path) override;
  bool MayExecute(const std::string& path) override;
  TStatus SetFolderCompression(const std::string& folder, bool on) override;
  std::optional<std::uint64_t> FreeSpace(const std::string& path) override;
  TStatus CheckPrivateFolder(const std::string& path) override;
  TStatus LockPath(const std::string& path, bool create, bool wait, std::unique_ptr<IPathLock>& lock) override;
  std::optional<TVolumeSpace> VolumeSpace(const std::string& path) override;
  TStatus ReadLink(const std::string& path, std::string& target) override;
  TStatus RunProgram(const TProcessRequest& request, int& exitCode) override;
  void CatchInterrupts() override;
  void ReleaseInterrupts() override;
  void RemoveOnInterrupt(const std::string& path) override;
  void KeepOnInterrupt(const std::string& path) override;
  bool Interrupted() override;
  void BeginStoppableWork() override;
  void EndStoppableWork() override;
  TStatus LoadLibrary(const std::string& path, std::unique_ptr<ILibrary>& library) override;
  std::string ExecutablePath() override;
  std::string CurrentFolder() override;
  TStatus SetCurrentFolder(const std::string& folder) override;
  void RestrictToFirstProcessor() override;
  std::uint64_t TickCount() override;
  std::int64_t CurrentTime() override;
  TLocalTime LocalTime(std::int64_t seconds) override;
  std::optional<std::string> Variable(const std::string& name) override;
  TStatus SetVariable(const std::string& name, const std::string& value) override;
  std::vector<std::string> Variables() override;
  IRegistry& Registry() override;
  TSystemFacts& Facts() override;
  ISpecialFolders& Folders() override;
  ISystemRestart& Restart() override;
  IProcessRunner& Processes() override;
  IServiceManager& ServiceManager() override;
  IAccessControl& AccessControl() override;
  IShareManager& Shares() override;
  ITaskScheduler& TaskScheduler() override;
  IWindowCloser& WindowCloser() override;
  IWebServerAdmin& WebServer() override;
  IMachineFacts& Machine() override;

private:
  IEnvironment& FTarget;
};

// Helpers built on the calls above.

// Whether a file, folder or link is at `path` (links not followed).
bool PathExists(IEnvironment& environment, const std::string& path);
bool IsFile(IEnvironment& environment, const std::string& path);    // a file, links followed
bool IsFolder(IEnvironment& environment, const std::string& path);  // a folder, links followed

// Creates `<folder><stem><extension>`, or `<folder><stem><n><extension>` for the smallest n from 1
// whose name is free, empty with exclusive creation and mode 0600; `path` receives the name.
TStatus CreateUniqueFile(IEnvironment& environment, const std::string& folder, const std::string& stem,
                         const std::string& extension, std::string& path);
// Creates `<folder><stem><n>/` for the smallest n from 1 whose name is free, with one CreateFolder
// per candidate and mode 0700; `path` receives it with its trailing "/".
TStatus CreateUniqueFolder(IEnvironment& environment, const std::string& folder, const std::string& stem,
                           std::string& path);

}  // namespace setup
