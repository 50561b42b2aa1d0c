/*
 * Edits an installation database held as an SQLite file. TDatabase opens it read-write, runs all
 * its work in one immediate transaction that is committed on destruction, and binds every value as
 * a parameter. TPackagePreparation collects a queue of properties through AddPackageProperty;
 * PreparePackage writes that queue and then discards it, and for a new instance it first gives
 * each component a fresh identity. The static localizers and SetPackagePlatform each open their
 * own transactions. A TDatabase holds the write lock until it is destroyed, so every method lets
 * one go out of scope before it opens the next.
 */
#include "setup/runtime/package_database.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>

#include "setup/installer/package_schema.h"
#include "setup/installer/packed_guid.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

namespace {

// The database open in one transaction; nothing when it cannot be opened.
class TDatabase {
public:
  // The open has no create flag, so a missing file fails here and is never created. The handle
  // SQLite may still hand back on failure is closed and cleared, and Open reports that.
  explicit TDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &FDatabase, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(FDatabase);
      FDatabase = nullptr;
      return;
    }
    // Waits up to ten seconds for another connection's lock. BEGIN IMMEDIATE then takes the write
    // lock before any statement, so all changes made through this object land together at COMMIT.
    sqlite3_busy_timeout(FDatabase, 10000);
    Exec("BEGIN IMMEDIATE");
  }
  ~TDatabase() {
    if (FDatabase == nullptr) return;
    Exec("COMMIT");
    sqlite3_close(FDatabase);
  }
  bool Open() const { return FDatabase != nullptr; }

  // Runs one statement with its values bound in order (text, or 64-bit integers); the rows it
  // gives go to `row`. Failures are ignored.
  void Run(const std::string& sql, const std::vector<std::string>& texts,
           const std::function<void(sqlite3_stmt*)>& row = nullptr,
           const std::vector<std::int64_t>& numbers = {}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(FDatabase, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return;
    // Parameters are numbered from 1, numbers first and texts after them, whatever the order of
    // the arguments. SetSummary therefore binds the property id as 1 and the value as 2, which
    // matches its SQL.
    int index = 1;
    for (std::int64_t number : numbers) sqlite3_bind_int64(statement, index++, number);
    for (const std::string& text : texts)
      sqlite3_bind_text(statement, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      if (row) row(statement);
    }
    sqlite3_finalize(statement);
  }

  std::string Summary(int propertyId) {
    std::string value;
    // No row leaves the value empty; several rows leave the last one.
    Run("SELECT `Value` FROM `_SummaryInformation` WHERE `PropertyId` = ?", {},
        [&](sqlite3_stmt* s) {
          const unsigned char* text = sqlite3_column_text(s, 0);
          value = text ? reinterpret_cast<const char*>(text) : "";
        },
        {propertyId});
    return value;
  }
  void SetSummary(int propertyId, const std::string& value) {
    Run("INSERT OR REPLACE INTO `_SummaryInformation` (`PropertyId`, `Value`) VALUES (?, ?)", {value},
        nullptr, {propertyId});
  }
  void SetSummaryNumber(int propertyId, std::int64_t value) {
    Run("INSERT OR REPLACE INTO `_SummaryInformation` (`PropertyId`, `Value`) VALUES (?, ?)", {}, nullptr,
        {propertyId, value});
  }

private:
  void Exec(const char* sql) { sqlite3_exec(FDatabase, sql, nullptr, nullptr, nullptr); }
  sqlite3* FDatabase = nullptr;
};

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. Replacing "'" with "$QUOTE$" turns "it's" into "it$QUOTE$s" in one pass.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

void SetProperty(TDatabase& database, const std::string& name, const std::string& value) {
  // When the insert fails (its error is ignored), the update still sets the value of an existing
  // row. After a successful insert, the update rewrites the same value.
  database.Run("INSERT INTO `Property` (`Property`, `Value`) VALUES (?, ?)", {name, value});
  database.Run("UPDATE `Property` SET `Value` = ? WHERE `Property` = ?", {value, name});
}

}  // namespace

void TPackagePreparation::AddPackageProperty(const std::string& name, const std::string& value) {
  FHasQueue = true;
  FQueue.emplace_back(name, TextToNewlineTokens(value));
}

void TPackagePreparation::LocalizeShortcuts(const std::string& path,
                                            const std::vector<TTextTriple>& shortcuts) {
  TDatabase database(path);
  if (!database.Open()) return;
  for (const auto& [folderKey, name, description] : shortcuts) {
    // Rows are chosen by their Directory_ column, so every shortcut under that folder key gets the
    // same name and description. A key that matches no row changes nothing.
    database.Run("UPDATE `Shortcut` SET `Name` = ? WHERE `Directory_` = ?", {name, folderKey});
    database.Run("UPDATE `Shortcut` SET `Description` = ? WHERE `Directory_` = ?", {description, folderKey});
  }
}

