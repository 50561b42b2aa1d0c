/*
 * Implements the platform environment for Linux. It covers file and folder operations, path locks,
 * program runs, environment variables, time and the process-wide handling of interruptions.
 * Helpers in the unnamed namespace turn errno into a TStatus and loop over partial reads and
 * writes. TPosixEnvironment calls these helpers and builds its sub-managers, handing them itself
 * or its process runner. For interruptions, CatchInterrupts must run before signals can be caught.
 * Work is bracketed by BeginStoppableWork and EndStoppableWork, paths are registered with
 * RemoveOnInterrupt, and ReleaseInterrupts restores the earlier signal actions.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>

#include "setup/platform/access_control.h"
#include "setup/platform/environment.h"
#include "setup/platform/machine_facts.h"
#include "setup/platform/process_runner.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/service_manager.h"
#include "setup/platform/share_manager.h"
#include "setup/platform/shell_folders.h"
#include "setup/platform/system_facts.h"
#include "setup/platform/system_restart.h"
#include "setup/platform/task_scheduler.h"
#include "setup/platform/web_server_admin.h"
#include "setup/platform/window_closer.h"

// The process's environment block; spawned programs get it unchanged and Variables lists it.
extern char** environ;

namespace setup {

namespace {

// Maps the errno values a caller can act on to status codes; every other value becomes Failed. For
// example, ENOTDIR while opening "/a/b" gives NotFound with the message "Cannot read /a/b: "
// followed by the system's text for ENOTDIR.
TStatus FromErrno(int error, const std::string& what) {
  TStatusCode code = TStatusCode::Failed;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      code = TStatusCode::NotFound;
      break;
    case EEXIST:
      code = TStatusCode::AlreadyExists;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      code = TStatusCode::AccessDenied;
      break;
    case ENOSPC:
    case EDQUOT:
      code = TStatusCode::NoSpace;
      break;
    case ENOTTY:
    case EOPNOTSUPP:
      code = TStatusCode::NotSupported;
      break;
    case EINVAL:
      code = TStatusCode::InvalidArgument;
      break;
    default:
      break;
  }
  return TStatus::Error(code, what + ": " + std::strerror(error));
}

// Closes a descriptor when the scope ends.
class TDescriptor {
public:
  // A negative fd means nothing is owned, so a failed open() can be wrapped first and tested with
  // Get().
  explicit TDescriptor(int fd) : FFd(fd) {}
  ~TDescriptor() {
    if (FFd >= 0) ::close(FFd);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return FFd; }
  // Hands the descriptor over; it is no longer closed here.
  int Release() {
    const int fd = FFd;
    FFd = -1;
    return fd;
  }
  // Closes now; the error of close() counts, as it may report a failed delayed write.
  int Close() {
    int result = ::close(FFd);
    // -1 keeps the destructor from closing a second time, whatever close() returned.
    FFd = -1;
    return result;
  }

private:
  int FFd;
};

// A final "/" would make the system follow a link that the path names.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The loop keeps at least one character, so "/" stays "/" while "a/b//" becomes "a/b".
  return path;
}

// Writes every byte; errno tells why not.
bool WriteAll(int fd, const char* data, std::size_t size) {
  // Loops because write() may take only part of the buffer; an EINTR before any byte is written is
  // retried.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing would otherwise leave errno stale, so EIO gives FromErrno a
      // reason.
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Appends to what bytes already holds. It returns true at end of file and false with errno set on
// a read error. Either way the string is cut back to the bytes actually read.
bool ReadAll(int fd, std::string& bytes) {
  // Reads straight into the string, sized by the file's length and one byte more, so that the read
  // that finds the end needs no room of its own (a file that grows meanwhile is read on to its end).
  struct stat info {};
  std::size_t used = bytes.size();
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) bytes.resize(used + static_cast<std::size_t>(info.st_size) + 1);
  for (;;) {
    // The room is used up: the file is not regular, or it grew. The string grows by 64 KiB for the
    // next read.
    if (bytes.size() == used) bytes.resize(used + 65536);
    ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Example: for a 10-byte file and an empty string, the size becomes 11 and the first read
      // returns 10. The second read returns 0 into the one spare byte, and the string is cut back
      // to 10.
      bytes.resize(used);
      return n == 0;
    }
    used += static_cast<std::size_t>(n);
  }
}

// Devices, pipes and sockets all count as Other.
TFileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TFileKind::File;
  if (S_ISDIR(mode)) return TFileKind::Folder;
  if (S_ISLNK(mode)) return TFileKind::Link;
  return TFileKind::Other;
}

// Example: 2 seconds and 5 nanoseconds give 2000000005.
std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Examples: "a" gives ".", "/a" gives "/", and "/a/b" gives "/a".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Removes a file that a failed write left cut off; a device or a pipe written to stays.
void RemoveCutOffFile(const std::string& path) {
  struct stat info {};
  // lstat sees a link as a link, so a path that is a link stays even when it points at a regular
  // file.
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
}

// Removes everything below the open folder `folder`, depth first, never following a link.
void RemoveBelow(int folder) {
  // The listing works on a duplicate because closedir() closes the descriptor it was given, and
  // the caller still needs its own.
  int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  // All names are read before anything is removed, so deleting never runs while readdir() walks
  // the same folder.
  std::vector<std::string> names;
  while (struct dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    struct stat info {};
    // An entry that vanished since the listing is skipped.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      int child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        // A folder its owner may not read: open it up first.
        ::fchmodat(folder, name.c_str(), (info.st_mode & 07777) | S_IRWXU, 0);
        child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      }
      if (child >= 0) {
        ::fchmod(child, (info.st_mode & 07777) | S_IRWXU);
        RemoveBelow(child);
        ::close(child);
      }
      ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(folder, name.c_str(), 0);
    }
  }
}

// One pass of RemoveTree; true when nothing is left at `path`.
bool RemoveTreeOnce(const std::string& path) {
  // A missing path counts as removed, and anything that is not a folder is unlinked directly.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return ::unlink(path.c_str()) == 0;
  ::chmod(path.c_str(), (info.st_mode & 07777) | S_IRWXU);
  int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    RemoveBelow(folder);
    ::close(folder);
  }
  // rmdir() failed, but the pass still counts as done when something else removed the path
  // meanwhile.
  if (::rmdir(path.c_str()) == 0) return true;
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Interruptions. The signal handler only writes the signal number into a pipe; a watcher thread
// tells the stoppable work to stop, waits for it, removes the registered paths and ends the
// process by the same signal. The state is the process's, whichever environment object set it up.
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
// How long an interruption waits for stoppable work before it removes the paths regardless.
constexpr auto kStopWait = std::chrono::seconds(30);

// Guards GInterruptPaths and GStoppableWork.
std::mutex GInterruptMutex;
// Paths the watcher deletes before ending the process, in the order they were registered and
// without duplicates.
std::vector<std::string> GInterruptPaths;
// Set by the watcher as soon as it reads a signal byte and never reset; Interrupted() and
// EndStoppableWork read it.
std::atomic<bool> GInterrupted{false};
int GStoppableWork = 0;  // guarded by GInterruptMutex
// EndStoppableWork notifies it so that RemoveInterruptPaths stops waiting as soon as the count
// reaches zero.
std::condition_variable GWorkStopped;
// The self-pipe stays open for the life of the process so that a handler running late never
// writes into a descriptor reused for a file.
int GInterruptPipe[2] = {-1, -1};
// Held by pointer so that a process leaving through exit() while the watcher runs is not stopped
// by the destructor of a joinable thread.
std::thread* GInterruptWatcher = nullptr;
// Earlier actions, indexed like kInterruptSignals. GHandled marks which signals were replaced and
// so must be restored.
struct sigaction GPreviousActions[std::size(kInterruptSignals)];
bool GHandled[std::size(kInterruptSignals)] = {};
// The same pair for SIGPIPE.
struct sigaction GPreviousPipeAction;
bool GPipeHandled = false;

// Does nothing but one write(), which may run inside a signal handler. errno is saved because the
// interrupted code may be about to read it.
void OnInterrupt(int signal) {
  const int savedErrno = errno;
  // A zero byte is kept for the stop request from ReleaseInterrupts. The signals caught here have
  // small non-zero numbers that fit in one byte.
  const unsigned char byte = static_cast<unsigned char>(signal);
  ssize_t ignored = ::write(GInterruptPipe[1], &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

// A write to a pipe without reader then fails with EPIPE. A handler, unlike ignoring the signal,
// is not passed on to the programs the run starts.
void OnBrokenPipe(int) {}

// Waits at most kStopWait for the count of stoppable work to reach zero. The paths are copied
// under the lock so that the slow removal runs without holding it. Each path gets up to three
// passes.
void RemoveInterruptPaths() {
  std::vector<std::string> paths;
  {
    std::unique_lock lock(GInterruptMutex);
    GWorkStopped.wait_for(lock, kStopWait, [] { return GStoppableWork == 0; });
    paths = GInterruptPaths;
  }
  for (const std::string& path : paths) {
    for (int pass = 0; pass < 3 && !RemoveTreeOnce(path); ++pass) {
    }
  }
}

// Handles one signal byte at a time. A zero byte, end of file or a read error ends the thread
// instead.
void WatchInterrupts() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = ::read(GInterruptPipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == 0) return;
    const int signal = byte;
    // Set before the wait, so work that polls Interrupted() can see it and wind down.
    GInterrupted = true;
    RemoveInterruptPaths();
    // The default action replaces OnInterrupt, so raising the signal again ends the process. The
    // parent then sees death by that signal rather than a normal exit.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // raise() signals the calling thread, so the signal must be unblocked in this thread. If
    // raise() ever returns, _exit follows shell convention: SIGTERM gives 143.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
  }
}

// Owns the descriptor that holds the flock() lock; closing it in the destructor gives the lock up.
class TPosixPathLock : public IPathLock {
public:
  explicit TPosixPathLock(int fd) : FFd(fd) {}
  ~TPosixPathLock() override { ::close(FFd); }

private:
  int FFd;
};

// Owns a dlopen() handle. Pointers from Symbol() must not be used after this object is destroyed,
// since dlclose() may unload the library.
class TPosixLibrary : public ILibrary {
public:
  explicit TPosixLibrary(void* handle) : FHandle(handle) {}
  ~TPosixLibrary() override { ::dlclose(FHandle); }
  void* Symbol(const std::string& name) const override { return ::dlsym(FHandle, name.c_str()); }

private:
  void* FHandle;
};

class TPosixEnvironment : public IEnvironment {
public:
  // Members are built in declaration order, which puts FProcesses before the managers that take
  // *FProcesses. Moving a declaration above it would hand them a null pointer.
  TPosixEnvironment()
      : FFolders(*this),
        FRestart(*this),
        FProcesses(CreateSystemProcessRunner(*this)),
        FServiceManager(CreateSystemServiceManager(*FProcesses)),
        FAccessControl(CreateSystemAccessControl()),
        FShares(CreateSystemShareManager(*FProcesses)),
        FTaskScheduler(CreateSystemTaskScheduler(*this, *FProcesses)),
        FWindows(CreateSystemWindowCloser(*this)),
        FWebServer(CreateSystemWebServerAdmin()),
        FMachine(CreateSystemMachineFacts(*this)) {}

  // bytes is cleared first. After a failed read it may still hold the part read before the error.
  TStatus ReadFile(const std::string& path, std::string& bytes) override {
    bytes.clear();
    TDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // errno is read straight after the failing call, before anything else can change it.
    if (fd.Get() < 0 || !ReadAll(fd.Get(), bytes)) return FromErrno(errno, "Cannot read " + path);
    return {};
  }

  // Returns at most size bytes starting at offset, fewer when the file ends first. An offset past
  // the end gives an empty string and success. pread() leaves the descriptor's position alone.
  TStatus ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t size,
                        std::string& bytes) override {
    bytes.clear();
    TDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return FromErrno(errno, "Cannot read " + path);
    // The bytes of a file are gathered in room taken once.
    struct stat info {};
    if (::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
      const std::uint64_t length = static_cast<std::uint64_t>(info.st_size);
      // Example: a 100-byte file with offset 90 and size 50 reserves 10 bytes.
      bytes.reserve(offset >= length ? 0 : static_cast<std::size_t>(std::min(size, length - offset)));
    }
    char buffer[65536];
    while (size > 0) {
      ssize_t n =
          ::pread(fd.Get(), buffer, std::min<std::uint64_t>(size, sizeof buffer), static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FromErrno(errno, "Cannot read " + path);
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::uint64_t>(n);
    }
    return {};
  }

  // The file is truncated when it exists. permissions apply only when open() creates it, minus the
  // umask; an existing file keeps its mode.
  TStatus WriteFile(const std::string& path, const std::string& bytes, std::uint32_t permissions) override {
    TDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions));
    if (fd.Get() < 0) return FromErrno(errno, "Cannot write " + path);
    if (!WriteAll(fd.Get(), bytes.data(), bytes.size()) || fd.Close() != 0) {
      // The status is taken before RemoveCutOffFile, whose lstat() or unlink() could change errno.
      TStatus status = FromErrno(errno, "Cannot write " + path);
      RemoveCutOffFile(path);
      return status;
    }
    return {};
  }

  // A failed write is undone by truncating back to the size seen just after opening. A failed
  // close() leaves the data in place.
  TStatus AppendFile(const std::string& path, const std::string& bytes) override {
    TDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.Get() < 0) return FromErrno(errno, "Cannot write " + path);
    struct stat info {};
    // -1 means the size is unknown; the truncation is then skipped.
    const off_t before = ::fstat(fd.Get(), &info) == 0 ? info.st_size : -1;
    if (!WriteAll(fd.Get(), bytes.data(), bytes.size())) {
      TStatus status = FromErrno(errno, "Cannot write " + path);
      if (before >= 0 && ::ftruncate(fd.Get(), before) != 0) {
        // The partial record stays; the status already tells that the write failed.
      }
      return status;
    }
    if (fd.Close() != 0) return FromErrno(errno, "Cannot write " + path);
    return {};
  }

  // O_CREAT with O_EXCL fails with EEXIST, mapped to AlreadyExists, when anything already has the
  // name, a link included. The new file is left empty.
  TStatus CreateExclusiveFile(const std::string& path, std::uint32_t permissions) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd < 0) return FromErrno(errno, "Cannot create " + path);
    ::close(fd);
    return {};
  }

  // The content is written to temporaryPath, flushed to disk and renamed over path. Readers
  // therefore see either the whole old file or the whole new one. rename() cannot cross file
  // systems, so temporaryPath must lie on the same one as path.
  TStatus ReplaceFile(const std::string& path, const std::string& bytes,
                      const std::string& temporaryPath) override {
    TDescriptor fd(::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0) return FromErrno(errno, "Cannot write " + temporaryPath);
    auto fail = [&](const std::string& what) {
      TStatus status = FromErrno(errno, what);
      RemoveCutOffFile(temporaryPath);
      return status;
    };
    if (!WriteAll(fd.Get(), bytes.data(), bytes.size())) return fail("Cannot write " + temporaryPath);
    if (::fsync(fd.Get()) != 0) return fail("Cannot write " + temporaryPath);
    if (fd.Close() != 0) return fail("Cannot write " + temporaryPath);
    // When the rename fails, the temporary file is removed and path keeps its old content.
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) return fail("Cannot replace " + path);
    // The new name itself reaches the disk with the folder.
    TDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure to flush the folder is not reported; the rename has already happened.
    if (folder.Get() >= 0) ::fsync(folder.Get());
    return {};
  }

  // The destination is truncated and takes the source's permission bits only when created (minus
  // the umask); an existing destination keeps its own mode.
  TStatus CopyFile(const std::string& source, const std::string& destination) override {
    TDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) return FromErrno(errno, "Cannot read " + source);
    struct stat info {};
    if (::fstat(in.Get(), &info) != 0) return FromErrno(errno, "Cannot read " + source);
    TDescriptor out(
        ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 0777));
    if (out.Get() < 0) return FromErrno(errno, "Cannot write " + destination);
    // The kernel copies without passing the bytes through this process; where it cannot (another
    // file system, an old kernel) the bytes are read and written.
    bool inKernel = true;
    char buffer[65536];
    for (;;) {
      ssize_t n;
      if (inKernel) {
        // With null offsets, copy_file_range() advances both file positions, so a fallback to
        // read() and write() continues where the kernel copy stopped. Each call asks for up to 1
        // GiB, and the loop repeats until it returns 0.
        n = ::copy_file_range(in.Get(), nullptr, out.Get(), nullptr, 1 << 30, 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
          inKernel = false;
          continue;
        }
      } else {
        n = ::read(in.Get(), buffer, sizeof buffer);
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // The message names the step that failed: the kernel copy or the plain read.
        TStatus status = FromErrno(errno, inKernel ? "Cannot copy " + source : "Cannot read " + source);
        RemoveCutOffFile(destination);
        return status;
      }
      if (n == 0) break;
      if (!inKernel && !WriteAll(out.Get(), buffer, static_cast<std::size_t>(n))) {
        TStatus status = FromErrno(errno, "Cannot write " + destination);
        RemoveCutOffFile(destination);
        return status;
      }
    }
    if (out.Close() != 0) {
      TStatus status = FromErrno(errno, "Cannot write " + destination);
      RemoveCutOffFile(destination);
      return status;
    }
    return {};
  }

  TStatus RemoveFile(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return FromErrno(errno, "Cannot delete " + path);
    return {};
  }

  TStatus Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0)
      return FromErrno(errno, "Cannot rename " + from + " to " + to);
    return {};
  }

  TStatus CreateFolder(const std::string& path, std::uint32_t permissions) override {
    if (::mkdir(path.c_str(), permissions) != 0) return FromErrno(errno, "Cannot create the folder " + path);
    return {};
  }

  // Creates every missing folder on the way, with mode 0777 minus the umask. An empty path, or one
  // that already names a folder or a link to a folder, succeeds at once.
  TStatus CreateFolders(const std::string& path) override {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    struct stat info {};
    if (trimmed.empty() || (::stat(trimmed.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) return {};
    // The search starts at index 1, so a leading "/" is never made on its own. For "/a/b/c" the
    // parts are "/a", "/a/b" and "/a/b/c"; for "x/y" they are "x" and "x/y".
    for (std::size_t at = trimmed.find('/', 1);; at = trimmed.find('/', at + 1)) {
      const std::string part = trimmed.substr(0, at);
      // Existing parts give EEXIST and are passed over. A file in the middle of the path makes the
      // next mkdir() fail with ENOTDIR, reported as NotFound.
      if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
        return FromErrno(errno, "Cannot create the folder " + part);
      }
      if (at == std::string::npos) break;
    }
    // EEXIST also hides a file at the last part, so the result is checked once more.
    if (::stat(trimmed.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return TStatus::Error(TStatusCode::AlreadyExists,
                            "Cannot create the folder " + trimmed + ": a file has its name");
    }
    return {};
  }

  TStatus RemoveFolder(const std::string& path) override {
    if (::rmdir(path.c_str()) != 0) return FromErrno(errno, "Cannot delete the folder " + path);
    return {};
  }

  // Makes one pass only and reports no errno detail; RemoveInterruptPaths retries up to three
  // times instead.
  TStatus RemoveTree(const std::string& path) override {
    if (RemoveTreeOnce(path)) return {};
    return TStatus::Error(TStatusCode::Failed, "Cannot delete everything in " + path);
  }

  // Skips "." and "..". Each kind comes from lstat() relative to the open folder, so links show up
  // as Link. An entry that vanished before it was examined shows up as Other.
  TStatus ListFolder(const std::string& path, std::vector<TFolderEntry>& entries) override {
    entries.clear();
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return FromErrno(errno, "Cannot list " + path);
    const int fd = ::dirfd(dir);
    while (struct dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      struct stat info {};
      TFileKind kind = TFileKind::Other;
      if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) kind = KindOf(info.st_mode);
      entries.push_back({entry->d_name, kind});
    }
    ::closedir(dir);
    // Sorts by byte order of the names, so repeated calls list a folder in the same order whatever
    // readdir() returned.
    std::sort(entries.begin(), entries.end(),
              [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });
    return {};
  }

  // On failure a default-constructed TFileInfo is returned, with no error code.
  TFileInfo FileInfo(const std::string& path, bool followLinks) override {
    struct stat info {};
    if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return {};
    TFileInfo result;
    result.Kind = KindOf(info.st_mode);
    result.Size = static_cast<std::uint64_t>(info.st_size);
    // Only the rwx bits are kept; setuid, setgid and sticky bits are dropped.
    result.Permissions = info.st_mode & 0777;
    result.ModifiedSeconds = info.st_mtim.tv_sec;
    result.Device = static_cast<std::uint64_t>(info.st_dev);
    result.Node = static_cast<std::uint64_t>(info.st_ino);
    result.ModifiedNanoseconds = Nanoseconds(info.st_mtim);
    result.ChangedNanoseconds = Nanoseconds(info.st_ctim);
    return result;
  }

  // realpath() needs the path to exist. It resolves every link as well as "." and "..", and
  // allocates the result with malloc, hence the free().
  TStatus ResolvePath(const std::string& path, std::string& resolved) override {
    char* canonical = ::realpath(path.c_str(), nullptr);
    if (canonical == nullptr) return FromErrno(errno, "Cannot find " + path);
    resolved = canonical;
    std::free(canonical);
    return {};
  }

  // Adds bits on top of the current mode, keeping setuid, setgid and sticky bits. Example: 0640
  // plus 0011 gives 0651. stat() and chmod() both follow links.
  TStatus AddPermissions(const std::string& path, std::uint32_t permissions) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FromErrno(errno, "Cannot change " + path);
    if (::chmod(path.c_str(), (info.st_mode & 07777) | permissions) != 0)
      return FromErrno(errno, "Cannot change " + path);
    return {};
  }

  TStatus SetPermissions(const std::string& path, std::uint32_t permissions) override {
    if (::chmod(path.c_str(), permissions) != 0) return FromErrno(errno, "Cannot change " + path);
    return {};
  }

  // access() checks the real user and group ids, not the effective ones.
  bool MayWrite(const std::string& path) override { return ::access(path.c_str(), W_OK) == 0; }
  bool MayExecute(const std::string& path) override { return ::access(path.c_str(), X_OK) == 0; }

  // Reads the inode flags and sets or clears FS_COMPR_FL. Flags are written only when they would
  // change, so a folder already in the wanted state succeeds without FS_IOC_SETFLAGS.
  TStatus SetFolderCompression(const std::string& folder, bool on) override {
    TDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0) return FromErrno(errno, "Cannot open the folder " + folder);
    int flags = 0;
    // A file system without inode flags may answer ENOTTY or EOPNOTSUPP, which FromErrno maps to
    // NotSupported.
    if (::ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) != 0) return FromErrno(errno, "Cannot compress " + folder);
    int wanted = on ? (flags | FS_COMPR_FL) : (flags & ~FS_COMPR_FL);
    if (wanted != flags && ::ioctl(fd.Get(), FS_IOC_SETFLAGS, &wanted) != 0) {
      return FromErrno(errno, "Cannot compress " + folder);
    }
    return {};
  }

  // Counts the blocks an unprivileged user may still take, times the fragment size. Example: 1000
  // blocks of 4096 bytes give 4096000.
  std::optional<std::uint64_t> FreeSpace(const std::string& path) override {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  }

  // Passes only for a real folder, not a link to one, that belongs to the effective user and
  // grants no group or other rights. Example: mode 0700 passes, while 0750 fails with "other users
  // may enter it".
  TStatus CheckPrivateFolder(const std::string& path) override {
    struct stat info {};
    if (::lstat(WithoutTrailingSlashes(path).c_str(), &info) != 0) {
      return FromErrno(errno, "Cannot use the folder " + path);
    }
    std::string why;
    if (!S_ISDIR(info.st_mode)) why = "it is not a folder";
    else if (info.st_uid != ::geteuid()) why = "it belongs to user " + std::to_string(info.st_uid);
    else if ((info.st_mode & 077) != 0) why = "other users may enter it";
    if (why.empty()) return {};
    return TStatus::Error(TStatusCode::AccessDenied, "Cannot use the folder " + path + ": " + why);
  }

  // Takes an exclusive flock() lock that lasts as long as the returned object. flock() locks
  // belong to the open file, so a second LockPath on the same path in this process also waits or
  // gets Busy.
  TStatus LockPath(const std::string& path, bool create, bool wait, std::unique_ptr<IPathLock>& lock) override {
    lock.reset();
    // Read-only so that folders can be locked as well. O_NONBLOCK keeps the open of a FIFO from
    // hanging; the kind check below then rejects the FIFO. O_NOFOLLOW refuses a link as the last
    // part of the path.
    int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (create) flags |= O_CREAT;
    TDescriptor fd(::open(WithoutTrailingSlashes(path).c_str(), flags, 0600));
    if (fd.Get() < 0) return FromErrno(errno, "Cannot lock " + path);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return FromErrno(errno, "Cannot lock " + path);
    // A file owned by someone else is refused even when it can be opened.
    if (info.st_uid != ::geteuid()) {
      return TStatus::Error(TStatusCode::AccessDenied,
                            "Cannot lock " + path + ": it belongs to user " + std::to_string(info.st_uid));
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      return TStatus::Error(TStatusCode::AccessDenied, "Cannot lock " + path + ": it is neither a file nor a folder");
    }
    int result = 0;
    // A wait that a signal cuts short is retried; without wait, LOCK_NB returns at once.
    while ((result = ::flock(fd.Get(), LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (result != 0) {
      if (errno == EWOULDBLOCK) {
        return TStatus::Error(TStatusCode::Busy, "Cannot lock " + path + ": another process holds it");
      }
      return FromErrno(errno, "Cannot lock " + path);
    }
    // Ownership moves to the lock object, so the TDescriptor no longer closes the descriptor.
    lock = std::make_unique<TPosixPathLock>(fd.Release());
    return {};
  }

  // Returns the space available to unprivileged users and the volume's total size, both in bytes.
  std::optional<TVolumeSpace> VolumeSpace(const std::string& path) override {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    return TVolumeSpace{static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize,
                        static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize};
  }

  // readlink() cuts a long target silently and appends no terminator, so a result that fills the
  // buffer may be cut. The buffer then doubles. Example: a 300-byte target fills 256 bytes, then
  // fits in 512.
  TStatus ReadLink(const std::string& path, std::string& target) override {
    target.clear();
    std::string buffer(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
      if (n < 0) return FromErrno(errno, "Cannot read the link " + path);
      if (static_cast<std::size_t>(n) < buffer.size()) {
        target.assign(buffer.data(), static_cast<std::size_t>(n));
        return {};
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  // Starts Arguments[0], searched in PATH when it has no slash, with the current environment. It
  // then waits for the program to end. exitCode stays -1 unless the program was started and waited
  // for.
  TStatus RunProgram(const TProcessRequest& request, int& exitCode) override {
    exitCode = -1;
    if (request.Arguments.empty()) return TStatus::Error(TStatusCode::InvalidArgument, "No program to run");
    // exec needs non-const char pointers, so the arguments are copied into strings this function
    // owns.
    std::vector<std::string> arguments = request.Arguments;
    std::vector<char*> pointers;
    for (std::string& each : arguments) pointers.push_back(each.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The working folder is changed in the child only, never in this process.
    if (!request.WorkingFolder.empty()) {
      posix_spawn_file_actions_addchdir_np(&actions, request.WorkingFolder.c_str());
    }
    pid_t child = 0;
    // posix_spawnp() returns its error number instead of setting errno, hence FromErrno(error,
    // ...).
    const int error = ::posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return FromErrno(error, "Cannot run " + request.Arguments[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return FromErrno(errno, "Cannot wait for " + request.Arguments[0]);
    }
    // A program ended by a signal gets 128 plus the signal number, as in shells. Example: SIGKILL
    // gives 137.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {};
  }

  // Installs handlers only once while a watcher is running. If the pipe cannot be made, nothing
  // changes and signals keep their earlier actions.
  void CatchInterrupts() override {
    // The pipe must exist before any handler is installed, because OnInterrupt writes to it. It is
    // made once and never closed.
    if (GInterruptPipe[0] < 0) {
      if (::pipe2(GInterruptPipe, O_CLOEXEC) != 0) return;
      // A flood of signals must never block the handler.
      ::fcntl(GInterruptPipe[1], F_SETFL, ::fcntl(GInterruptPipe[1], F_GETFL) | O_NONBLOCK);
    }
    // A second call while the watcher runs changes nothing.
    if (GInterruptWatcher != nullptr) return;
    GInterruptWatcher = new std::thread(WatchInterrupts);
    for (std::size_t i = 0; i < std::size(kInterruptSignals); ++i) {
      struct sigaction previous {};
      if (::sigaction(kInterruptSignals[i], nullptr, &previous) != 0) continue;
      // A signal the process was told to ignore (nohup, background jobs) stays ignored.
      if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = OnInterrupt;
      sigemptyset(&action.sa_mask);
      // SA_RESTART resumes slow system calls that a signal interrupts, instead of failing them
      // with EINTR.
      action.sa_flags = SA_RESTART;
      GHandled[i] = ::sigaction(kInterruptSignals[i], &action, &GPreviousActions[i]) == 0;
    }
    struct sigaction previousPipe {};
    // SIGPIPE is replaced only when it is not already handled here and the process was not told to
    // ignore it.
    if (!GPipeHandled && ::sigaction(SIGPIPE, nullptr, &previousPipe) == 0 &&
        ((previousPipe.sa_flags & SA_SIGINFO) || previousPipe.sa_handler != SIG_IGN)) {
      struct sigaction action {};
      action.sa_handler = OnBrokenPipe;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      GPipeHandled = ::sigaction(SIGPIPE, &action, &GPreviousPipeAction) == 0;
    }
  }

  // Restores the earlier signal actions, then stops and joins the watcher. After this,
  // CatchInterrupts can set everything up again.
  void ReleaseInterrupts() override {
    for (std::size_t i = 0; i < std::size(kInterruptSignals); ++i) {
      if (GHandled[i]) ::sigaction(kInterruptSignals[i], &GPreviousActions[i], nullptr);
      GHandled[i] = false;
    }
    if (GPipeHandled) ::sigaction(SIGPIPE, &GPreviousPipeAction, nullptr);
    GPipeHandled = false;
    if (GInterruptWatcher != nullptr) {
      // The zero byte queues behind any signal byte already written, so a signal caught earlier is
      // still handled first.
      const unsigned char stop = 0;
      ssize_t ignored = ::write(GInterruptPipe[1], &stop, 1);
      (void)ignored;
      GInterruptWatcher->join();
      delete GInterruptWatcher;
      GInterruptWatcher = nullptr;
    }
  }

  // An empty path is ignored, and a path already listed is not added twice.
  void RemoveOnInterrupt(const std::string& path) override {
    if (path.empty()) return;
    std::lock_guard lock(GInterruptMutex);
    if (std::find(GInterruptPaths.begin(), GInterruptPaths.end(), path) == GInterruptPaths.end()) {
      GInterruptPaths.push_back(path);
    }
  }

  // Removes the path from the list, so a later interruption leaves it in place.
  void KeepOnInterrupt(const std::string& path) override {
    std::lock_guard lock(GInterruptMutex);
    GInterruptPaths.erase(std::remove(GInterruptPaths.begin(), GInterruptPaths.end(), path),
                          GInterruptPaths.end());
  }

  // Stays true once set, since nothing resets GInterrupted.
  bool Interrupted() override { return GInterrupted.load(); }

  // Each call must be matched by one EndStoppableWork, or an interruption waits the full
  // kStopWait.
  void BeginStoppableWork() override {
    std::lock_guard lock(GInterruptMutex);
    ++GStoppableWork;
  }

  void EndStoppableWork() override {
    {
      std::lock_guard lock(GInterruptMutex);
      // An unmatched call never drives the count below zero.
      if (GStoppableWork > 0) --GStoppableWork;
    }
    // Notified after the lock is released, so the woken watcher can take the lock at once.
    GWorkStopped.notify_all();
    // Work stopped by an interruption does not go on to anything else: the watcher ends the
    // process once it has removed the paths.
    while (GInterrupted.load()) ::pause();
  }

  // RTLD_NOW resolves every symbol at load time, so missing ones fail here instead of at first
  // use. RTLD_LOCAL keeps the library's symbols out of later loads.
  TStatus LoadLibrary(const std::string& path, std::unique_ptr<ILibrary>& library) override {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      // dlerror() is read at once, because later dl calls may replace its message.
      const char* reason = ::dlerror();
      struct stat info {};
      // stat() looks at path as given: NotFound when nothing is there, Failed when the file exists
      // but cannot be loaded.
      const TStatusCode code = ::stat(path.c_str(), &info) != 0 ? TStatusCode::NotFound : TStatusCode::Failed;
      return TStatus::Error(code, reason != nullptr ? reason : "unknown reason");
    }
    library = std::make_unique<TPosixLibrary>(handle);
    return {};
  }

  // Reads the /proc link to the running program. The result is empty on failure, or when the path
  // fills all 4096 bytes and may therefore be cut.
  std::string ExecutablePath() override {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 && static_cast<std::size_t>(n) < sizeof buffer
               ? std::string(buffer, static_cast<std::size_t>(n))
               : std::string();
  }

  // Returns the current folder with a final "/", for example "/tmp" as "/tmp/", while "/" stays
  // "/". Any error other than ERANGE gives an empty string.
  std::string CurrentFolder() override {
    std::string buffer(4096, '\0');
    // ERANGE means the buffer was too small, so its size doubles and getcwd() tries again.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return {};
      buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer == "/" ? buffer : buffer + "/";
  }

  TStatus SetCurrentFolder(const std::string& folder) override {
    if (::chdir(folder.c_str()) != 0) return FromErrno(errno, "Cannot change to the folder " + folder);
    return {};
  }

  // Pins the calling thread to the lowest-numbered processor it may already use. Example: with
  // processors 2 and 3 allowed, it runs on 2 only. Failures are ignored.
  void RestrictToFirstProcessor() override {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      cpu_set_t first;
      CPU_ZERO(&first);
      CPU_SET(cpu, &first);
      ::sched_setaffinity(0, sizeof first, &first);
      return;
    }
  }

  std::uint64_t TickCount() override { return FFacts.TickCount(); }

  // Whole seconds since the Unix epoch.
  std::int64_t CurrentTime() override { return static_cast<std::int64_t>(::time(nullptr)); }

  // Converts with the local time zone. A time that cannot be converted gives a default TLocalTime.
  TLocalTime LocalTime(std::int64_t seconds) override {
    const time_t moment = static_cast<time_t>(seconds);
    struct tm parts {};
    if (localtime_r(&moment, &parts) == nullptr) return {};
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbers.
    return TLocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                      parts.tm_hour,        parts.tm_min,     parts.tm_sec};
  }

  // A missing variable gives nullopt, which differs from a variable set to an empty value.
  std::optional<std::string> Variable(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    // The value is copied because a later setenv() may invalidate the pointer getenv() returned.
    return std::string(value);
  }

  // Overwrites an existing value. A name that is empty or contains "=" makes setenv() fail with
  // EINVAL, mapped to InvalidArgument.
  TStatus SetVariable(const std::string& name, const std::string& value) override {
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) return FromErrno(errno, "Cannot set " + name);
    return {};
  }

  // Returns "NAME=value" strings in the order of the environment block.
  std::vector<std::string> Variables() override {
    std::vector<std::string> all;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) all.emplace_back(*entry);
    return all;
  }

  IRegistry& Registry() override {
    // The store is opened on first use only, and call_once makes concurrent first calls wait for
    // that one opening.
    std::call_once(FRegistryOnce, [this] { FRegistry = OpenRegistryStore(); });
    return *FRegistry;
  }

  // Each accessor returns a reference to a member this object owns; the reference stays valid
  // while the environment lives.
  TSystemFacts& Facts() override { return FFacts; }
  ISpecialFolders& Folders() override { return FFolders; }
  ISystemRestart& Restart() override { return FRestart; }
  IProcessRunner& Processes() override { return *FProcesses; }
  IServiceManager& ServiceManager() override { return *FServiceManager; }
  IAccessControl& AccessControl() override { return *FAccessControl; }
  IShareManager& Shares() override { return *FShares; }
  ITaskScheduler& TaskScheduler() override { return *FTaskScheduler; }
  IWindowCloser& WindowCloser() override { return *FWindows; }
  IWebServerAdmin& WebServer() override { return *FWebServer; }
  IMachineFacts& Machine() override { return *FMachine; }

private:
  TLinuxSystemFacts FFacts;
  TLinuxSpecialFolders FFolders;
  TCommandSystemRestart FRestart;
  std::unique_ptr<IProcessRunner> FProcesses;
  std::unique_ptr<IServiceManager> FServiceManager;
  std::unique_ptr<IAccessControl> FAccessControl;
  std::unique_ptr<IShareManager> FShares;
  std::unique_ptr<ITaskScheduler> FTaskScheduler;
  std::unique_ptr<IWindowCloser> FWindows;
  std::unique_ptr<IWebServerAdmin> FWebServer;
  std::unique_ptr<IMachineFacts> FMachine;
  // Lets Registry() call OpenRegistryStore only once.
  std::once_flag FRegistryOnce;
  std::unique_ptr<IRegistry> FRegistry;
};

}  // namespace

// Each call builds a new environment with its own managers and registry handle.
std::unique_ptr<IEnvironment> CreateSystemEnvironment() { return std::make_unique<TPosixEnvironment>(); }

}  // namespace setup
