/*
 * Implements undoable installer steps: placing a file, creating and removing folders, removing
 * files, and applying a batch of registry changes, plus builders for registry change lists. File
 * steps run Prepare, which chooses a backup path, then Perform, then either Undo or Finish, which
 * discards the backup. Record returns the fields Undo needs, and OperationFromRecord rebuilds an
 * operation from them so it can be undone later. Backups are hidden siblings named
 * ".name.~N.backup". Registry batches run inside one registry transaction and are undone in
 * reverse order.
 */
#include "setup/installer/operations.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "setup/installer/background_hasher.h"
#include "setup/installer/file_hash.h"

namespace setup::installer {

namespace {

std::string Lower(std::string text) {
  // The unsigned char cast keeps negative chars out of tolower's undefined range.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Keeps the trailing slash so a name can be appended directly; "a/b/c.txt" gives "a/b/", and a
// bare name gives "".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Two lowercase digits per byte, high nibble first; byte 167 gives 167>>4 = 10 → 'a' and 167&15 =
// 7 → "a7".
std::string Hex(const std::string& bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += Digits[c >> 4];
    hex += Digits[c & 15];
  }
  return hex;
}

// Reverses Hex and accepts either case; an odd trailing digit is dropped.
std::string Unhex(const std::string& hex) {
  std::string bytes;
  auto value = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
  };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
  return bytes;
}

// Only AccessDenied keeps its own status code; every other registry failure becomes Failed.
TStatus RegistryError(const TRegStatus& status, const std::string& key) {
  return TStatus::Error(
      status.Code == TRegResult::AccessDenied ? TStatusCode::AccessDenied : TStatusCode::Failed,
      "Cannot write the registry key " + key + ": " + status.Message);
}

}  // namespace

// Tries n = 0, 1, … and returns the first unused name: "/opt/app/run" gives
// "/opt/app/.run.~0.backup", then "~1" if that exists. Nothing is created, so two calls made
// before either name is used return the same path.
std::string BackupPathFor(IEnvironment& environment, const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string name = NameOf(path);
  for (unsigned n = 0;; ++n) {
    std::string candidate = folder + "." + name + ".~" + std::to_string(n) + ".backup";
    if (!PathExists(environment, candidate)) return candidate;
  }
}

