#pragma once

// The system queries: running programs and services, registry values, the operating system and
// the machine's settings, standard folders, files and disks, installed products and file
// versions. They only read; each stores its answer in a script variable.

#include <optional>
#include <string>

namespace setup {

class IRegistry;
class TCommandCall;
class TCommandHandlers;
struct TPlatformProfile;
enum class THive;
enum class TRegView;

void RegisterSystemQueryCommands(TCommandHandlers& handlers);

// The hive of a registry root number: 0 classes root, 1 current user, 2 local machine, 3 users,
// 4 current configuration; nothing for other numbers.
std::optional<THive> HiveOfRoot(int root);

// The registry view of the commands that open keys in the 64-bit view for a 64-bit package: on a
// 64-bit system running a 32-bit engine, the 64-bit view unless the package's platform is
// "Win32" (then the 32-bit view); elsewhere the system's own view.
TRegView PackageRegistryView(TCommandCall& call);

// The value as "Check Registry" stores it: its text, or "NO$KEY", "NO$VALUE", "READ$ERROR".
std::string RegistryValueText(IRegistry& registry, std::optional<THive> hive, const std::string& key,
                              const std::string& name, TRegView view);

// The word for the operating system: "NT4", "2000", "XP", "2003", "VISTA", "2008", "SEVEN",
// "2008R2", "95", "98", "98SE", "ME" or "UNKNOWN".
std::string OperatingSystemWord(const TPlatformProfile& profile);
// The highest n from 10 down to 1 whose decimal text occurs in the service pack's description; 0.
int ServicePackNumber(const std::string& description);

// What "Get System Settings" stores for the code; nothing for a code it does not know.
std::optional<std::string> SystemSetting(TCommandCall& call, int code);
// What "Get Folder Location" stores for the code (a folder with a trailing "/", or empty);
// nothing for a code it does not know.
std::optional<std::string> FolderLocation(TCommandCall& call, int code, bool allUsers);

// True when `left` is a higher version than `right`: both split at ".", compared part by part
// from the left as unsigned numbers; a missing part or one that is not a number counts 0.
bool IsHigherVersion(const std::string& left, const std::string& right);

// Appends "    <command name>: <text>" to the run's setup log.
void LogNote(TCommandCall& call, const std::string& text);

// Whether a computer name ("", ".", "localhost", this computer's name, with or without a leading
// "\\" or "//") stands for this computer.
bool IsThisComputer(TCommandCall& call, const std::string& computer);

}  // namespace setup
