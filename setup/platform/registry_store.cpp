/*
 * Implements IRegistry on two SQLite files: a hive of the current user, and a machine hive for
 * every other root. Each file has a table of keys linked by parent id and a table of values per
 * key; names are stored as written and also in folded form, which is what lookups match.
 * TSqliteRegistry turns each call into TLocation records: the hive file, the negative root id of
 * the hive, and the key names after 32-bit redirection. Reads try their locations in order, so a
 * user classes key shadows the machine one. A write goes to one location inside its own IMMEDIATE
 * transaction, or inside the one BeginTransaction opened. A mutex serialises the calls within the
 * process; SQLite locks with a busy timeout serialise processes.
 */
#include "setup/platform/registry_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "setup/platform/registry_hive_files.h"

namespace setup {

namespace {


constexpr const char* kWowNode = "WOW6432Node";
// How long, in milliseconds, SQLite retries on a lock held by another connection before a
// statement fails as busy.
constexpr int kBusyTimeoutMs = 10000;

TRegStatus Status(TRegResult code, const std::string& message) { return {code, message}; }
TRegStatus OkStatus() { return {}; }
TRegStatus NotFoundStatus() {
  return Status(TRegResult::NotFound, "The system was unable to find the specified registry key or value.");
}
TRegStatus AccessDeniedStatus() { return Status(TRegResult::AccessDenied, "Access is denied."); }

// One hive file: a connection and the statements the store needs. Not thread-safe by itself; the
// store serialises every call.
class THiveFile {
public:
  ~THiveFile() {
    // sqlite3_close_v2 defers the close while statements are unfinalized; every TStatement
    // finalizes its own when it goes out of scope.
    if (FDb) sqlite3_close_v2(FDb);
  }

  // Opens (read-only or read-write, creating when `create`); false with `error` set on failure.
  bool Open(const std::string& path, bool writable, bool wal, std::string& error) {
    FWritable = writable;
    // The journal mode doubles as the sharing flag: the machine hive (no WAL) gets world-readable
    // modes, the user hive private ones.
    if (!PrepareHiveFile(path, writable, !wal, error)) return false;
    int flags = writable ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    // Serialized mode makes the connection lock itself as well, on top of the store's own mutex.
    flags |= SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
      error = FDb ? sqlite3_errmsg(FDb) : "out of memory";
      return false;
    }
    sqlite3_busy_timeout(FDb, kBusyTimeoutMs);
    if (writable) {
      // The user hive uses a write-ahead log; the machine hive keeps a rollback journal so that
      // users without write access to its folder can still read it.
      // In WAL mode NORMAL synchronisation still never corrupts the hive; it only may lose the
      // last commits on a power failure.
      if (wal && (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL"))) {
        error = sqlite3_errmsg(FDb);
        return false;
      }
      // UNIQUE on the folded name keeps two sibling keys, or two values of one key, from differing
      // only in letter case. Tables are created only on writable opens; a read-only hive must
      // already have them.
      if (!Exec("CREATE TABLE IF NOT EXISTS reg_keys("
                " id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
                " fold TEXT NOT NULL, UNIQUE(parent, fold));"
                "CREATE TABLE IF NOT EXISTS reg_values("
                " id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name TEXT NOT NULL,"
                " fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                " UNIQUE(key, fold));")) {
        error = sqlite3_errmsg(FDb);
        return false;
      }
    }
    return true;
  }

  bool Writable() const { return FWritable; }