void TPackagePreparation::LocalizeProgIds(const std::string& path, const std::vector<TTextTriple>& progIds) {
  TDatabase database(path);
  if (!database.Open()) return;
  for (const auto& [identifier, newIdentifier, description] : progIds) {
    database.Run("UPDATE `ProgId` SET `Description` = ? WHERE `ProgId` = ?", {description, identifier});
    // The description is set while the row still has its old identifier; renaming first would
    // leave that update matching no row.
    database.Run("UPDATE `ProgId` SET `ProgId` = ? WHERE `ProgId` = ?", {newIdentifier, identifier});
  }
}

void TPackagePreparation::PreparePackage(const std::string& path, const std::string& productCode,
                                         const std::string& revisionCode) {
  if (FNewInstance && !FRenewed) {
    // Set before opening, so a database that cannot be opened is not renewed on a later call
    // either.
    FRenewed = true;
    TDatabase database(path);
    if (database.Open()) {
      std::vector<std::string> components;
      // The names are gathered before any update, so no row changes while the SELECT is still
      // stepping. Each component then gets its own new identity.
      database.Run("SELECT `Component` FROM `Component`", {}, [&](sqlite3_stmt* s) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        components.push_back(text ? reinterpret_cast<const char*>(text) : "");
      });
      for (const std::string& component : components)
        database.Run("UPDATE `Component` SET `ComponentId` = ? WHERE `Component` = ?",
                     {installer::NewGuid(), component});
    }
  }
  // Without queued properties nothing more is written, not even a new instance's codes.
  if (!FHasQueue) return;
  {
    TDatabase database(path);
    if (database.Open()) {
      for (std::size_t i = 0; i < FQueue.size(); ++i) {
        // Runs just before the last queued property, so that property is written after the codes.
        // With a queue of X then ProductCode, i is 1 on the second entry, and the queued
        // ProductCode replaces the one set here.
        if (FNewInstance && i + 1 == FQueue.size()) {
          database.SetSummary(installer::kSummaryPackageCode, revisionCode);
          // An update only: a package without a ProductCode row does not get one.
          database.Run("UPDATE `Property` SET `Value` = ? WHERE `Property` = ?",
                       {productCode, "ProductCode"});
        }
        const std::string value = ReplaceAll(NewlineTokensToText(FQueue[i].second), "'", "$QUOTE$");
        SetProperty(database, FQueue[i].first, value);
      }
    }
  }
  // The queue is discarded even when the database could not be opened.
  FQueue.clear();
  FHasQueue = false;
}

void TPackagePreparation::SetPackagePlatform(const std::string& path, const std::string& setting) {
  bool matched = true;
  {
    TDatabase database(path);
    if (!database.Open()) return;
    const std::string templateText = database.Summary(installer::kSummaryTemplate);
    // The template has the form "platform;languages": "Intel;1033,1031" splits into "Intel" and
    // "1033,1031". Without a semicolon the whole text is the platform and the languages are empty,
    // so "Intel" is written back as "Intel;".
    const std::size_t semicolon = templateText.find(';');
    std::string platform = templateText.substr(0, semicolon);
    const std::string languages = semicolon == std::string::npos ? "" : templateText.substr(semicolon + 1);
    matched = (setting == "Win32" && platform == "Intel") || (setting == "ia64" && platform == "Intel64") ||
              (setting == "x64" && platform == "x64");
    // A setting other than the three names leaves the platform as it is but still counts as
    // unmatched.
    if (!matched) {
      if (setting == "Win32") platform = "Intel";
      if (setting == "ia64") platform = "Intel64";
      if (setting == "x64") platform = "x64";
    }
    database.SetSummary(installer::kSummaryTemplate, platform + ";" + languages);
  }
  // A separate transaction, opened only after the first block has committed and released the write
  // lock.
  if (!matched) {
    TDatabase database(path);
    if (database.Open()) {
      // For Win32, (A | 256) - (A & 256) toggles bit 256: 260 becomes 4 and 0 becomes 256. Any
      // other unmatched setting only sets the bit, so 0 becomes 256 and 260 stays.
      database.Run(setting == "Win32"
                       ? "UPDATE `Component` SET `Attributes` = (`Attributes` | 256) - (`Attributes` & 256)"
                       : "UPDATE `Component` SET `Attributes` = `Attributes` | 256",
                   {});
    }
  }
  // The word count is set to 8 on every call whose first open succeeded, matched or not.
  TDatabase database(path);
  if (database.Open()) database.SetSummaryNumber(installer::kSummaryWordCount, 8);
}

}  // namespace setup
