#pragma once
// CommonFormPlacement: keeps a window's size and place between runs in the per-user configuration
// file. Each window has a section named after it ("Form_Main") with the keys "(TForm)_Height",
// "(TForm)_Width", "(TForm)_Left", "(TForm)_Top" and "(TForm)_Position" (1: centred on the screen).
#include <string>

#include "scrivet/platform/message_box.h"

namespace scrivet {

// A window's placement as the configuration file holds it.
struct TFormPlacement {
  int Height = 0;
  int Width = 0;
  int Left = 0;
  int Top = 0;
  bool Centred = true;  // placement mode: centred on the screen when shown
  bool operator==(const TFormPlacement&) const = default;
};

// The full path of the configuration file: the configuration folder followed by the program's
// derived ".ini" name. Traces "Result =>" + path + "<".
std::string ReturnIniFileNameFullName();

// Reads the section of `formName` from `iniPath` into `placement`, whose current values are the
// defaults of missing or unreadable keys. A missing file reads as empty. Never fails.
void ReadFormParameters(const std::string& iniPath, const std::string& formName,
                        TFormPlacement& placement);

// Writes `placement` to the section of `formName` in `iniPath`, key by key in the fixed order. When
// a write fails, shows the error box "Error writing to the following configuration file:" + LF CR
// LF CR + path through `messages` and writes none of the remaining keys. Returns false then.
bool WriteFormParameters(const std::string& iniPath, const std::string& formName,
                         const TFormPlacement& placement, IMessageBox& messages);

}  // namespace scrivet
