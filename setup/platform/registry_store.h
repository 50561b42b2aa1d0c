// The registry: hives of keys holding typed, named values, with the semantics the setup engine
// relies on (case-insensitive key and value names, a default value per key, 32- and 64-bit views,
// transactions). `IRegistry` is what the engine calls; `OpenRegistryStore` gives the SQLite-backed
// store shared by every process of the machine.
//
// Store layout: the machine hive file "machine.db" (local machine, users, current configuration;
// writable by administrators only) and one current-user hive file per user. With
// $SCRIVET_REGISTRY_DIR set, both live in that folder ("machine.db", "user-<uid>.db"); otherwise
// the machine hive is /var/lib/scrivet/registry/machine.db and the user hive
// $XDG_DATA_HOME/scrivet/registry/user.db ($XDG_DATA_HOME defaulting to ~/.local/share).
// HKEY_CLASSES_ROOT is a merged view as on Windows: reads look in
// HKEY_CURRENT_USER\Software\Classes, then in HKEY_LOCAL_MACHINE\SOFTWARE\Classes; writes go to
// the machine key for administrators and to the user key otherwise.
//
// Names compare without regard to the case of the ASCII letters A-Z only: other characters (for
// example accented letters in UTF-8) must match exactly.
//
// Key paths use "\" between key names ("SOFTWARE\Brenholt\Wendmoor"); empty names between
// backslashes are skipped, so leading and trailing backslashes are harmless. A value name that is
// empty is the key's default value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace setup {

enum class THive { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// Which view of the redirected keys a call sees. On the 32-bit view a key below
// HKEY_LOCAL_MACHINE\SOFTWARE (and HKEY_CURRENT_USER\Software\Classes) is stored below its
// "WOW6432Node" sub-key, as on a 64-bit Windows; the 64-bit view sees the keys as named.
// `Native` is the 64-bit view.
enum class TRegView { Native, View32, View64 };

// Value types, numbered as on Windows.
enum class TRegType : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  DWord = 4,         // REG_DWORD, 32 bits little-endian
  MultiString = 7,   // REG_MULTI_SZ, items each ended by NUL, then one more NUL
  QWord = 11,        // REG_QWORD, 64 bits little-endian
};

// "REG_SZ", "REG_EXPAND_SZ", ...; and back (any letter case); nothing for an unknown name.
std::string RegTypeName(TRegType type);
std::optional<TRegType> RegTypeFromName(const std::string& name);

// One value: its name as written first, its type and its raw data.
struct TRegValue {
  std::string Name;
  TRegType Type = TRegType::None;
  std::string Data;  // raw bytes in the layout of Type; strings without a terminating NUL

  static TRegValue String(const std::string& text, const std::string& name = {});
  static TRegValue ExpandString(const std::string& text, const std::string& name = {});
  static TRegValue DWord(std::uint32_t number, const std::string& name = {});
  static TRegValue QWord(std::uint64_t number, const std::string& name = {});
  static TRegValue Binary(const std::string& bytes, const std::string& name = {});
  static TRegValue MultiString(const std::vector<std::string>& items, const std::string& name = {});

  // The text of a string type up to its first NUL; for other types, the text `reg query` shows
  // (numbers as 0x..., binary as hex digits, multi-strings joined by "\0").
  std::string AsText() const;
  // The number of a DWord or QWord (a string that holds a decimal number reads as that number);
  // nothing otherwise.
  std::optional<std::uint64_t> AsNumber() const;
  std::vector<std::string> AsMultiString() const;
};

enum class TRegResult { Ok, NotFound, AccessDenied, InvalidArgument, HasSubKeys, Failed };

struct TRegStatus {
  TRegResult Code = TRegResult::Ok;
  std::string Message;  // empty when Ok
  bool Ok() const { return Code == TRegResult::Ok; }
};

// "HKEY_LOCAL_MACHINE" or "HKLM" (any letter case) and the other four; nothing when unknown.
std::optional<THive> HiveFromName(const std::string& name);
std::string HiveName(THive hive);  // "HKEY_LOCAL_MACHINE", ...
// Splits "HKLM\SOFTWARE\X" into the hive and "SOFTWARE\X"; false when the root is unknown.
bool SplitRegistryPath(const std::string& path, THive& hive, std::string& key);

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
  virtual TRegStatus ReadValue(THive hive, const std::string& key, const std::string& name,
                               TRegValue& value, TRegView view = TRegView::Native) = 0;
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

struct TRegistryStoreOptions {
  // A folder holding both hives ("machine.db", "user-<uid>.db"), as $SCRIVET_REGISTRY_DIR does;
  // empty: the default hive files. MachineHive and UserHive, when set, take precedence.
  std::string Folder;
  std::string MachineHive;  // path of the machine hive file
  std::string UserHive;     // path of the current-user hive file
  // Whether the caller may write the machine hives; empty: effective user id 0.
  std::optional<bool> Administrator;
};

// The default hive files described above, for the real user id.
std::string MachineHivePath();
std::string UserHivePath();

// Opens the store (creating its folder and files when allowed). Never returns null: when the
// store cannot be opened, every call of the returned object fails with Failed / "not found" and
// `error` (when given) receives the reason.
std::unique_ptr<IRegistry> OpenRegistryStore(const TRegistryStoreOptions& options = {},
                                             std::string* error = nullptr);

// The registry the engine uses: opened on first use with the default options. Tests may
// replace it; the replacement is owned by the process until replaced again.
IRegistry& ProcessRegistry();
void SetProcessRegistry(std::unique_ptr<IRegistry> registry);

}  // namespace setup
