#pragma once

// Display Dialog and Hide Dialog on the interpreter's side; the dialogs themselves are the
// dialog runtime's (dialog_runtime.h).

#include <cstdint>
#include <string>

namespace setup {

class TCommandHandlers;

// Display Dialog and Hide Dialog.
void RegisterDialogCommands(TCommandHandlers& handlers);

// The word a display result gives the script: 0 "NOTMODAL", 2 "CANCEL", 6 "NEXT", 7 "BACK",
// 8 the custom text in upper case; empty for any other code.
std::string DialogResultWord(std::int64_t code, const std::string& customResult);

}  // namespace setup
