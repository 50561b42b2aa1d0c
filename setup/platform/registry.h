// The registry as the engine sees it: hives of keys holding typed, named values, with
// case-insensitive key and value names, a default value per key (the empty name), 32- and 64-bit
// views and transactions. HKEY_CLASSES_ROOT is a merged view as on Windows: reads look in
// HKEY_CURRENT_USER\\Software\\Classes, then in HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes; writes go to
// the machine key for administrators and to the user key otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/registry_path.h"
#include "setup/platform/registry_value.h"

namespace setup {

// Which view of the redirected keys a call sees. On the 32-bit view a key below
// HKEY_LOCAL_MACHINE\SOFTWARE (and HKEY_CURRENT_USER\Software\Classes) is stored below its
// "WOW6432Node" sub-key, as on a 64-bit Windows; the 64-bit view sees the keys as named.
// `Native` is the 64-bit view.
enum class TRegView { Native, View32, View64 };

enum class TRegResult { Ok, NotFound, AccessDenied, InvalidArgument, HasSubKeys, Failed };

struct TRegStatus {
  TRegResult Code = TRegResult::Ok;
  std::string Message;  // empty when Ok
  bool Ok() const { return Code == TRegResult::Ok; }
};

// The engine's view of the registry. Implementations are safe to use from any thread of one
// process; the store is also safe between processes.
class IRegistry {
public:
  virtual ~IRegistry() = default;

  virtual bool KeyExists(THive hive, const std::string& key, TRegView view = TRegView::Native) = 0;
  // Creates the key and every missing parent; Ok when it exists already.
  virtual TRegStatus CreateKey(THive hive, const std::string& key, TRegView view = TRegView::Native) = 0;
  // Deletes the key with its values. Without `recursive` a key that has sub-keys is kept and
  // HasSubKeys returned; with it, the whole tree goes.
  virtual TRegStatus DeleteKey(THive hive, const std::string& key, bool recursive,
                               TRegView view = TRegView::Native) = 0;
  // Names of the direct sub-keys, in the letter case they were created with, sorted ignoring case.
  virtual std::vector<std::string> ListSubKeys(THive hive, const std::string& key,
                                               TRegView view = TRegView::Native) = 0;

  // NotFound when the key or the value does not exist (also the default value never written).
  virtual TRegStatus ReadValue(THive hive, const std::string& key, const std::string& name, TRegValue& value,
                               TRegView view = TRegView::Native) = 0;
  // Creates the key when missing and creates or replaces the value (value.Name is ignored; the
  // name of a replaced value keeps its first letter case).
  virtual TRegStatus WriteValue(THive hive, const std::string& key, const std::string& name,
                                const TRegValue& value, TRegView view = TRegView::Native) = 0;
  virtual TRegStatus DeleteValue(THive hive, const std::string& key, const std::string& name,
                                 TRegView view = TRegView::Native) = 0;
  // All values of the key in the order they were first written.
  virtual std::vector<TRegValue> ListValues(THive hive, const std::string& key,
                                            TRegView view = TRegView::Native) = 0;

  // Transactions: every write between Begin and Commit becomes visible to other processes at
  // once on Commit, or not at all on Rollback. They do not nest and take in the writes of every
  // thread of the process. Writes outside a transaction commit one by one. The two hive files
  // commit separately (machine hive first): should the user hive's commit fail after the machine
  // hive's succeeded, the machine hive keeps its part.
  virtual TRegStatus BeginTransaction() = 0;
  virtual TRegStatus CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;

  // Convenience reads that count every failure as "not found".
  std::optional<std::string> ReadString(THive hive, const std::string& key, const std::string& name,
                                        TRegView view = TRegView::Native);
  std::optional<std::uint64_t> ReadNumber(THive hive, const std::string& key, const std::string& name,
                                          TRegView view = TRegView::Native);
};

}  // namespace setup
