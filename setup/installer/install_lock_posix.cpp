/*
 * Takes the installer lock with flock on a file, making the file and its folders when missing. The
 * descriptor that holds the lock lives in a TInstallLock, and closing it in the destructor
 * releases the lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "setup/installer/install_lock.h"

namespace setup::installer {

namespace {

// Makes every prefix that ends before a slash and then the whole folder, shallowest first: for
// /var/lib/x it tries /var, /var/lib and /var/lib/x. mkdir failures are ignored, so open reports
// any problem.
void MakeFolders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0755);
  }
}

}  // namespace

TStatus TInstallLock::Acquire(const std::string& path, std::unique_ptr<TInstallLock>& lock) {
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeFolders(path.substr(0, slash));
  // O_NOFOLLOW refuses a link in place of the lock file. O_CLOEXEC keeps child programs from
  // inheriting the descriptor, and with it the lock.
  int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  struct stat info {};
  // Readable by every user whatever the umask, so that they can wait on the same lock.
  if (descriptor >= 0 && ::fstat(descriptor, &info) == 0 && info.st_uid == ::geteuid() &&
      (info.st_mode & 0777) != 0644)
    ::fchmod(descriptor, 0644);
  // A file this user cannot write is opened read-only, since flock works on any open descriptor.
  if (descriptor < 0) descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0)
    return TStatus::Error(errno == EACCES ? TStatusCode::AccessDenied : TStatusCode::Failed,
                          "Cannot open the installer lock " + path + ": " + std::strerror(errno));
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting. An interrupted
  // call is retried, and every other failure closes the descriptor.
  while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK)
      return TStatus::Error(TStatusCode::AlreadyExists, "Another installation is running");
    return TStatus::Error(TStatusCode::Failed, "Cannot lock " + path + ": " + std::strerror(error));
  }
  lock.reset(new TInstallLock(descriptor));
  return {};
}

TInstallLock::~TInstallLock() { ::close(FDescriptor); }

}  // namespace setup::installer
