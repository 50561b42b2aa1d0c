#pragma once
// The questions and dialogs of the main window, behind an interface so that tests can answer them.
#include <optional>
#include <string>

#include "scrivet/platform/message_box.h"

namespace scrivet {

enum class TConfirmAnswer { Yes, No, Cancel };

struct TSaveDialogOptions {
  std::string ProposedName;      // file name offered in the dialog
  std::string DefaultExtension;  // appended when the chosen name has none; empty: none
  bool ConfirmOverwrite = false; // ask before an existing file is replaced
};

class IShellDialogs : public IMessageBox {
 public:
  // A confirmation box with the buttons Yes, No and Cancel; closing the box answers Cancel.
  virtual TConfirmAnswer ConfirmYesNoCancel(const std::string& text) = 0;
  // The save dialog; the chosen full path, or nothing when cancelled.
  virtual std::optional<std::string> SaveFileName(const TSaveDialogOptions& options) = 0;
  // The open dialog; the chosen full path, or nothing when cancelled. The file need not exist.
  virtual std::optional<std::string> OpenFileName() = 0;
};

}  // namespace scrivet
