#include "setup/runtime/support_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "setup/runtime/setup_error.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

constexpr int kMaximumSupportFolders = 100000;

// Gives the owner full access to every folder below `folder` so that its entries can be removed.
void MakeWritable(const fs::path& folder) {
  std::error_code ec;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    // The entry itself, never what a link points to: a link may lead out of the folder.
    std::error_code ignored;
    fs::file_status status = it->symlink_status(ignored);
    if (fs::is_directory(status)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    } else if (fs::is_regular_file(status)) {
      fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ignored);
    }
  }
}

}  // namespace

std::string CreateSupportFolder(const std::string& temporaryFolder) {
  for (int n = 1; n <= kMaximumSupportFolders; ++n) {
    std::string folder = temporaryFolder + "wdm" + std::to_string(n);
    if (::mkdir(folder.c_str(), 0700) == 0) return folder + "/";
    if (errno != EEXIST) {
      throw ESetupError("Cannot create the support folder " + folder + ": " + std::strerror(errno));
    }
  }
  throw ESetupError("Cannot create a support folder in " + temporaryFolder);
}

bool DeleteFolderTree(const std::string& folder) {
  if (folder.empty()) return false;
  fs::path root(folder);
  std::error_code ec;
  fs::file_status status = fs::symlink_status(root, ec);
  if (!fs::exists(status)) return true;
  if (fs::is_symlink(status)) return fs::remove(root, ec);
  for (int pass = 0; pass < 3; ++pass) {
    MakeWritable(root);
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      entries.push_back(it->path());
    }
    ec.clear();
    for (const fs::path& entry : entries) {
      std::error_code ignored;
      fs::remove_all(entry, ignored);
    }
  }
  fs::remove(root, ec);
  return !fs::exists(fs::symlink_status(root, ec));
}

namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::mutex GInterruptMutex;
std::vector<std::string> GInterruptPaths;
// The self-pipe between the signal handler and the watcher thread. It stays open for the life of
// the process so that a handler running late never writes into a descriptor reused for a file.
int GInterruptPipe[2] = {-1, -1};
// Held by pointer so that a process leaving through exit() while the watcher runs is not stopped
// by the destructor of a joinable thread.
std::thread* GInterruptWatcher = nullptr;
struct sigaction GPreviousActions[std::size(kInterruptSignals)];
bool GHandled[std::size(kInterruptSignals)] = {};

void OnInterrupt(int signal) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  ssize_t ignored = ::write(GInterruptPipe[1], &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

void RemoveInterruptPaths() {
  std::vector<std::string> paths;
  {
    std::lock_guard lock(GInterruptMutex);
    paths = GInterruptPaths;
  }
  for (const std::string& path : paths) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) {
      DeleteFolderTree(path);
    } else {
      fs::remove(path, ec);
    }
  }
}

// Waits for a signal number (0: stop watching); removes the registered paths and ends the process
// by the signal.
void WatchInterrupts() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = ::read(GInterruptPipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == 0) return;
    const int signal = byte;
    RemoveInterruptPaths();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
  }
}

}  // namespace

TInterruptCleanup::TInterruptCleanup() {
  if (GInterruptPipe[0] < 0) {
    if (::pipe2(GInterruptPipe, O_CLOEXEC) != 0) return;
    // A flood of signals must never block the handler.
    ::fcntl(GInterruptPipe[1], F_SETFL, ::fcntl(GInterruptPipe[1], F_GETFL) | O_NONBLOCK);
  }
  if (GInterruptWatcher != nullptr) return;
  GInterruptWatcher = new std::thread(WatchInterrupts);
  for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
    struct sigaction previous {};
    if (::sigaction(kInterruptSignals[i], nullptr, &previous) != 0) continue;
    // A signal the process was told to ignore (nohup, background jobs) stays ignored.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    GHandled[i] = ::sigaction(kInterruptSignals[i], &action, &GPreviousActions[i]) == 0;
  }
}

TInterruptCleanup::~TInterruptCleanup() {
  for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
    if (GHandled[i]) ::sigaction(kInterruptSignals[i], &GPreviousActions[i], nullptr);
    GHandled[i] = false;
  }
  if (GInterruptWatcher != nullptr) {
    const unsigned char stop = 0;
    ssize_t ignored = ::write(GInterruptPipe[1], &stop, 1);
    (void)ignored;
    GInterruptWatcher->join();
    delete GInterruptWatcher;
    GInterruptWatcher = nullptr;
  }
}

void RemoveOnInterrupt(const std::string& path) {
  if (path.empty()) return;
  std::lock_guard lock(GInterruptMutex);
  if (std::find(GInterruptPaths.begin(), GInterruptPaths.end(), path) == GInterruptPaths.end()) {
    GInterruptPaths.push_back(path);
  }
}

void KeepOnInterrupt(const std::string& path) {
  std::lock_guard lock(GInterruptMutex);
  GInterruptPaths.erase(std::remove(GInterruptPaths.begin(), GInterruptPaths.end(), path), GInterruptPaths.end());
}

}  // namespace setup
