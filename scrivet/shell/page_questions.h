#pragma once
// The unsaved-changes questions asked before a page or the program closes.
#include <string>
#include <vector>

#include "scrivet/shell/shell_dialogs.h"

namespace scrivet {

// What the questions need of a page's script.
class IScriptDocument {
 public:
  virtual ~IScriptDocument() = default;
  // True while the editor's undo history is not empty (saving does not clear it).
  virtual bool Changed() const = 0;
  // The file the script was loaded from or saved to; empty when none.
  virtual std::string FilePath() const = 0;
  // Writes the script to `path`; raises EInOutError when it cannot. False when the user declined
  // to write a shortened text over the file it was read from (nothing was written then).
  virtual bool SaveToFile(const std::string& path) = 0;
};

struct TPageRef {
  IScriptDocument* Document;
  std::string Caption;
};

// AdvMemoSaveAttempt: whether the page may go. An unchanged page may. Otherwise asks "Save changes
// to..." + LF CR LF CR + caption: Cancel keeps it; No lets it go unsaved; Yes saves it to its file,
// or through the save dialog (default extension "qvs", the caption as proposed name, asking before
// an existing file is replaced) when it has none; a cancelled dialog keeps the page. The page's
// file path and caption are not changed.
bool AdvMemoSaveAttempt(IScriptDocument& document, const std::string& caption,
                        IShellDialogs& dialogs);

// FormCloseQuery: asks about the pages from the last to the first and stops at the first page that
// must stay. True when the program may close.
bool FormCloseQuery(const std::vector<TPageRef>& pages, IShellDialogs& dialogs);

// The save dialog of Save and of the Yes answer.
TSaveDialogOptions ScriptSaveDialogOptions(const std::string& caption);

}  // namespace scrivet
