/*
 * Implements IFileSystem with POSIX calls. An input file takes its size from fstat when it is
 * opened. A regular file is then read with pread up to that size and fails if it comes up short,
 * while pipes, devices and files reported as size 0 are read until the system reports their end.
 * An output is written to a uniquely named temporary file in the target's folder; Commit closes it
 * and renames it over the target, and destroying the output without Commit removes the temporary
 * file. PosixFileSystem hands out one instance created on first use.
 */
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "scrivet/platform/file_system.h"
#include "scrivet/platform/in_out_error.h"

namespace scrivet {
namespace {

class TPosixInputFile : public IInputFile {
 public:
  // lseek fails on a pipe, so FSeekable tells ReadToEnd whether it can pread at FPosition or must
  // use read.
  TPosixInputFile(std::string name, int descriptor, uint64_t size)
      : FName(std::move(name)), FDescriptor(descriptor), FSize(size),
        FSeekable(lseek(descriptor, 0, SEEK_CUR) >= 0) {}
  // The object owns the descriptor and closes it exactly once.
  ~TPosixInputFile() override { close(FDescriptor); }

  uint64_t Size() const override { return FSize; }

  size_t Read(char* buffer, size_t size) override {
    // Such files have no size to stop at; ReadToEnd returns 0 only when the system reports end of
    // file.
    if (FSize == 0) return ReadToEnd(buffer, size);
    if (FPosition >= FSize || size == 0) return 0;
    // Clamps the request to what remains. For example, FSize 10, FPosition 8 and size 4096 ask for
    // 2 bytes, and the next call returns 0.
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, FSize - FPosition));
    size_t got = ReadSome(FPosition, buffer, wanted);
    FPosition += got;
    return got;
  }

  // Loops until every byte has arrived; ReadSome never returns 0, so each turn either makes
  // progress or throws.
  void ReadAt(uint64_t offset, char* buffer, size_t size) override {
    while (size > 0) {
      size_t got = ReadSome(offset, buffer, size);
      offset += got;
      buffer += got;
      size -= got;
    }
  }

  // Only resets FPosition. For a file that cannot seek, read ignores FPosition, so the next read
  // continues from where the descriptor is.
  void Rewind() override { FPosition = 0; }

 private:
  // Files whose size the system does not tell (those of /proc report 0, pipes have none) are read to
  // their end.
  size_t ReadToEnd(char* buffer, size_t size) {
    for (;;) {
      ssize_t got = FSeekable ? pread(FDescriptor, buffer, size, static_cast<off_t>(FPosition))
                              : read(FDescriptor, buffer, size);
      // A read interrupted by a signal is retried.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) RaiseInOutError("Cannot read the file", FName, errno);
      // A result of 0 at end of file is passed on as 0.
      FPosition += static_cast<uint64_t>(got);
      return static_cast<size_t>(got);
    }
  }

  // At least one byte at `offset`, which lies below the size taken at opening.
  size_t ReadSome(uint64_t offset, char* buffer, size_t size) {
    for (;;) {
      // pread does not move the descriptor's own offset; the position lives only in the callers.
      ssize_t got = pread(FDescriptor, buffer, size, static_cast<off_t>(offset));
      if (got > 0) return static_cast<size_t>(got);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) RaiseInOutError("Cannot read the file", FName, errno);
      // Zero bytes below the size taken at opening means the file shrank. For example, it reports
      // "500 of 1000 bytes".
      throw EInOutError("Cannot read the file \"" + FName +
                        "\": it became shorter while it was being read (" + std::to_string(offset) + " of " +
                        std::to_string(FSize) + " bytes).");
    }
  }

  std::string FName;
  int FDescriptor;
  uint64_t FSize;
  bool FSeekable;
  uint64_t FPosition = 0;
};

// umask can only be read by setting it, so it is set to 0 and then restored. For example, a mask
// of 022 gives mode 0644.
mode_t CreationMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

class TPosixOutputFile : public IOutputFile {
 public:
  TPosixOutputFile(std::string name, std::string target, std::string temporary, int descriptor)
      : FName(std::move(name)), FTarget(std::move(target)), FTemporary(std::move(temporary)), FDescriptor(descriptor) {}
  // If Commit never ran or failed, the temporary file is removed and the target is left as it was.
  ~TPosixOutputFile() override {
    if (FDescriptor >= 0) close(FDescriptor);
    if (!FCommitted) unlink(FTemporary.c_str());
  }

  void Write(const char* data, size_t size) override {
    while (size > 0) {
      // write may store only part of the buffer, so the loop advances past what was written and
      // writes the rest.
      ssize_t written = write(FDescriptor, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        RaiseInOutError("Cannot write the file", FName, errno);
      }
      data += written;
      size -= static_cast<size_t>(written);
    }
  }

  void Commit() override {
    int fd = FDescriptor;
    // The descriptor is marked closed before close, so the destructor never closes it a second
    // time, even when close fails. A failed close or rename leaves FCommitted false, so the
    // destructor removes the temporary file.
    FDescriptor = -1;
    if (close(fd) != 0) RaiseInOutError("Cannot write the file", FName, errno);
    if (rename(FTemporary.c_str(), FTarget.c_str()) != 0) RaiseInOutError("Cannot write the file", FName, errno);
    FCommitted = true;
  }

 private:
  std::string FName;
  std::string FTarget;
  std::string FTemporary;
  int FDescriptor;
  bool FCommitted = false;
};

class TPosixFileSystem : public IFileSystem {
 public:
  std::unique_ptr<IInputFile> OpenInput(const std::string& name) override {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseInOutError("Cannot open the file", name, errno);
    struct stat info {};
    // errno is saved before close, which may change it.
    if (fstat(fd, &info) != 0) {
      int error = errno;
      close(fd);
      RaiseInOutError("Cannot read the file", name, error);
    }
    if (S_ISDIR(info.st_mode)) {
      close(fd);
      RaiseInOutError("Cannot read the file", name, EISDIR);
    }
    // A pipe or a device has no size to go by: it is read to its end.
    const uint64_t size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    // Only a hint about the reading pattern; its result is not checked.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<TPosixInputFile>(name, fd, size);
  }

  std::unique_ptr<IOutputFile> CreateOutput(const std::string& name) override {
    // Through a symbolic link the file it points to is replaced, as writing the link would.
    std::string target = name;
    struct stat link {};
    // realpath resolves the whole chain of links. If it fails, as for a link to a missing file,
    // the link itself stays the target.
    if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char resolved[PATH_MAX];
      if (realpath(name.c_str(), resolved) != nullptr) target = resolved;
    }
    struct stat existing {};
    bool replaces = stat(target.c_str(), &existing) == 0;
    if (replaces && S_ISDIR(existing.st_mode)) RaiseInOutError("Cannot create the file", name, EISDIR);
    size_t slash = target.rfind('/');
    // For example, "out/a.txt" gives the temporary "out/.a.txt.part-XXXXXX". A name without a
    // slash puts the temporary file in the current folder.
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "." + base + ".part-XXXXXX";
    // mkostemp fills in the six X and creates the file exclusively. Because it sits in the
    // target's folder, the rename in Commit stays on one file system.
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) RaiseInOutError("Cannot create the file", name, errno);
    // The finished file gets the mode a new file would get, or keeps the one of the file it replaces.
    fchmod(fd, replaces ? (existing.st_mode & 07777) : CreationMode());
    return std::make_unique<TPosixOutputFile>(name, target, temporary, fd);
  }
};

}  // namespace

// The function-local static is created on the first call and lives until the process ends.
IFileSystem& PosixFileSystem() {
  static TPosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace scrivet
