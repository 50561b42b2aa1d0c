// The changes an installer call makes to the machine, one class per kind of change. Each can be
// undone, and each describes itself as a journal record from which the same operation is made
// again, so that a call stopped half-way (a killed process) is undone by the next call.
//
// Undo must work whether Perform ran fully, in part or not at all: the journal record is written
// before the change is made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/environment.h"
#include "setup/platform/registry_store.h"

namespace setup::installer {

class TBackgroundHasher;

class IOperation {
public:
  virtual ~IOperation() = default;
  // The journal record: the kind first, then what Undo and Finish need.
  virtual std::vector<std::string> Record() const = 0;
  // Looks at the machine just before the record is written (what exists, a free backup name).
  virtual void Prepare(IEnvironment&) {}
  virtual TStatus Perform(IEnvironment& environment) = 0;
  // Puts back what was there before Perform.
  virtual TStatus Undo(IEnvironment& environment) = 0;
  // After the whole call succeeded: drops what was kept only for Undo.
  virtual void Finish(IEnvironment&) {}
  // Units of progress (the bytes of a file, else 1).
  virtual std::uint64_t Weight() const { return 1; }
};

// The operation a journal record describes; null for a record of no known kind.
std::unique_ptr<IOperation> OperationFromRecord(const std::vector<std::string>& record);

// A free name for the backup of `path` in the same folder (".<name>.~<n>.backup"), so that moving
// the file there is a rename on the same file system.
std::string BackupPathFor(IEnvironment& environment, const std::string& path);
// Whether a file name has the form BackupPathFor gives.
bool IsBackupName(const std::string& name);

// Creates or replaces the file `Target` with a copy of `Source` (or the given bytes). With
// `withBackup`, a file that was there is moved to a backup beside it first and moved back by Undo;
// without (rollback turned off) the new file replaces the old one atomically and Undo leaves it.
// A source the package describes (with its SHA-256 and size) must have that size, and the
// manifest takes the recorded digest; other copies are hashed.
class TPlaceFileOperation : public IOperation {
public:
  // From a source file; `recordedSha256` and `size` as the package records them (an empty digest:
  // not recorded).
  TPlaceFileOperation(std::string source, std::string target, bool withBackup, std::string recordedSha256,
                      std::uint64_t size);
  // From bytes in memory (mode 0644).
  static std::unique_ptr<TPlaceFileOperation> WithBytes(std::string bytes, std::string target,
                                                        bool withBackup);
  // As read back from a journal: Undo and Finish only.
  TPlaceFileOperation(std::string target, std::string backup, bool existed);

  std::vector<std::string> Record() const override;
  void Prepare(IEnvironment& environment) override;
  TStatus Perform(IEnvironment& environment) override;
  TStatus Undo(IEnvironment& environment) override;
  void Finish(IEnvironment& environment) override;
  std::uint64_t Weight() const override { return FSize > 0 ? FSize : 1; }

  // Hashes a copy without recorded digest on `hasher`, so that the next file is copied meanwhile;
  // once the hasher is drained, Verify tells whether the copy could be read back.
  void UseHasher(TBackgroundHasher* hasher) { FHasher = hasher; }
  TStatus Verify() const;

  const std::string& Target() const { return FTarget; }
  // The SHA-256 of what Perform wrote (with a hasher: once it is drained).
  const std::string& Sha256() const { return FSha256; }
  std::uint64_t Size() const { return FSize; }

private:
  // Puts the new file in place through `write`, keeping or replacing what was there.
  TStatus Write(IEnvironment& environment, const std::function<TStatus(const std::string& path)>& write);

