/*
 * Defines the package tables and a writer that fills them through one SQLite connection. Open
 * creates any missing tables, then begins a transaction. Every Set or Add call binds its row
 * through Run and replaces any row with the same key. Commit commits and immediately begins a new
 * transaction, so a transaction is open for the writer's whole life. The destructor rolls back
 * whatever was added since the last Commit and closes the connection. Create differs from Open
 * only in removing the old file first.
 */
#include "setup/installer/package_schema.h"

#include <sqlite3.h>

#include "setup/platform/environment.h"

namespace setup::installer {

namespace {

// The column names and their order must match the reader's Action query and AddAction's insert.
// The P columns are generated from kActionParameterCount in all three places.
std::string ActionTableSql() {
  std::string sql =
      "CREATE TABLE IF NOT EXISTS `Action` (`Header` TEXT PRIMARY KEY, `Sequence` INTEGER, `Command` TEXT, "
      "`Component_` TEXT, `MediaFolder` TEXT";
  for (int k = 1; k <= kActionParameterCount; ++k) sql += ", `P" + std::to_string(k) + "` TEXT";
  return sql + ")";
}

// SQLite leaves the handle null only when it could not allocate one, which is why that case
// reports running out of memory.
TStatus DatabaseError(sqlite3* database, const std::string& path, const std::string& what) {
  return TStatus::Error(TStatusCode::Failed, "Cannot " + what + " " + path + ": " +
                                                 (database ? sqlite3_errmsg(database) : "out of memory"));
}

}  // namespace

// Every statement uses IF NOT EXISTS, so on an existing package the tables and rows are kept.
// Execution stops at the first failing statement, and tables created before it remain.
bool CreatePackageTables(sqlite3* database, std::string& error) {
  const std::string statements[] = {
      "CREATE TABLE IF NOT EXISTS `Property` (`Property` TEXT PRIMARY KEY, `Value` TEXT)",
      "CREATE TABLE IF NOT EXISTS `_SummaryInformation` (`PropertyId` INTEGER PRIMARY KEY, `Value`)",
      "CREATE TABLE IF NOT EXISTS `Component` (`Component` TEXT PRIMARY KEY, `ComponentId` TEXT, "
      "`Directory_` TEXT, `Attributes` INTEGER, `Condition` TEXT, `KeyPath` TEXT)",
      "CREATE TABLE IF NOT EXISTS `Shortcut` (`Shortcut` TEXT PRIMARY KEY, `Directory_` TEXT, `Name` TEXT, "
      "`Description` TEXT, `Component_` TEXT, `Target` TEXT, `Arguments` TEXT, `WkDir` TEXT, `Icon` TEXT)",
      "CREATE TABLE IF NOT EXISTS `ProgId` (`ProgId` TEXT PRIMARY KEY, `Description` TEXT, `Extension` TEXT, "
      "`Command` TEXT, `Icon` TEXT)",
      "CREATE TABLE IF NOT EXISTS `MsiAssembly` (`Component_` TEXT PRIMARY KEY)",
      "CREATE TABLE IF NOT EXISTS `MsiAssemblyName` (`Component_` TEXT, `Name` TEXT, `Value` TEXT, "
      "PRIMARY KEY (`Component_`, `Name`))",
      ActionTableSql(),
      "CREATE TABLE IF NOT EXISTS `File` (`File` TEXT PRIMARY KEY, `Action_` TEXT, `Component_` TEXT, "
      "`Source` TEXT, `Target` TEXT, `Size` INTEGER, `Sha256` TEXT, `Version` TEXT)",
  };
  for (const std::string& sql : statements) {
    char* message = nullptr;
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      // sqlite3_exec may leave `message` null; sqlite3_free accepts null, so the free is
      // unconditional.
      error = message ? message : "unknown error";
      sqlite3_free(message);
      return false;
    }
  }
  return true;
}

// Takes ownership of the open handle; only the destructor closes it.
TPackageWriter::TPackageWriter(sqlite3* database, std::string path)
    : FDatabase(database), FPath(std::move(path)) {}

// Discards every row added since the last successful Commit, or since Open. The ROLLBACK result is
// ignored, as there is nothing to report from a destructor.
TPackageWriter::~TPackageWriter() {
  sqlite3_exec(FDatabase, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(FDatabase);
}

// A NotFound result from the removal is accepted, so creating a package at a path with no file
// succeeds.
TStatus TPackageWriter::Create(IEnvironment& environment, const std::string& path,
                               std::unique_ptr<TPackageWriter>& writer) {
  if (const TStatus removed = environment.RemoveFile(path);
      !removed.Ok() && removed.Code() != TStatusCode::NotFound)
    return TStatus::Error(TStatusCode::Failed, "Cannot replace " + path + ": " + removed.Message());
  return Open(path, writer);
}

// SQLITE_OPEN_CREATE makes Open also work on a path with no file. The tables are created in
// autocommit mode, before BEGIN, so they persist even if the writer later commits nothing.
TStatus TPackageWriter::Open(const std::string& path, std::unique_ptr<TPackageWriter>& writer) {
  sqlite3* database = nullptr;
  if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    TStatus status = DatabaseError(database, path, "open");
    sqlite3_close(database);
    return status;
  }
  std::string error;
  // When the tables were created but BEGIN failed, `error` is still empty, so the message comes
  // from sqlite3_errmsg instead.
  if (!CreatePackageTables(database, error) ||
      sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    TStatus status =
        TStatus::Error(TStatusCode::Failed,
                       "Cannot write " + path + ": " + (error.empty() ? sqlite3_errmsg(database) : error));
    sqlite3_close(database);
    return status;
  }
  // `writer` is only replaced on success; on every failure path it keeps whatever it held.
  writer.reset(new TPackageWriter(database, path));
  return {};
}

