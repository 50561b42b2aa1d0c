// The package database: an SQLite file ("<base>.msi", or "<base>.msp" for a patch) whose tables
// describe a product.
//
//   Property            Property TEXT PRIMARY KEY, Value TEXT
//   _SummaryInformation PropertyId INTEGER PRIMARY KEY, Value      (7 template, 9 package code,
//                                                                    15 word count)
//   Component           Component TEXT PRIMARY KEY, ComponentId, Directory_, Attributes INTEGER,
//                       Condition, KeyPath
//   Shortcut            Shortcut PRIMARY KEY, Directory_, Name, Description, Component_, Target,
//                       Arguments, WkDir, Icon
//   ProgId              ProgId PRIMARY KEY, Description, Extension, Command, Icon
//   MsiAssembly         Component_;  MsiAssemblyName  Component_, Name, Value
//   Action              Header TEXT PRIMARY KEY, Sequence INTEGER, Command, Component_,
//                       MediaFolder, P1 ... P20          (one row per deferred command)
//   File                File TEXT PRIMARY KEY, Action_, Component_, Source, Target,
//                       Size INTEGER, Sha256, Version     (the files of Install Files actions)
//
// An action runs when the property "A<Header>" is "TRUE"; the values its command passed are the
// properties "P<Header>_<k>". A file's Source is relative to the data folder, its Target relative
// to the target folder of its action.
//
// TPackageWriter writes such a database; the authoring command and test fixtures use it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "setup/platform/status.h"

struct sqlite3;

namespace setup {
class IEnvironment;
}

namespace setup::installer {

inline constexpr int kSummaryTemplate = 7;
inline constexpr int kSummaryPackageCode = 9;
inline constexpr int kSummaryWordCount = 15;
inline constexpr int kActionParameterCount = 20;
// An "Install Service" action's password (its P14) is the seventh value its command passes, the
// property P<Header>_7; its value never reaches a log in the clear.
inline constexpr int kInstallServicePasswordPassed = 7;

struct TComponentRow {
  std::string Component;
  std::string ComponentId;
  std::string Directory;
  std::int64_t Attributes = 0;
  std::string Condition;
  std::string KeyPath;
};

struct TActionRow {
  std::string Header;
  std::int64_t Sequence = 0;
  std::string Command;
  std::string Component;
  std::string MediaFolder;
  std::vector<std::string> Parameters;  // P1 ... P20 as written; missing ones are empty
};

struct TFileRow {
  std::string File;
  std::string Action;
  std::string Component;
  std::string Source;
  std::string Target;
  std::uint64_t Size = 0;
  std::string Sha256;  // 64 lower-case hexadecimal digits, or empty when unknown
  std::string Version;
};

struct TShortcutRow {
  std::string Shortcut, Directory, Name, Description, Component, Target, Arguments, WkDir, Icon;
};

struct TProgIdRow {
  std::string ProgId, Description, Extension, Command, Icon;
};

// Creates every table of the package (those that exist are kept). False with `error` filled when
// a statement fails.
bool CreatePackageTables(sqlite3* database, std::string& error);

class TPackageWriter {
public:
  // Creates the database at `path`, replacing any file there (removed through `environment`).
  static TStatus Create(IEnvironment& environment, const std::string& path,
                        std::unique_ptr<TPackageWriter>& writer);
  // Opens an existing package to add or replace rows.
  static TStatus Open(const std::string& path, std::unique_ptr<TPackageWriter>& writer);
  ~TPackageWriter();

  // Rows replace a row with the same key. Each call fails only on a database error.
  TStatus SetProperty(const std::string& name, const std::string& value);
  TStatus SetSummary(int propertyId, const std::string& value);
  TStatus AddComponent(const TComponentRow& row);
  TStatus AddAction(const TActionRow& row);
  TStatus AddFile(const TFileRow& row);
  TStatus AddShortcut(const TShortcutRow& row);
  TStatus AddProgId(const TProgIdRow& row);
  // Makes every change since the writer was made (or since the last Commit) durable.
  TStatus Commit();

private:
  TPackageWriter(sqlite3* database, std::string path);
  TStatus Run(const std::string& sql, const std::vector<std::string>& texts,
              const std::map<int, std::int64_t>& numbers = {});

  sqlite3* FDatabase;
  std::string FPath;
};

}  // namespace setup::installer