// Matches BackupPathFor names. For ".run.~12.backup" (15 chars) the digit scan stops at 6, below
// digitsEnd 8, and name[5] and name[4] are "~" and ".", so it matches; at least one digit is
// required.
bool IsBackupName(const std::string& name) {
  const std::string suffix = ".backup";
  if (name.size() < 2 + suffix.size() || name[0] != '.' ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  std::size_t at = name.size() - suffix.size();
  const std::size_t digitsEnd = at;
  while (at > 0 && std::isdigit(static_cast<unsigned char>(name[at - 1]))) --at;
  return at < digitsEnd && at >= 3 && name[at - 1] == '~' && name[at - 2] == '.';
}

TPlaceFileOperation::TPlaceFileOperation(std::string source, std::string target, bool withBackup,
                                         std::string expectedSha256, std::uint64_t size)
    : FSource(std::move(source)),
      FTarget(std::move(target)),
      FWithBackup(withBackup),
      FExpectedSha256(Lower(std::move(expectedSha256))),
      FSize(size) {}

// Rebuilds only the state Undo and Finish use; there is no source, so Perform is not meant to run
// on it.
TPlaceFileOperation::TPlaceFileOperation(std::string target, std::string backup, bool existed)
    : FTarget(std::move(target)), FBackup(std::move(backup)), FExisted(existed) {}

std::unique_ptr<TPlaceFileOperation> TPlaceFileOperation::WithBytes(std::string bytes, std::string target,
                                                                    bool withBackup) {
  // Target existence and the backup are decided later by Prepare, so false here is only a
  // placeholder.
  auto operation = std::make_unique<TPlaceFileOperation>(std::move(target), std::string(), false);
  operation->FWithBackup = withBackup;
  operation->FSize = bytes.size();
  operation->FBytes = std::move(bytes);
  return operation;
}

// Must run before Perform, which relies on FExisted and FBackup; a backup is chosen only when the
// target exists and a backup was requested.
void TPlaceFileOperation::Prepare(IEnvironment& environment) {
  FExisted = PathExists(environment, FTarget);
  FBackup = FExisted && FWithBackup ? BackupPathFor(environment, FTarget) : std::string();
}

std::vector<std::string> TPlaceFileOperation::Record() const {
  // Four fields, matching the PLACE branch of OperationFromRecord.
  return {"PLACE", FTarget, FBackup, FExisted ? "1" : "0"};
}

TStatus TPlaceFileOperation::Perform(IEnvironment& environment) {
  if (FBytes) {
    FSize = FBytes->size();
    // The digest comes straight from the in-memory bytes, so there is nothing to read back.
    FSha256 = Sha256Hex(*FBytes);
    return Write(environment,
                 [&](const std::string& path) { return environment.WriteFile(path, *FBytes, 0644); });
  }
  // A file the package describes must have the size it records; its digest is the recorded one.
  const TFileInfo source = environment.FileInfo(FSource);
  // The size is checked only when the package gives a digest and the source is a regular file;
  // otherwise the source's size is simply taken.
  if (!FExpectedSha256.empty() && source.Kind == TFileKind::File && source.Size != FSize)
    return TStatus::Error(TStatusCode::Failed,
                          "The file " + FSource + " is damaged: it has " + std::to_string(source.Size) +
                              " bytes, the package records " + std::to_string(FSize) + ".");
  FSize = source.Size;
  // The copy has the source's permissions whatever the umask, so that a program installed for all
  // users can be run by all users.
  TStatus status = Write(environment, [&](const std::string& path) {
    TStatus copied = environment.CopyFile(FSource, path);
    if (copied.Ok() && source.Kind == TFileKind::File)
      copied = environment.SetPermissions(path, source.Permissions & 0777);
    return copied;
  });
  if (!status.Ok()) return status;
  // A known digest is recorded without rereading the copy. With a hasher the callback sets FSha256
  // when the digest arrives, so Verify fails until then, and the operation must outlive the
  // hashing because the lambda captures this.
  if (!FExpectedSha256.empty()) {
    FSha256 = FExpectedSha256;
  } else if (FHasher) {
    FHasher->SubmitFile(environment, FTarget, [this](const std::string& digest) { FSha256 = digest; });
  } else {
    std::string bytes;
    // A failed read leaves FSha256 empty, so the Verify below reports the failure.
    if (environment.ReadFile(FTarget, bytes).Ok()) FSha256 = Sha256Hex(bytes);
    return Verify();
  }
  return {};
}

TStatus TPlaceFileOperation::Verify() const {
  // Checks only that a digest was obtained, not that it equals any expected value.
  if (!FSha256.empty()) return {};
  return TStatus::Error(TStatusCode::Failed, "Cannot read back the installed file " + FTarget);
}

TStatus TPlaceFileOperation::Write(IEnvironment& environment,
                                   const std::function<TStatus(const std::string& path)>& write) {
  // With a backup, the old target is renamed aside and the new content is written in its place;
  // the existence recheck covers a target that vanished after Prepare.
  if (FExisted && !FBackup.empty()) {
    if (PathExists(environment, FTarget)) {
      if (TStatus status = environment.Rename(FTarget, FBackup); !status.Ok()) return status;
    }
    return write(FTarget);
  }
  if (FExisted) {
    // Without a backup, the content goes to a sibling such as ".run.~0.backup.new" and is renamed
    // over the target, so the target is only ever replaced by a fully written file; the temporary
    // is removed if the rename fails.
    const std::string fresh = BackupPathFor(environment, FTarget) + ".new";
    if (TStatus status = write(fresh); !status.Ok()) return status;
    TStatus status = environment.Rename(fresh, FTarget);
    if (!status.Ok()) environment.RemoveFile(fresh);
    return status;
  }
  return write(FTarget);
}

TStatus TPlaceFileOperation::Undo(IEnvironment& environment) {
  // A file that did not exist before is simply removed again.
  if (!FExisted) {
    if (!PathExists(environment, FTarget)) return {};
    return environment.RemoveFile(FTarget);
  }
  // An overwritten file with no backup cannot be restored, and Undo then reports success without
  // changing anything.
  if (FBackup.empty() || !PathExists(environment, FBackup)) return {};
  if (PathExists(environment, FTarget)) {
    if (TStatus status = environment.RemoveFile(FTarget); !status.Ok()) return status;
  }
  return environment.Rename(FBackup, FTarget);
}

void TPlaceFileOperation::Finish(IEnvironment& environment) {
  // Called after success, so the backup is no longer needed.
  if (!FBackup.empty() && PathExists(environment, FBackup)) environment.RemoveFile(FBackup);
}

TStatus TCreateFolderOperation::Perform(IEnvironment& environment) {
  TStatus status = environment.CreateFolder(FPath, 0755);
  // An existing folder counts as success and keeps its permissions; an existing non-folder still
  // returns the AlreadyExists error.
  if (status.Code() == TStatusCode::AlreadyExists && IsFolder(environment, FPath)) return {};
  // Open to every user whatever the umask, as installed folders are.
  if (status.Ok()) status = environment.SetPermissions(FPath, 0755);
  return status;
}

TStatus TCreateFolderOperation::Undo(IEnvironment& environment) {
  if (environment.FileInfo(FPath, false).Kind != TFileKind::Folder) return {};
  // The result is ignored, so a folder that has gained contents stays, and Undo still succeeds.
  environment.RemoveFolder(FPath);
  return {};
}

void TRemoveFileOperation::Prepare(IEnvironment& environment) {
  // A backup path is chosen only for a file that exists now.
  FBackup = FWithBackup && PathExists(environment, FPath) ? BackupPathFor(environment, FPath) : std::string();
}

TStatus TRemoveFileOperation::Perform(IEnvironment& environment) {
  // Renaming to the backup instead of deleting lets Undo restore the file.
  TStatus status = FBackup.empty() ? environment.RemoveFile(FPath) : environment.Rename(FPath, FBackup);
  // A file that is already gone counts as removed.
  return status.Code() == TStatusCode::NotFound && !PathExists(environment, FPath) ? TStatus() : status;
}

TStatus TRemoveFileOperation::Undo(IEnvironment& environment) {
  // Does nothing if the path was recreated in the meantime, so newer content is not overwritten.
  if (FBackup.empty() || !PathExists(environment, FBackup) || PathExists(environment, FPath)) return {};
  return environment.Rename(FBackup, FPath);
}

void TRemoveFileOperation::Finish(IEnvironment& environment) {
  if (!FBackup.empty()) environment.RemoveFile(FBackup);
}

std::vector<std::string> TRemoveFolderOperation::Record() const {
  // Permissions are written in decimal: 0755 is stored as "493" and read back by strtoul with base
  // 10.
  return {"RMDIR", FPath, std::to_string(FPermissions), FBackup};
}

void TRemoveFolderOperation::Prepare(IEnvironment& environment) {
  FBackup = FWithBackup && IsFolder(environment, FPath) ? BackupPathFor(environment, FPath) : std::string();
}

TStatus TRemoveFolderOperation::Perform(IEnvironment& environment) {
  if (environment.FileInfo(FPath, false).Kind != TFileKind::Folder) return {};
  std::vector<TFolderEntry> entries;
  if (!environment.ListFolder(FPath, entries).Ok()) return {};
  // The folder counts as removable only if every entry is a backup file or folder left by another
  // operation.
  const bool onlyBackups = std::all_of(entries.begin(), entries.end(), [](const TFolderEntry& entry) {
    return (entry.Kind == TFileKind::File || entry.Kind == TFileKind::Folder) && IsBackupName(entry.Name);
  });
  if (!onlyBackups) return {};
  // A folder that holds only backups is renamed aside whole when it has its own backup; without
  // one, only an empty folder is removed, so a folder with backups in it stays. Listing failures
  // and RemoveFolder failures leave the folder and still report success.
  if (!FBackup.empty()) return environment.Rename(FPath, FBackup);
  if (entries.empty()) environment.RemoveFolder(FPath);
  return {};
}

TStatus TRemoveFolderOperation::Undo(IEnvironment& environment) {
  if (PathExists(environment, FPath)) return {};
  // Restores the renamed folder with its contents, or else recreates it empty with the recorded
  // permissions. The explicit SetPermissions undoes the umask.
  if (!FBackup.empty() && IsFolder(environment, FBackup)) return environment.Rename(FBackup, FPath);
  if (TStatus status = environment.CreateFolder(FPath, FPermissions); !status.Ok()) return status;
  return environment.SetPermissions(FPath, FPermissions);
}

void TRemoveFolderOperation::Finish(IEnvironment& environment) {
  // RemoveTree also deletes any backups held inside the renamed folder.
  if (!FBackup.empty() && PathExists(environment, FBackup)) environment.RemoveTree(FBackup);
}

std::vector<std::string> TRegistryOperation::Record() const {
  // The first field is "REGISTRY", followed by seven fields per change: kind letter, hive number,
  // key, name, key-existed flag, old value type or "-", and old data in hex. The new Value is not
  // written, only the state Undo uses.
  std::vector<std::string> record{"REGISTRY"};
  for (const TRegistryChange& change : FChanges) {
    // The letters must stay in the same order as the "SDCK" string FromRecord searches.
    static const char Kinds[] = {'S', 'D', 'C', 'K'};
    record.push_back(std::string(1, Kinds[static_cast<int>(change.Kind)]));
    record.push_back(std::to_string(static_cast<int>(change.Hive)));
    record.push_back(change.Key);
    record.push_back(change.Name);
    record.push_back(change.KeyExisted ? "1" : "0");
    record.push_back(change.OldValue ? std::to_string(static_cast<std::uint32_t>(change.OldValue->Type))
                                     : "-");
    record.push_back(change.OldValue ? Hex(change.OldValue->Data) : "");
  }
  return record;
}

std::unique_ptr<TRegistryOperation> TRegistryOperation::FromRecord(const std::vector<std::string>& record) {
  constexpr std::size_t Fields = 7;
  // The field count must be 1 plus a multiple of 7: 15 gives two changes, 9 is rejected.
  if (record.empty() || (record.size() - 1) % Fields != 0) return nullptr;
  std::vector<TRegistryChange> changes;
  for (std::size_t at = 1; at < record.size(); at += Fields) {
    TRegistryChange change;
    const std::string kinds = "SDCK";
    const std::size_t kind = kinds.find(record[at]);
    if (record[at].size() != 1 || kind == std::string::npos) return nullptr;
    change.Kind = static_cast<TRegistryChange::TKind>(kind);
    // atoi turns a non-number into 0 and does not check the hive range.
    change.Hive = static_cast<THive>(std::atoi(record[at + 1].c_str()));
    change.Key = record[at + 2];
    change.Name = record[at + 3];
    change.KeyExisted = record[at + 4] == "1";
    if (record[at + 5] != "-") {
      TRegValue old;
      old.Type = static_cast<TRegType>(std::strtoul(record[at + 5].c_str(), nullptr, 10));
      old.Data = Unhex(record[at + 6]);
      change.OldValue = old;
    }
    changes.push_back(std::move(change));
  }
  return std::make_unique<TRegistryOperation>(std::move(changes));
}

TStatus TRegistryOperation::Perform(IEnvironment& environment) {
  IRegistry& registry = environment.Registry();
  // All changes share one transaction, so a failure leaves none of them applied.
  if (TRegStatus status = registry.BeginTransaction(); !status.Ok()) return RegistryError(status, "store");
  for (const TRegistryChange& change : FChanges) {
    TRegStatus status;
    switch (change.Kind) {
      case TRegistryChange::TKind::SetValue:
        status = registry.WriteValue(change.Hive, change.Key, change.Name, change.Value);
        break;
      case TRegistryChange::TKind::DeleteValue:
        status = registry.DeleteValue(change.Hive, change.Key, change.Name);
        break;
      case TRegistryChange::TKind::CreateKey:
        status = registry.CreateKey(change.Hive, change.Key);
        break;
      case TRegistryChange::TKind::DeleteKey:
        status = registry.DeleteKey(change.Hive, change.Key, false);
        break;
    }
    // NotFound is tolerated, so deleting a missing value or key does not fail the batch; any other
    // error rolls everything back.
    if (!status.Ok() && status.Code != TRegResult::NotFound) {
      registry.RollbackTransaction();
      return RegistryError(status, HiveName(change.Hive) + "\\" + change.Key);
    }
  }
  if (TRegStatus status = registry.CommitTransaction(); !status.Ok()) {
    registry.RollbackTransaction();
    return RegistryError(status, "store");
  }
  return {};
}

TStatus TRegistryOperation::Undo(IEnvironment& environment) {
  IRegistry& registry = environment.Registry();
  if (TRegStatus status = registry.BeginTransaction(); !status.Ok()) return RegistryError(status, "store");
  // Reverse order means values written into new keys are removed before those keys are deleted,
  // and deleted keys are recreated before their values are written back. Failures of single steps
  // are ignored; only begin and commit failures are reported.
  for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it) {
    const TRegistryChange& change = *it;
    switch (change.Kind) {
      case TRegistryChange::TKind::SetValue:
      case TRegistryChange::TKind::DeleteValue:
        // A DeleteValue with no old value has nothing to restore.
        if (change.OldValue)
          registry.WriteValue(change.Hive, change.Key, change.Name, *change.OldValue);
        else if (change.Kind == TRegistryChange::TKind::SetValue)
          registry.DeleteValue(change.Hive, change.Key, change.Name);
        break;
      case TRegistryChange::TKind::CreateKey:
        if (!change.KeyExisted) registry.DeleteKey(change.Hive, change.Key, false);
        break;
      case TRegistryChange::TKind::DeleteKey:
        if (change.KeyExisted) registry.CreateKey(change.Hive, change.Key);
        break;
    }
  }
  if (TRegStatus status = registry.CommitTransaction(); !status.Ok()) {
    registry.RollbackTransaction();
    return RegistryError(status, "store");
  }
  return {};
}

