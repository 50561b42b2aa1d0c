/*
 * Loads a package database into a TPackage, opening the file read-only through SQLite. ReadPackage
 * first asks the environment whether the file exists, then requires a Property table, and only
 * then resets the output and fills it. The Summary, Component, Action and File tables are optional
 * and are read in that order. Each read runs only while every earlier one succeeded, and any
 * failure closes the handle and reports the SQLite message. A failure after the reset therefore
 * leaves `package` partly filled.
 */
#include "setup/installer/package_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

#include "setup/platform/environment.h"

namespace setup::installer {

namespace {

// A NULL column comes back as an empty string. The length comes from sqlite3_column_bytes, called
// after sqlite3_column_text as SQLite requires, so embedded NUL bytes are kept.
std::string Column(sqlite3_stmt* statement, int index) {
  const unsigned char* text = sqlite3_column_text(statement, index);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
              : std::string();
}

// Returns false both when the table is absent and when the statement cannot be prepared. When the
// file is not a database, the prepare fails, and the caller tells the cases apart with
// sqlite3_errcode.
bool TableExists(sqlite3* database, const std::string& table) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1,
                         &statement, nullptr) != SQLITE_OK)
    return false;
  // SQLITE_TRANSIENT makes SQLite copy the name, so the statement does not depend on the lifetime
  // of `table`.
  sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  return found;
}

// Runs `sql` and hands every row to `row`; false on a database error.
bool Select(sqlite3* database, const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return false;
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
  sqlite3_finalize(statement);
  // Stepping stops at the first result that is not a row. Only SQLITE_DONE means every row was
  // delivered; a busy or corrupt result counts as failure even after some rows reached `row`.
  return result == SQLITE_DONE;
}

}  // namespace

// A linear scan that returns the first match. A missing key and an empty value both give an empty
// string.
std::string TPackage::Property(const std::string& name) const {
  for (const auto& [key, value] : Properties) {
    if (key == name) return value;
  }
  return {};
}

// Gives an empty string when the id has no row, as when the package had no _SummaryInformation
// table.
std::string TPackage::SummaryValue(int propertyId) const {
  auto it = Summary.find(propertyId);
  return it == Summary.end() ? std::string() : it->second;
}

TStatus ReadPackage(IEnvironment& environment, const std::string& path, TPackage& package) {
  if (!IsFile(environment, path))
    return TStatus::Error(TStatusCode::NotFound, "Cannot open " + path + ": no such package");
  sqlite3* database = nullptr;
  // SQLite can hand back a handle even when opening fails, so it is closed here too.
  if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(database);
    return TStatus::Error(TStatusCode::NotFound, "Cannot open " + path);
  }
  // Every error path after a successful open goes through this lambda, so the handle is closed
  // exactly once on each path.
  auto invalid = [&](const std::string& why) {
    sqlite3_close(database);
    return TStatus::Error(TStatusCode::InvalidArgument,
                          "Not an installation package: " + path + " (" + why + ")");
  };
  if (!TableExists(database, "Property"))
    return invalid(sqlite3_errcode(database) == SQLITE_NOTADB ? "not a database" : "no Property table");
  package = TPackage();
  package.Path = path;
  // The ORDER BY gives the key order that TPackage::Properties promises.
  bool ok = Select(database, "SELECT `Property`, `Value` FROM `Property` ORDER BY `Property`",
                   [&](sqlite3_stmt* s) { package.Properties.emplace_back(Column(s, 0), Column(s, 1)); });
  if (ok && TableExists(database, "_SummaryInformation"))
    ok = Select(database, "SELECT `PropertyId`, `Value` FROM `_SummaryInformation`",
                [&](sqlite3_stmt* s) { package.Summary[sqlite3_column_int(s, 0)] = Column(s, 1); });
  if (ok && TableExists(database, "Component"))
    ok = Select(
        database,
        "SELECT `Component`, `ComponentId`, `Directory_`, `Attributes`, `Condition`, `KeyPath` FROM "
        "`Component` ORDER BY `Component`",
        [&](sqlite3_stmt* s) {
          package.Components.push_back(TComponentRow{Column(s, 0), Column(s, 1), Column(s, 2),
                                                     sqlite3_column_int64(s, 3), Column(s, 4), Column(s, 5)});
        });
  // The column list is built from kActionParameterCount in the same way as the Action table's
  // creation. With 20 parameters, index 5 is P1 and index 24 is P20.
  if (ok && TableExists(database, "Action")) {
    std::string sql = "SELECT `Header`, `Sequence`, `Command`, `Component_`, `MediaFolder`";
    for (int k = 1; k <= kActionParameterCount; ++k) sql += ", `P" + std::to_string(k) + "`";
    sql += " FROM `Action` ORDER BY `Sequence`, `Header`";
    ok = Select(database, sql, [&](sqlite3_stmt* s) {
      // Parameters always ends up with kActionParameterCount entries, and NULL columns are read as
      // empty strings.
      TActionRow row{Column(s, 0), sqlite3_column_int64(s, 1), Column(s, 2), Column(s, 3), Column(s, 4), {}};
      for (int k = 0; k < kActionParameterCount; ++k) row.Parameters.push_back(Column(s, 5 + k));
      package.Actions.push_back(std::move(row));
    });
  }
  if (ok && TableExists(database, "File"))
    ok = Select(
        database,
        "SELECT `File`, `Action_`, `Component_`, `Source`, `Target`, `Size`, `Sha256`, `Version` FROM `File` "
        "ORDER BY `Action_`, `Target`, `File`",
        [&](sqlite3_stmt* s) {
          package.Files.push_back(
              TFileRow{Column(s, 0), Column(s, 1), Column(s, 2), Column(s, 3), Column(s, 4),
                       static_cast<std::uint64_t>(sqlite3_column_int64(s, 5)), Column(s, 6), Column(s, 7)});
        });
  // Reached with ok false only when one of the Selects failed. The message comes from the
  // still-open handle, before invalid closes it.
  if (!ok) return invalid(sqlite3_errmsg(database));
  sqlite3_close(database);
  return {};
}

}  // namespace setup::installer
