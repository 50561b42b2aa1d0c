#pragma once

#include "setup/platform/user_interface.h"

namespace setup {

// The engine's boxes and prompts as Qt dialogs. Texts cross as 8-bit text in the process code
// page. Must be used on the thread that owns the QApplication.
class TQtUserInterface : public IUserInterface {
public:
  std::string ShowMessageBox(const TMessageBoxRequest& request) override;
  std::optional<std::string> ChooseLanguage(const TLanguageRequest& request) override;
  std::optional<std::string> BrowseForFolder(const TFolderRequest& request) override;
};

}  // namespace setup
