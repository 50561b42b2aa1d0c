#pragma once

// The commands that end the run, and the restart entry that resumes the setup after a restart.

#include <string>

namespace setup {

class TCommandHandlers;
struct TInterpreterContext;

// Terminate Install, Terminate with Exit Code, Reboot Computer and Reboot and Resume.
void RegisterEndingCommands(TCommandHandlers& handlers);

// Registry key of the entries run once at the next logon.
inline constexpr const char* RunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\";

// The product code in force: the one of the setup state, else the script's.
std::string ProductCodeOf(const TInterpreterContext& context);
// Name of the resume entry: the eight characters after the opening brace of the product code.
std::string ResumeValueName(const std::string& productCode);
// Deletes the resume entry from the current user's and then the machine's run-once key.
void DeleteResumeEntry(TInterpreterContext& context);

}  // namespace setup
