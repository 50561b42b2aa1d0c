#pragma once

// The desktop's services for the links of HTML pages, with Qt: the desktop's opener, and sounds
// and programs started without waiting for them.

#include "setup/dialogs/dialog_services.h"

namespace setup {

class TQtDialogShell : public IDialogShell {
public:
  void OpenAddress(const std::string& address) override;
  // "paplay", else "aplay"; nothing when neither is installed.
  void PlaySound(const std::string& file) override;
  // The program runs in its own folder with the parameter as its one argument (no shell).
  void StartProgram(const std::string& file, const std::string& parameters) override;
};

}  // namespace setup
