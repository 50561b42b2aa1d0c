#pragma once
// The work of the data-folder dialog: either list the common data folder or move the data of an
// older installation from the program folder's "DATA/" subfolder into it. Each step adds result
// lines through a callback, so the lines added so far stay visible when a later step throws.
#include <functional>
#include <string>

#include "scrivet/platform/in_out_error.h"

namespace scrivet {

class TDataFolderSteps {
 public:
  // Both paths end with "/". `addLine` receives each result line, `setCaption` the group caption.
  TDataFolderSteps(std::string applicationPath, std::string commonDataPath,
                   std::function<void(const std::string&)> addLine,
                   std::function<void(const std::string&)> setCaption);

  // The dialog's first activation: ShowDataFiles when the common data folder exists, otherwise
  // ProcessLegacyDataFiles.
  void Run();

  // Caption " Data Directory Contents "; one line per entry of the common data folder (common data
  // path + entry name) in the order the system lists them.
  void ShowDataFiles();
  // Caption " Data Directory Migration "; then CheckForLegacyPath, ForceDesiredPath, FilesCopied,
  // FilesRemoved, stopping at the first that fails. May throw EInOutError (FilesCopied, FilesRemoved).
  void ProcessLegacyDataFiles();

  bool CheckForLegacyPath();
  bool ForceDesiredPath();
  // Copies every legacy entry over the common data folder and compares each copy with its source
  // byte for byte. Throws EInOutError when an entry cannot be read for the comparison.
  bool FilesCopied();
  // Removes the legacy folder with everything in it. Throws EInOutError on a failed system call.
  bool FilesRemoved();

  std::string LegacyPath() const { return FApplicationPath + "DATA/"; }

  // Runs after each legacy entry was copied and before it is compared (the source path is given).
  std::function<void(const std::string&)> OnEntryCopied;

 private:
  std::string FApplicationPath;
  std::string FCommonDataPath;
  std::function<void(const std::string&)> FAddLine;
  std::function<void(const std::string&)> FSetCaption;
};

// Removes `folder` and everything below it. Entries without write permission for their owner get
// it first (the counterpart of clearing a read-only attribute); symbolic links are removed, never
// followed. The file-system root itself is emptied but never removed. Throws EInOutError with the
// system's message when a call fails.
void DeleteTree(const std::string& folder);

// True when both files have the same size and bytes. Throws EInOutError when either cannot be read.
bool FilesIdentical(const std::string& first, const std::string& second);

}  // namespace scrivet