  std::string FSource;
  std::optional<std::string> FBytes;
  std::string FTarget;
  bool FWithBackup = false;
  std::string FBackup;
  bool FExisted = false;
  std::string FExpectedSha256;
  std::uint64_t FSize = 0;
  std::string FSha256;
  TBackgroundHasher* FHasher = nullptr;
};

// Creates one folder (its parent must exist). Undo removes it when it is empty.
class TCreateFolderOperation : public IOperation {
public:
  explicit TCreateFolderOperation(std::string path) : FPath(std::move(path)) {}
  std::vector<std::string> Record() const override { return {"MKDIR", FPath}; }
  TStatus Perform(IEnvironment& environment) override;
  TStatus Undo(IEnvironment& environment) override;

private:
  std::string FPath;
};

// Removes a file or link: with `withBackup` moves it to a backup beside it (deleted by Finish,
// moved back by Undo), else deletes it at once. A file that is already gone counts as removed.
class TRemoveFileOperation : public IOperation {
public:
  TRemoveFileOperation(std::string path, bool withBackup) : FPath(std::move(path)), FWithBackup(withBackup) {}
  // As read back from a journal.
  TRemoveFileOperation(std::string path, std::string backup)
      : FPath(std::move(path)), FBackup(std::move(backup)) {}
  std::vector<std::string> Record() const override { return {"REMOVE", FPath, FBackup}; }
  void Prepare(IEnvironment& environment) override;
  TStatus Perform(IEnvironment& environment) override;
  TStatus Undo(IEnvironment& environment) override;
  void Finish(IEnvironment& environment) override;

private:
  std::string FPath;
  bool FWithBackup = false;
  std::string FBackup;
};

// Removes a folder when it holds nothing, or nothing but backups of this call's removed files. With
// `withBackup` the folder is moved to a backup beside it (with those backups in it; deleted by
// Finish, moved back by Undo). A folder that still holds something else stays, without error.
class TRemoveFolderOperation : public IOperation {
public:
  TRemoveFolderOperation(std::string path, std::uint32_t permissions, bool withBackup)
      : FPath(std::move(path)), FPermissions(permissions), FWithBackup(withBackup) {}
  // As read back from a journal.
  TRemoveFolderOperation(std::string path, std::uint32_t permissions, std::string backup)
      : FPath(std::move(path)), FPermissions(permissions), FBackup(std::move(backup)) {}
  std::vector<std::string> Record() const override;
  void Prepare(IEnvironment& environment) override;
  TStatus Perform(IEnvironment& environment) override;
  TStatus Undo(IEnvironment& environment) override;
  void Finish(IEnvironment& environment) override;

private:
  std::string FPath;
  std::uint32_t FPermissions;
  bool FWithBackup = false;
  std::string FBackup;
};

// One change of the registry store, with what was there before.
struct TRegistryChange {
  enum class TKind { SetValue, DeleteValue, CreateKey, DeleteKey };
  TKind Kind = TKind::SetValue;
  THive Hive = THive::CurrentUser;
  std::string Key;
  std::string Name;  // value name (SetValue, DeleteValue)
  TRegValue Value;   // new value (SetValue)
  bool KeyExisted = false;
  std::optional<TRegValue> OldValue;  // the value that was there (SetValue, DeleteValue)
};

// Registry-store writes made in one transaction, and undone in one.
class TRegistryOperation : public IOperation {
public:
  explicit TRegistryOperation(std::vector<TRegistryChange> changes) : FChanges(std::move(changes)) {}
  std::vector<std::string> Record() const override;
  TStatus Perform(IEnvironment& environment) override;
  TStatus Undo(IEnvironment& environment) override;
  const std::vector<TRegistryChange>& Changes() const { return FChanges; }

  static std::unique_ptr<TRegistryOperation> FromRecord(const std::vector<std::string>& record);

private:
  std::vector<TRegistryChange> FChanges;
};

// Builds registry changes that know what they replace: reads the current state of the store.
class TRegistryChangeList {
public:
  explicit TRegistryChangeList(IRegistry& registry) : FRegistry(registry) {}
  // Sets a value, creating the key and its missing parents (each recorded, so Undo removes them).
  void SetValue(THive hive, const std::string& key, const std::string& name, const TRegValue& value);
  // Deletes the key with its values (not its sub-keys: those are deleted first by the caller).
  void DeleteKey(THive hive, const std::string& key);
  // After DeleteKey: deletes the parents of `key` that hold nothing else, up to and without the
  // first `keep` levels ("Software" is one level).
  void DeleteEmptyParents(THive hive, const std::string& key, std::size_t keep);
  std::vector<TRegistryChange> Take() { return std::move(FChanges); }
  bool Empty() const { return FChanges.empty(); }

private:
  IRegistry& FRegistry;
  std::vector<TRegistryChange> FChanges;
  std::vector<std::pair<THive, std::string>> FCreatedKeys;
};

}  // namespace setup::installer
