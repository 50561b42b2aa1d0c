#pragma once

// Applying the deferred changes and the product state: "Apply Changes" and "Apply Patch" hand the
// switched-on actions to the installer service through its driver (installer_driver.h) and, after
// a successful "Apply Changes", fill or remove the engine cache and the uninstall registration
// (product_registration.h); "Transform Instance" gives a further instance of the product fresh
// codes; "Save Feature Selections" and "Load Feature Selections" write and merge a state file.
//
// The result variable of the apply commands receives "COMPLETE", "REBOOT" (REBOOTCOMPUTER is then
// "TRUE"), "CANCEL" (the user cancelled, or the setup sources could not be found) or "ERROR";
// LASTERROR receives the reason of a failure. A failure of the installer service is no run-time
// error: the script goes on and tests the result.

#include <string>

namespace setup {

class TCommandHandlers;

void RegisterApplyingCommands(TCommandHandlers& handlers);

// The word of an apply outcome: 0 "CANCEL", 1 "COMPLETE", 2 "REBOOT", anything else "ERROR".
std::string ApplyOutcomeWord(int outcome);

}  // namespace setup
