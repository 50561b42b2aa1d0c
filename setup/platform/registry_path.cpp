/*
 * Name handling for registry paths. Every name comparison goes through an ASCII-only case fold,
 * and the store uses the same fold as its lookup column. Key paths are split at backslashes. Hive
 * names, in long or short form, map to and from THive. SplitRegistryPath combines these: the text
 * before the first backslash must name a hive, and the rest is kept unchanged as the key path.
 */
#include "setup/platform/registry_path.h"

#include <utility>

namespace setup {

std::string FoldRegistryName(const std::string& name) {
  std::string result = name;
  for (char& c : result) {
    // Only bytes a-z change; bytes of UTF-8 multibyte sequences are all 0x80 or above and pass
    // through unchanged, so "é" never matches "É".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool SameRegistryName(const std::string& a, const std::string& b) {
  return FoldRegistryName(a) == FoldRegistryName(b);
}

std::vector<std::string> SplitKeyPath(const std::string& key) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : key) {
    // Each backslash ends a name, and empty names are dropped: "\\A\\\\B\\" gives {"A", "B"} and
    // "" gives no names at all.
    if (c == '\\') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

std::optional<THive> HiveFromName(const std::string& name) {
  static const std::pair<const char*, THive> names[] = {
      {"HKEY_CLASSES_ROOT", THive::ClassesRoot}, {"HKCR", THive::ClassesRoot},
      {"HKEY_CURRENT_USER", THive::CurrentUser}, {"HKCU", THive::CurrentUser},
      {"HKEY_LOCAL_MACHINE", THive::LocalMachine}, {"HKLM", THive::LocalMachine},
      {"HKEY_USERS", THive::Users}, {"HKU", THive::Users},
      {"HKEY_CURRENT_CONFIG", THive::CurrentConfig}, {"HKCC", THive::CurrentConfig},
  };
  for (const auto& [text, hive] : names) {
    // Matching ignores case, so "hklm" and "Hkey_Local_Machine" both give LocalMachine.
    if (SameRegistryName(name, text)) return hive;
  }
  return std::nullopt;
}

std::string HiveName(THive hive) {
  switch (hive) {
    case THive::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case THive::CurrentUser: return "HKEY_CURRENT_USER";
    case THive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case THive::Users: return "HKEY_USERS";
    case THive::CurrentConfig: return "HKEY_CURRENT_CONFIG";
  }
  // Only reached for a value outside the five enumerators.
  return "";
}

bool SplitRegistryPath(const std::string& path, THive& hive, std::string& key) {
  size_t slash = path.find('\\');
  // With no backslash, npos makes substr take the whole text: "HKCU" gives CurrentUser and an
  // empty key, which stands for the hive itself.
  auto found = HiveFromName(path.substr(0, slash));
  if (!found) return false;
  hive = *found;
  key = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  return true;
}

}  // namespace setup