void TRegistryChangeList::SetValue(THive hive, const std::string& key, const std::string& name,
                                   const TRegValue& value) {
  std::string prefix;
  std::size_t at = 0;
  // Walks the key's prefixes: for "A\B\C" these are "A", "A\B" and "A\B\C". Each prefix that is
  // missing and not already queued gets a CreateKey, so Undo deletes the deepest first. Empty
  // segments from doubled backslashes are skipped, and the loop ends once at passes key.size().
  while (at <= key.size()) {
    std::size_t next = key.find('\\', at);
    if (next == std::string::npos) next = key.size();
    if (next > at) {
      prefix += (prefix.empty() ? "" : "\\") + key.substr(at, next - at);
      const bool known = std::any_of(FCreatedKeys.begin(), FCreatedKeys.end(), [&](const auto& created) {
        return created.first == hive && created.second == prefix;
      });
      if (!known && !FRegistry.KeyExists(hive, prefix)) {
        FCreatedKeys.emplace_back(hive, prefix);
        TRegistryChange change;
        change.Kind = TRegistryChange::TKind::CreateKey;
        change.Hive = hive;
        change.Key = prefix;
        FChanges.push_back(std::move(change));
      }
    }
    at = next + 1;
  }
  TRegistryChange change;
  change.Kind = TRegistryChange::TKind::SetValue;
  change.Hive = hive;
  change.Key = key;
  change.Name = name;
  change.Value = value;
  // The key exists by the time the value is set, so undoing this change never deletes the key
  // itself.
  change.KeyExisted = true;
  // A value set twice in one list is restored to the first one's old value by undoing in reverse.
  TRegValue old;
  if (FRegistry.ReadValue(hive, key, name, old).Ok()) change.OldValue = old;
  // The live registry has not seen the changes already queued, so a queued SetValue of the same
  // name overrides what was read, and the last such change wins.
  for (const TRegistryChange& earlier : FChanges) {
    if (earlier.Kind == TRegistryChange::TKind::SetValue && earlier.Hive == hive && earlier.Key == key &&
        earlier.Name == name)
      change.OldValue = earlier.Value;
  }
  FChanges.push_back(std::move(change));
}

