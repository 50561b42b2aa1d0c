// Registry key paths: the names of the hives, "HKLM\\SOFTWARE\\X" split into hive and key, key
// paths split into key names, and the comparison of names, which ignores the case of the ASCII
// letters A-Z only (other characters, for example accented letters in UTF-8, must match exactly).
//
// Key paths use "\\" between key names ("SOFTWARE\\Brenholt\\Wendmoor"); empty names between
// backslashes are skipped, so leading and trailing backslashes are harmless.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace setup {

enum class THive { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// "HKEY_LOCAL_MACHINE" or "HKLM" (any letter case) and the other four; nothing when unknown.
std::optional<THive> HiveFromName(const std::string& name);
std::string HiveName(THive hive);  // "HKEY_LOCAL_MACHINE", ...
// Splits "HKLM\\SOFTWARE\\X" into the hive and "SOFTWARE\\X"; false when the root is unknown.
bool SplitRegistryPath(const std::string& path, THive& hive, std::string& key);

// The key names of a key path, empty names skipped.
std::vector<std::string> SplitKeyPath(const std::string& key);
// The name with a-z turned into A-Z: equal folds mean the same name.
std::string FoldRegistryName(const std::string& name);
bool SameRegistryName(const std::string& a, const std::string& b);

}  // namespace setup
