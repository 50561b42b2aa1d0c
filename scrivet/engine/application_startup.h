#pragma once
// TDataModule_ApplicationStartup: what the program does before its main window exists. Creating it
// (DataModuleCreate) sets the ApplicationGlobal folders, reads the version values, creates the
// configuration folder when it is missing (reported in the trace only) and imposes the short date
// pattern. Run once, on the user-interface thread, after the trace module.
#include <optional>
#include <string>
#include <vector>

#include "scrivet/engine/shell_folders.h"

namespace scrivet {

class TDataModule_ApplicationStartup {
 public:
  // `arguments[0]` is the program path; `folders` must outlive the module. `dateOrder` replaces the
  // locale's date order code ("0", "1", "2" or other) when given.
  TDataModule_ApplicationStartup(const std::vector<std::string>& arguments, const ISpecialFolders& folders,
                                 std::optional<std::string> dateOrder = std::nullopt);

  // The start-up steps.
  void DataModuleCreate();
  // The special folder's path without trailing "/", or "" when there is none.
  std::string GetSpecialFolderPath(int folderId) const;

 private:
  std::vector<std::string> FArguments;
  const ISpecialFolders& FFolders;
  std::optional<std::string> FDateOrder;
};

// The running program's own file: `argument0` made absolute when it holds a "/" (the file it leads
// to when it is a symbolic link), else the file the system names for this process.
std::string ProgramFilePath(const std::string& argument0);

}  // namespace scrivet
