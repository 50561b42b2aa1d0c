#pragma once
// For tests: a file system that passes every call to another one (normally PosixFileSystem()) and
// can be told to fail, the way a full disk or a file shortened by another program fails:
//
//   TFaultInjectingFileSystem files;
//   files.FailWritesAfter(4096, ENOSPC);   // the disk fills up after 4,096 more bytes
//   context.FileSystem = &files;
//
// It also lists the outputs that were committed, in order.
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scrivet/platform/file_system.h"

namespace scrivet {

class TFaultInjectingFileSystem : public IFileSystem {
 public:
  explicit TFaultInjectingFileSystem(IFileSystem& inner = PosixFileSystem()) : FInner(inner) {}

  // Outputs take `bytes` more bytes in all; the write that goes past them writes what still fits
  // and then fails with `error`, as a full disk does.
  void FailWritesAfter(uint64_t bytes, int error = ENOSPC) {
    FWriteBudget = bytes;
    FWriteError = error;
    FLimitWrites = true;
  }
  // Runs `hook` with the file's name before every read of an input (a test can shorten the file
  // there, as another program would).
  void BeforeRead(std::function<void(const std::string& name)> hook) { FBeforeRead = std::move(hook); }

  std::unique_ptr<IInputFile> OpenInput(const std::string& name) override;
  std::unique_ptr<IOutputFile> CreateOutput(const std::string& name) override;

  // Final names of the outputs committed so far, in order.
  const std::vector<std::string>& Committed() const { return FCommitted; }

 private:
  friend class TFaultyOutputFile;
  friend class TObservedInputFile;

  IFileSystem& FInner;
  bool FLimitWrites = false;
  uint64_t FWriteBudget = 0;
  int FWriteError = 0;
  std::function<void(const std::string&)> FBeforeRead;
  std::vector<std::string> FCommitted;
};

}  // namespace scrivet