  bool Exec(const char* sql) { return sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  std::string LastError() const { return FDb ? sqlite3_errmsg(FDb) : "hive not open"; }

  // Key id of `parts` below the hive root `root`, or nothing.
  std::optional<sqlite3_int64> FindKey(sqlite3_int64 root, const std::vector<std::string>& parts) {
    // Walks one name at a time from the root; with no names the result is the root itself, so the
    // hive always "exists".
    sqlite3_int64 current = root;
    for (const std::string& part : parts) {
      auto id = Child(current, part);
      if (!id) return std::nullopt;
      current = *id;
    }
    return current;
  }

  std::optional<sqlite3_int64> Child(sqlite3_int64 parent, const std::string& name) {
    // Statements are prepared anew on each call and finalized when st goes out of scope.
    TStatement st(FDb, "SELECT id FROM reg_keys WHERE parent=?1 AND fold=?2");
    st.Bind(1, parent);
    st.Bind(2, FoldRegistryName(name));
    if (!st.Step()) return std::nullopt;
    return st.Int(0);
  }

  // Creates the missing keys of `parts`; the id of the last one, or nothing on a failure.
  std::optional<sqlite3_int64> CreateKey(sqlite3_int64 root, const std::vector<std::string>& parts) {
    // Existing keys are reused whatever their letter case, so CreateKey on "Software\\A" beside
    // "SOFTWARE\\a" adds nothing; new keys keep the caller's spelling in name.
    sqlite3_int64 current = root;
    for (const std::string& part : parts) {
      auto id = Child(current, part);
      if (!id) {
        TStatement st(FDb, "INSERT INTO reg_keys(parent, name, fold) VALUES(?1, ?2, ?3)");
        st.Bind(1, current);
        st.Bind(2, part);
        st.Bind(3, FoldRegistryName(part));
        if (!st.Done()) return std::nullopt;
        id = sqlite3_last_insert_rowid(FDb);
      }
      current = *id;
    }
    return current;
  }

  bool HasSubKeys(sqlite3_int64 key) {
    TStatement st(FDb, "SELECT 1 FROM reg_keys WHERE parent=?1 LIMIT 1");
    st.Bind(1, key);
    return st.Step();
  }

  bool DeleteTree(sqlite3_int64 key) {
    // The recursive CTE yields the key and all its descendants. Values go first because the second
    // statement deletes the very key rows the CTE walks; reversed, the values of sub-keys would no
    // longer be reached.
    const char* tree = "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL"
                       " SELECT k.id FROM reg_keys k JOIN t ON k.parent=t.id) ";
    TStatement values(FDb, std::string(tree) + "DELETE FROM reg_values WHERE key IN (SELECT id FROM t)");
    values.Bind(1, key);
    if (!values.Done()) return false;
    TStatement keys(FDb, std::string(tree) + "DELETE FROM reg_keys WHERE id IN (SELECT id FROM t)");
    keys.Bind(1, key);
    return keys.Done();
  }

  std::vector<std::string> SubKeys(sqlite3_int64 key) {
    std::vector<std::string> names;
    // Ordering by fold gives the case-insensitive sort promised for ListSubKeys.
    TStatement st(FDb, "SELECT name FROM reg_keys WHERE parent=?1 ORDER BY fold");
    st.Bind(1, key);
    while (st.Step()) names.push_back(st.Text(0));
    return names;
  }

  std::optional<TRegValue> Value(sqlite3_int64 key, const std::string& name) {
    TStatement st(FDb, "SELECT name, type, data FROM reg_values WHERE key=?1 AND fold=?2");
    st.Bind(1, key);
    st.Bind(2, FoldRegistryName(name));
    if (!st.Step()) return std::nullopt;
    return TRegValue{st.Text(0), static_cast<TRegType>(st.Int(1)), st.Blob(2)};
  }

  std::vector<TRegValue> Values(sqlite3_int64 key) {
    std::vector<TRegValue> values;
    // Ordering by id gives the order of first writes: the upsert in SetValue updates a row in
    // place, so a replaced value keeps its id, position and first spelling.
    TStatement st(FDb, "SELECT name, type, data FROM reg_values WHERE key=?1 ORDER BY id");
    st.Bind(1, key);
    while (st.Step()) values.push_back({st.Text(0), static_cast<TRegType>(st.Int(1)), st.Blob(2)});
    return values;
  }

  bool SetValue(sqlite3_int64 key, const std::string& name, const TRegValue& value) {
    TStatement st(FDb, "INSERT INTO reg_values(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                       " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    st.Bind(1, key);
    st.Bind(2, name);
    st.Bind(3, FoldRegistryName(name));
    st.Bind(4, static_cast<sqlite3_int64>(value.Type));
    st.BindBlob(5, value.Data);
    return st.Done();
  }

  // Number of rows deleted, or -1 on failure.
  int RemoveValue(sqlite3_int64 key, const std::string& name) {
    TStatement st(FDb, "DELETE FROM reg_values WHERE key=?1 AND fold=?2");
    st.Bind(1, key);
    st.Bind(2, FoldRegistryName(name));
    if (!st.Done()) return -1;
    // Zero when no value of that name existed; DeleteValue turns that into NotFound.
    return sqlite3_changes(FDb);
  }

private:
  // Owns one prepared statement. When preparing fails FStatement stays null, Step and Done then
  // return false, and the caller reports the connection's last error.
  class TStatement {
  public:
    TStatement(sqlite3* db, const std::string& sql) {
      sqlite3_prepare_v2(db, sql.c_str(), -1, &FStatement, nullptr);
    }
    ~TStatement() { sqlite3_finalize(FStatement); }
    void Bind(int index, sqlite3_int64 number) { sqlite3_bind_int64(FStatement, index, number); }
    void Bind(int index, const std::string& text) {
      // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because callers bind
      // temporaries such as the result of FoldRegistryName.
      sqlite3_bind_text(FStatement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void BindBlob(int index, const std::string& bytes) {
      sqlite3_bind_blob(FStatement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    bool Step() { return FStatement && sqlite3_step(FStatement) == SQLITE_ROW; }
    bool Done() { return FStatement && sqlite3_step(FStatement) == SQLITE_DONE; }
    sqlite3_int64 Int(int column) { return sqlite3_column_int64(FStatement, column); }
    std::string Text(int column) {
      // A NULL column gives a null pointer and so an empty string; the length is read after the
      // text, the order SQLite requires.
      const unsigned char* text = sqlite3_column_text(FStatement, column);
      return text ? std::string(reinterpret_cast<const char*>(text),
                                static_cast<size_t>(sqlite3_column_bytes(FStatement, column)))
                  : std::string();
    }
    std::string Blob(int column) {
      // A zero-length blob also comes back as a null pointer, so empty data reads back as an empty
      // string.
      const void* data = sqlite3_column_blob(FStatement, column);
      return data ? std::string(static_cast<const char*>(data),
                                static_cast<size_t>(sqlite3_column_bytes(FStatement, column)))
                  : std::string();
    }

  private:
    sqlite3_stmt* FStatement = nullptr;
  };

  sqlite3* FDb = nullptr;
  bool FWritable = false;
};

// Hive roots are the negative parents of their top-level keys.
sqlite3_int64 RootOf(THive hive) { return -1 - static_cast<sqlite3_int64>(hive); }

// Where a key of the caller's view really lives: a hive file, its root and the key names.
struct TLocation {
  // Points at FUser or FMachine of the owning store, never owned.
  THiveFile* File = nullptr;
  // Negative id standing for the hive: ClassesRoot is -1, CurrentUser -2, LocalMachine -3, and so
  // on.
  sqlite3_int64 Root = 0;
  std::vector<std::string> Parts;
};

class TSqliteRegistry : public IRegistry {
public:
  // Paths come from the options' explicit hive paths, then from options.Folder, then from the
  // system defaults. A hive that fails to open is marked closed rather than ending construction,
  // so a store always exists and later calls fail or find nothing.
  TSqliteRegistry(const TRegistryStoreOptions& options, std::string* error) {
    // An explicit Administrator option overrides the effective-user check, which decides both
    // machine hive writability and where classes writes go.
    FAdministrator = options.Administrator ? *options.Administrator : ProcessIsAdministrator();
    std::string machinePath = options.MachineHive;
    std::string userPath = options.UserHive;
    if (machinePath.empty()) {
      machinePath = options.Folder.empty() ? MachineHivePath() : options.Folder + "/machine.db";
    }
    if (userPath.empty()) {
      userPath = options.Folder.empty() ? UserHivePath()
                                        : options.Folder + "/user-" + CurrentUserIdText() + ".db";
    }
    std::string problem;
    if (!FUser.Open(userPath, true, true, problem)) {
      FUserOpen = false;
      if (error) *error = "cannot open the user hive " + userPath + ": " + problem;
    }
    std::string machineProblem;
    bool machineWritable = FAdministrator;
    // A non-administrator opens the machine hive read-only, so a file nobody created fails the
    // read check here and is silently treated as empty.
    if (!FMachine.Open(machinePath, machineWritable, false, machineProblem)) {
      FMachineOpen = false;
      // A machine hive nobody has created yet simply holds nothing for a user.
      if (error && FAdministrator) *error = "cannot open the machine hive " + machinePath + ": " + machineProblem;
    }
  }

  bool KeyExists(THive hive, const std::string& key, TRegView view) override {
    std::lock_guard lock(FMutex);
    // True as soon as any readable location has the key; for the classes root, either the user's
    // or the machine's classes key.
    for (const TLocation& at : ReadLocations(hive, key, view)) {
      if (at.File->FindKey(at.Root, at.Parts)) return true;
    }
    return false;
  }

  TRegStatus CreateKey(THive hive, const std::string& key, TRegView view) override {
    std::lock_guard lock(FMutex);
    TLocation at;
    TRegStatus status = WriteLocation(hive, key, view, at);
    if (!status.Ok()) return status;
    // The write path is checked before Write runs, so a non-administrator targeting the machine
    // hive gets AccessDenied without touching SQLite.
    return Write([&] { return at.File->CreateKey(at.Root, at.Parts).has_value(); }, at.File);
  }

  TRegStatus DeleteKey(THive hive, const std::string& key, bool recursive, TRegView view) override {
    std::lock_guard lock(FMutex);
    TLocation at;
    TRegStatus status = WriteLocation(hive, key, view, at);
    if (!status.Ok()) return status;
    // Empty names mean the hive itself, for example key "" or "\\".
    if (at.Parts.empty()) return Status(TRegResult::InvalidArgument, "A hive cannot be deleted.");
    // The key is looked up under the write lock: found before it, its id could meanwhile belong
    // to a key another process created in place of a deleted one.
    TRegStatus result = OkStatus();
    // The lambda returns true for NotFound and HasSubKeys, so the empty transaction commits and
    // `result` carries the answer instead of an SQL error.
    TRegStatus written = Write([&] {
      auto id = at.File->FindKey(at.Root, at.Parts);
      if (!id) {
        result = NotFoundStatus();
        return true;
      }
      if (!recursive && at.File->HasSubKeys(*id)) {
        result = Status(TRegResult::HasSubKeys, "The key has sub-keys.");
        return true;
      }
      return at.File->DeleteTree(*id);
    }, at.File);
    // A failed transaction takes precedence; otherwise result is Ok, NotFound or HasSubKeys.
    return written.Ok() ? result : written;
  }

  std::vector<std::string> ListSubKeys(THive hive, const std::string& key, TRegView view) override {
    std::lock_guard lock(FMutex);
    std::vector<std::string> names;
    for (const TLocation& at : ReadLocations(hive, key, view)) {
      auto id = at.File->FindKey(at.Root, at.Parts);
      if (!id) continue;
      for (const std::string& name : at.File->SubKeys(*id)) {
        // User names come first, so when both hives hold "Foo" and "FOO" the user's spelling is
        // kept and the machine's is dropped.
        bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameRegistryName(n, name); });
        if (!known) names.push_back(name);
      }
    }
    // Sorted again after merging, because two sorted lists joined one after the other are not
    // sorted as a whole.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return FoldRegistryName(a) < FoldRegistryName(b); });
    return names;
  }

  TRegStatus ReadValue(THive hive, const std::string& key, const std::string& name, TRegValue& value,
                       TRegView view) override {
    std::lock_guard lock(FMutex);
    for (const TLocation& at : ReadLocations(hive, key, view)) {
      auto id = at.File->FindKey(at.Root, at.Parts);
      // A location whose key is missing, or holds no such value, falls through to the next one: a
      // user classes key without the value still lets the machine's value be read.
      if (!id) continue;
      if (auto found = at.File->Value(*id, name)) {
        value = *found;
        return OkStatus();
      }
    }
    return NotFoundStatus();
  }

  TRegStatus WriteValue(THive hive, const std::string& key, const std::string& name, const TRegValue& value,
                        TRegView view) override {
    std::lock_guard lock(FMutex);
    TLocation at;
    TRegStatus status = WriteLocation(hive, key, view, at);
    if (!status.Ok()) return status;
    return Write([&] {
      auto id = at.File->CreateKey(at.Root, at.Parts);
      // Missing keys are created inside the same transaction as the value, so a failed SetValue
      // rolls them back too.
      return id && at.File->SetValue(*id, name, value);
    }, at.File);
  }

  TRegStatus DeleteValue(THive hive, const std::string& key, const std::string& name, TRegView view) override {
    std::lock_guard lock(FMutex);
    TLocation at;
    TRegStatus status = WriteLocation(hive, key, view, at);
    if (!status.Ok()) return status;
    int removed = 0;
    TRegStatus written = Write([&] {
      auto id = at.File->FindKey(at.Root, at.Parts);
      // A missing key is not an error for the transaction; removed stays 0 and becomes NotFound
      // after an empty commit.
      if (!id) return true;
      removed = at.File->RemoveValue(*id, name);
      return removed >= 0;
    }, at.File);
    if (written.Ok() && removed == 0) return NotFoundStatus();
    return written;
  }

  std::vector<TRegValue> ListValues(THive hive, const std::string& key, TRegView view) override {
    std::lock_guard lock(FMutex);
    for (const TLocation& at : ReadLocations(hive, key, view)) {
      // Values come from the first location whose key exists, even when it has none; the two
      // classes keys are not merged as sub-keys are.
      if (auto id = at.File->FindKey(at.Root, at.Parts)) return at.File->Values(*id);
    }
    return {};
  }

  TRegStatus BeginTransaction() override {
    std::lock_guard lock(FMutex);
    if (FInTransaction) return Status(TRegResult::InvalidArgument, "A transaction is already open.");
    // The user hive always takes part, so without it no transaction can start.
    if (!FUserOpen) return Status(TRegResult::Failed, "The registry store is not open.");
    // Taking the write locks at once keeps two processes from deadlocking on a lock upgrade.
    if (!FUser.Exec("BEGIN IMMEDIATE")) return Status(TRegResult::Failed, FUser.LastError());
    // The machine hive joins only when it is writable, that is for an administrator; if it cannot,
    // the user hive's BEGIN is rolled back so neither stays locked.
    if (FMachineOpen && FMachine.Writable() && !FMachine.Exec("BEGIN IMMEDIATE")) {
      std::string message = FMachine.LastError();
      FUser.Exec("ROLLBACK");
      return Status(TRegResult::Failed, message);
    }
    FInTransaction = true;
    return OkStatus();
  }

  TRegStatus CommitTransaction() override {
    std::lock_guard lock(FMutex);
    if (!FInTransaction) return Status(TRegResult::InvalidArgument, "No transaction is open.");
    // Cleared first so that, whatever the outcome below, the store is never left believing a
    // transaction is open.
    FInTransaction = false;
    // Machine hive first: a failure there rolls back both. A failure in the user commit below
    // leaves the machine part committed.
    if (FMachineOpen && FMachine.Writable() && !FMachine.Exec("COMMIT")) {
      std::string message = FMachine.LastError();
      FMachine.Exec("ROLLBACK");
      FUser.Exec("ROLLBACK");
      return Status(TRegResult::Failed, message);
    }
    if (!FUser.Exec("COMMIT")) {
      std::string message = FUser.LastError();
      FUser.Exec("ROLLBACK");
      return Status(TRegResult::Failed, message);
    }
    return OkStatus();
  }

  void RollbackTransaction() override {
    std::lock_guard lock(FMutex);
    // Without an open transaction this does nothing.
    if (!FInTransaction) return;
    FInTransaction = false;
    if (FMachineOpen && FMachine.Writable()) FMachine.Exec("ROLLBACK");
    FUser.Exec("ROLLBACK");
  }

private:
  // Redirects a key of the 32-bit view below its "WOW6432Node" key. `prefix` is the number of
  // leading names that form the redirected root (SOFTWARE, or Software\Classes).
  static void Redirect(std::vector<std::string>& parts, size_t prefix) {
    // Example: {"SOFTWARE", "X"} with prefix 1 becomes {"SOFTWARE", "WOW6432Node", "X"}. The root
    // key alone is not moved, and a path already naming WOW6432Node there is not redirected twice.
    if (parts.size() <= prefix) return;
    if (SameRegistryName(parts[prefix], kWowNode)) return;
    parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(prefix), kWowNode);
  }

  static bool StartsWith(const std::vector<std::string>& parts, std::initializer_list<const char*> names) {
    if (parts.size() < names.size()) return false;
    size_t i = 0;
    for (const char* name : names) {
      if (!SameRegistryName(parts[i++], name)) return false;
    }
    return true;
  }

  static void ApplyView(THive hive, std::vector<std::string>& parts, TRegView view) {
    // Native and View64 see keys as named.
    if (view != TRegView::View32) return;
    // The two-name prefix is tested first; otherwise "SOFTWARE\\Classes\\X" would match the
    // SOFTWARE rule and become "SOFTWARE\\WOW6432Node\\Classes\\X" instead of
    // "SOFTWARE\\Classes\\WOW6432Node\\X".
    if (hive == THive::LocalMachine && StartsWith(parts, {"SOFTWARE", "Classes"})) {
      Redirect(parts, 2);
    } else if (hive == THive::LocalMachine && StartsWith(parts, {"SOFTWARE"})) {
      Redirect(parts, 1);
    } else if (hive == THive::CurrentUser && StartsWith(parts, {"Software", "Classes"})) {
      Redirect(parts, 2);
    }
  }

  TLocation Locate(THive hive, const std::string& key, TRegView view) {
    TLocation at;
    at.Parts = SplitKeyPath(key);
    ApplyView(hive, at.Parts, view);
    // Only CurrentUser uses the user file; LocalMachine, Users and CurrentConfig share the machine
    // file, kept apart by their root ids.
    at.File = hive == THive::CurrentUser ? &FUser : &FMachine;
    at.Root = RootOf(hive);
    return at;
  }

  // The classes root seen through the user's or the machine's classes key.
  TLocation LocateClasses(THive through, const std::string& key, TRegView view) {
    // The prefix is joined before splitting, so 32-bit redirection applies: HKCR "X" on View32
    // through the user becomes Software\\Classes\\WOW6432Node\\X.
    std::string prefix = through == THive::CurrentUser ? "Software\\Classes\\" : "SOFTWARE\\Classes\\";
    return Locate(through, prefix + key, view);
  }

  bool Readable(const TLocation& at) const {
    return at.File == &FUser ? FUserOpen : FMachineOpen;
  }

  std::vector<TLocation> ReadLocations(THive hive, const std::string& key, TRegView view) {
    std::vector<TLocation> candidates;
    // The user location is first, which gives user classes precedence in every read.
    if (hive == THive::ClassesRoot) {
      candidates.push_back(LocateClasses(THive::CurrentUser, key, view));
      candidates.push_back(LocateClasses(THive::LocalMachine, key, view));
    } else {
      candidates.push_back(Locate(hive, key, view));
    }
    std::vector<TLocation> open;
    for (TLocation& at : candidates) {
      // Hives that failed to open are dropped, so reads of them find nothing instead of failing.
      if (Readable(at)) open.push_back(std::move(at));
    }
    return open;
  }

  TRegStatus WriteLocation(THive hive, const std::string& key, TRegView view, TLocation& at) {
    if (hive == THive::ClassesRoot) {
      // Classes writes go to the machine for administrators and to the user otherwise.
      at = LocateClasses(FAdministrator ? THive::LocalMachine : THive::CurrentUser, key, view);
    } else {
      at = Locate(hive, key, view);
    }
    // Checked before the open state, so a non-administrator always gets AccessDenied for the
    // machine hive, even when it is missing.
    if (at.File == &FMachine && !FAdministrator) return AccessDeniedStatus();
    // Writable is false for a machine hive opened read-only, which only a non-administrator gets,
    // and those were refused above.
    if (!Readable(at) || !at.File->Writable()) {
      return Status(TRegResult::Failed, "The registry store is not open.");
    }
    return OkStatus();
  }

  // Runs `change` in its own transaction unless one is open already.
  template <typename TChange>
  TRegStatus Write(TChange change, THiveFile* file) {
    if (FInTransaction) {
      // Inside BeginTransaction the change joins the open transaction; a failure is reported but
      // undoing it is left to the caller's rollback.
      return change() ? OkStatus() : Status(TRegResult::Failed, file->LastError());
    }
    // IMMEDIATE takes the write lock before the change reads, so its lookups cannot be invalidated
    // by another process before it writes.
    if (!file->Exec("BEGIN IMMEDIATE")) return Status(TRegResult::Failed, file->LastError());
    if (!change()) {
      // The message is read before ROLLBACK, which would otherwise replace it.
      std::string message = file->LastError();
      file->Exec("ROLLBACK");
      return Status(TRegResult::Failed, message);
    }
    if (!file->Exec("COMMIT")) {
      std::string message = file->LastError();
      file->Exec("ROLLBACK");
      return Status(TRegResult::Failed, message);
    }
    return OkStatus();
  }

  // Held for the whole of every public call; the private helpers take no lock of their own.
  std::recursive_mutex FMutex;
  THiveFile FUser;
  THiveFile FMachine;
  // Start as open; the constructor clears them when opening fails.
  bool FUserOpen = true;
  bool FMachineOpen = true;
  bool FAdministrator = false;
  bool FInTransaction = false;
};

}  // namespace

// Construction errors are reported through `error` only; a store is returned anyway, with the
// failing hives marked closed.
std::unique_ptr<IRegistry> OpenRegistryStore(const TRegistryStoreOptions& options, std::string* error) {
  return std::make_unique<TSqliteRegistry>(options, error);
}

}  // namespace setup