// Binds `numbers` at their own 1-based parameter indexes and fills every other index with `texts`
// in order. For AddComponent, with texts {Component, ComponentId, Directory, Condition, KeyPath}
// and numbers {4: Attributes}, indexes 1 to 3 get the first three texts, 4 gets Attributes, and 5
// and 6 get Condition and KeyPath. The loop after the texts binds numbers placed after the last
// text. Placeholders left unbound read as NULL.
TStatus TPackageWriter::Run(const std::string& sql, const std::vector<std::string>& texts,
                            const std::map<int, std::int64_t>& numbers) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(FDatabase, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return DatabaseError(FDatabase, FPath, "write");
  int index = 1;
  for (const std::string& text : texts) {
    while (numbers.count(index)) {
      sqlite3_bind_int64(statement, index, numbers.at(index));
      ++index;
    }
    sqlite3_bind_text(statement, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  while (numbers.count(index)) {
    sqlite3_bind_int64(statement, index, numbers.at(index));
    ++index;
  }
  // Every statement passed here is a single insert, so one step must end with SQLITE_DONE. The
  // statement is finalized before the result is checked, so it is released on both outcomes.
  const int result = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (result != SQLITE_DONE) return DatabaseError(FDatabase, FPath, "write");
  return {};
}

TStatus TPackageWriter::SetProperty(const std::string& name, const std::string& value) {
  return Run("INSERT OR REPLACE INTO `Property` (`Property`, `Value`) VALUES (?, ?)", {name, value});
}

// The id goes in as parameter 1 through `numbers`, so the single text lands in parameter 2.
TStatus TPackageWriter::SetSummary(int propertyId, const std::string& value) {
  return Run("INSERT OR REPLACE INTO `_SummaryInformation` (`PropertyId`, `Value`) VALUES (?, ?)", {value},
             {{1, propertyId}});
}

TStatus TPackageWriter::AddComponent(const TComponentRow& row) {
  return Run(
      "INSERT OR REPLACE INTO `Component` (`Component`, `ComponentId`, `Directory_`, `Attributes`, "
      "`Condition`, `KeyPath`) VALUES (?, ?, ?, ?, ?, ?)",
      {row.Component, row.ComponentId, row.Directory, row.Condition, row.KeyPath}, {{4, row.Attributes}});
}

// The placeholder count grows with the column list: 5 fixed plus kActionParameterCount. Sequence
// is bound at index 2, between Header and Command.
TStatus TPackageWriter::AddAction(const TActionRow& row) {
  std::string sql =
      "INSERT OR REPLACE INTO `Action` (`Header`, `Sequence`, `Command`, `Component_`, `MediaFolder`";
  std::string marks = "?, ?, ?, ?, ?";
  for (int k = 1; k <= kActionParameterCount; ++k) {
    sql += ", `P" + std::to_string(k) + "`";
    marks += ", ?";
  }
  sql += ") VALUES (" + marks + ")";
  std::vector<std::string> texts{row.Header, row.Command, row.Component, row.MediaFolder};
  // Parameters shorter than kActionParameterCount are padded with empty strings, and entries
  // beyond it are not written.
  for (int k = 0; k < kActionParameterCount; ++k)
    texts.push_back(static_cast<std::size_t>(k) < row.Parameters.size() ? row.Parameters[k] : std::string());
  return Run(sql, texts, {{2, row.Sequence}});
}

TStatus TPackageWriter::AddFile(const TFileRow& row) {
  return Run(
      "INSERT OR REPLACE INTO `File` (`File`, `Action_`, `Component_`, `Source`, `Target`, `Size`, "
      "`Sha256`, `Version`) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {row.File, row.Action, row.Component, row.Source, row.Target, row.Sha256, row.Version},
      {{6, static_cast<std::int64_t>(row.Size)}});
}

TStatus TPackageWriter::AddShortcut(const TShortcutRow& row) {
  return Run(
      "INSERT OR REPLACE INTO `Shortcut` (`Shortcut`, `Directory_`, `Name`, `Description`, `Component_`, "
      "`Target`, `Arguments`, `WkDir`, `Icon`) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {row.Shortcut, row.Directory, row.Name, row.Description, row.Component, row.Target, row.Arguments,
       row.WkDir, row.Icon});
}

TStatus TPackageWriter::AddProgId(const TProgIdRow& row) {
  return Run(
      "INSERT OR REPLACE INTO `ProgId` (`ProgId`, `Description`, `Extension`, `Command`, `Icon`) "
      "VALUES (?, ?, ?, ?, ?)",
      {row.ProgId, row.Description, row.Extension, row.Command, row.Icon});
}

// Starting a new transaction right after COMMIT keeps the invariant that one is always open, which
// the next inserts and the destructor's ROLLBACK depend on. If COMMIT succeeds but BEGIN fails,
// the committed rows stay durable even though an error is returned.
TStatus TPackageWriter::Commit() {
  if (sqlite3_exec(FDatabase, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(FDatabase, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
    return DatabaseError(FDatabase, FPath, "write");
  return {};
}

}  // namespace setup::installer