void TRegistryChangeList::DeleteKey(THive hive, const std::string& key) {
  // A missing key queues nothing. Only the key's own values are recorded, not its subkeys.
  if (!FRegistry.KeyExists(hive, key)) return;
  // Values are deleted last first, so that undoing in reverse writes them back in their order.
  std::vector<TRegValue> values = FRegistry.ListValues(hive, key);
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    TRegistryChange change;
    change.Kind = TRegistryChange::TKind::DeleteValue;
    change.Hive = hive;
    change.Key = key;
    change.Name = it->Name;
    change.KeyExisted = true;
    change.OldValue = *it;
    FChanges.push_back(std::move(change));
  }
  TRegistryChange change;
  change.Kind = TRegistryChange::TKind::DeleteKey;
  change.Hive = hive;
  change.Key = key;
  change.KeyExisted = true;
  FChanges.push_back(std::move(change));
}

// Walks up from key and queues a DeleteKey for each parent whose only subkey is the child
// (compared case-insensitively) and that holds no values. It stops at a parent whose depth is at
// most keep: with keep 1 and "A\B\C", "A\B" (depth 2) may go, but "A" (depth 1) stops the walk. It
// reads the live registry, which must still list the child, and appends after whatever is queued,
// so the child's deletion should be queued first.
void TRegistryChangeList::DeleteEmptyParents(THive hive, const std::string& key, std::size_t keep) {
  std::string child = key;
  while (true) {
    const std::size_t slash = child.find_last_of('\\');
    if (slash == std::string::npos) return;
    const std::string parent = child.substr(0, slash);
    if (static_cast<std::size_t>(std::count(parent.begin(), parent.end(), '\\')) + 1 <= keep) return;
    const std::string childName = child.substr(slash + 1);
    const std::vector<std::string> subKeys = FRegistry.ListSubKeys(hive, parent);
    const bool onlyChild =
        subKeys.size() == 1 && subKeys[0].size() == childName.size() &&
        std::equal(subKeys[0].begin(), subKeys[0].end(), childName.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    if (!onlyChild || !FRegistry.ListValues(hive, parent).empty()) return;
    TRegistryChange change;
    change.Kind = TRegistryChange::TKind::DeleteKey;
    change.Hive = hive;
    change.Key = parent;
    change.KeyExisted = true;
    FChanges.push_back(std::move(change));
    child = parent;
  }
}

// Reverses the Record methods. An unknown kind or a wrong field count gives null.
std::unique_ptr<IOperation> OperationFromRecord(const std::vector<std::string>& record) {
  if (record.empty()) return nullptr;
  const std::string& kind = record[0];
  if (kind == "PLACE" && record.size() == 4)
    return std::make_unique<TPlaceFileOperation>(record[1], record[2], record[3] == "1");
  if (kind == "MKDIR" && record.size() == 2) return std::make_unique<TCreateFolderOperation>(record[1]);
  if (kind == "REMOVE" && record.size() == 3)
    return std::make_unique<TRemoveFileOperation>(record[1], record[2]);
  if (kind == "RMDIR" && record.size() == 4)
    return std::make_unique<TRemoveFolderOperation>(
        record[1], static_cast<std::uint32_t>(std::strtoul(record[2].c_str(), nullptr, 10)), record[3]);
  if (kind == "REGISTRY") return TRegistryOperation::FromRecord(record);
  return nullptr;
}

}  // namespace setup::installer
