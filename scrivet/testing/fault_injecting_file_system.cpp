/*
 * Wraps each file another file system opens so that tests can inject faults. Input files run the
 * owner's BeforeRead hook before each Read or ReadAt. Output files draw writes from the owner's
 * shared byte budget and record committed names. All wrappers read and change state on the owning
 * TFaultInjectingFileSystem, which must outlive them.
 */
#include "scrivet/testing/fault_injecting_file_system.h"

#include <algorithm>

#include "scrivet/platform/in_out_error.h"

namespace scrivet {

class TObservedInputFile : public IInputFile {
 public:
  TObservedInputFile(TFaultInjectingFileSystem& owner, std::string name, std::unique_ptr<IInputFile> inner)
      : FOwner(owner), FName(std::move(name)), FInner(std::move(inner)) {}

  uint64_t Size() const override { return FInner->Size(); }
  size_t Read(char* buffer, size_t size) override {
    if (FOwner.FBeforeRead) FOwner.FBeforeRead(FName);
    return FInner->Read(buffer, size);
  }
  void ReadAt(uint64_t offset, char* buffer, size_t size) override {
    if (FOwner.FBeforeRead) FOwner.FBeforeRead(FName);
    FInner->ReadAt(offset, buffer, size);
  }
  // Rewind and Size do not call the hook; only actual reads do.
  void Rewind() override { FInner->Rewind(); }

 private:
  TFaultInjectingFileSystem& FOwner;
  std::string FName;
  std::unique_ptr<IInputFile> FInner;
};

class TFaultyOutputFile : public IOutputFile {
 public:
  TFaultyOutputFile(TFaultInjectingFileSystem& owner, std::string name, std::unique_ptr<IOutputFile> inner)
      : FOwner(owner), FName(std::move(name)), FInner(std::move(inner)) {}

  // The budget is shared by every output of the owner. Example: with a budget of 4096, a 4000-byte
  // write passes and leaves 96. A following 200-byte write stores 96 bytes, sets the budget to 0,
  // and raises the stored error through RaiseInOutError.
  void Write(const char* data, size_t size) override {
    if (FOwner.FLimitWrites && size > FOwner.FWriteBudget) {
      size_t fits = static_cast<size_t>(FOwner.FWriteBudget);
      if (fits > 0) FInner->Write(data, fits);
      FOwner.FWriteBudget = 0;
      RaiseInOutError("Cannot write the file", FName, FOwner.FWriteError);
    }
    // A write of exactly the remaining budget succeeds and leaves 0, and a zero-size write never
    // fails.
    FInner->Write(data, size);
    if (FOwner.FLimitWrites) FOwner.FWriteBudget -= size;
  }
  void Commit() override {
    // The name is recorded only after the inner Commit returns, so a failing commit is not listed.
    FInner->Commit();
    FOwner.FCommitted.push_back(FName);
  }

 private:
  TFaultInjectingFileSystem& FOwner;
  std::string FName;
  std::unique_ptr<IOutputFile> FInner;
};

std::unique_ptr<IInputFile> TFaultInjectingFileSystem::OpenInput(const std::string& name) {
  return std::make_unique<TObservedInputFile>(*this, name, FInner.OpenInput(name));
}

std::unique_ptr<IOutputFile> TFaultInjectingFileSystem::CreateOutput(const std::string& name) {
  return std::make_unique<TFaultyOutputFile>(*this, name, FInner.CreateOutput(name));
}

}  // namespace scrivet
