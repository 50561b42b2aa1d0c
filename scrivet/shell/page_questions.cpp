/*
 * Asks about unsaved changes through IShellDialogs and saves through IScriptDocument;
 * FormCloseQuery runs AdvMemoSaveAttempt over the pages in reverse and stops at the first one that
 * must stay.
 */
#include "scrivet/shell/page_questions.h"

#include "scrivet/engine/script_file.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {

TSaveDialogOptions ScriptSaveDialogOptions(const std::string& caption) {
  TSaveDialogOptions options;
  options.ProposedName = caption;
  options.DefaultExtension = ScriptFileExtension;
  options.ConfirmOverwrite = true;
  return options;
}

bool AdvMemoSaveAttempt(IScriptDocument& document, const std::string& caption,
                        IShellDialogs& dialogs) {
  DataModule_Debug().TraceBegin("TForm_Main.AdvMemoSaveAttempt");
  bool result = true;
  if (document.Changed()) {
    // MessageText turns each "\n\r" pair into one break, so the caption appears after an empty
    // line.
    switch (dialogs.ConfirmYesNoCancel("Save changes to...\n\r\n\r" + caption)) {
      case TConfirmAnswer::Cancel:
        result = false;
        break;
      case TConfirmAnswer::No:
        result = true;
        break;
      case TConfirmAnswer::Yes:
        if (!document.FilePath().empty()) {
          // False here means the user declined to write a shortened text over the file, and the
          // page stays.
          result = document.SaveToFile(document.FilePath());
        } else if (const auto path = dialogs.SaveFileName(ScriptSaveDialogOptions(caption))) {
          result = document.SaveToFile(*path);
        } else {
          // The save dialog was cancelled, so the page stays.
          result = false;
        }
        break;
    }
  }
  DataModule_Debug().TraceEnd();
  return result;
}

bool FormCloseQuery(const std::vector<TPageRef>& pages, IShellDialogs& dialogs) {
  DataModule_Debug().TraceBegin("TForm_Main.FormCloseQuery");
  bool canClose = true;
  // Counts down from the size, so an empty list asks nothing and returns true.
  for (size_t i = pages.size(); i > 0 && canClose; --i) {
    canClose = AdvMemoSaveAttempt(*pages[i - 1].Document, pages[i - 1].Caption, dialogs);
  }
  DataModule_Debug().TraceEnd();
  return canClose;
}

}  // namespace scrivet
