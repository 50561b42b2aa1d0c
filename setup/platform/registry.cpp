/*
 * Convenience reads built on the virtual ReadValue: any status other than Ok becomes an empty
 * optional; otherwise the stored value is converted with TRegValue's AsText or AsNumber.
 */
#include "setup/platform/registry.h"

namespace setup {

std::optional<std::string> IRegistry::ReadString(THive hive, const std::string& key, const std::string& name,
                                                 TRegView view) {
  TRegValue value;
  // AccessDenied, Failed and NotFound all end here alike, so a caller cannot tell a missing value
  // from a hive that is not open.
  if (!ReadValue(hive, key, name, value, view).Ok()) return std::nullopt;
  return value.AsText();
}

std::optional<std::uint64_t> IRegistry::ReadNumber(THive hive, const std::string& key,
                                                   const std::string& name, TRegView view) {
  TRegValue value;
  if (!ReadValue(hive, key, name, value, view).Ok()) return std::nullopt;
  return value.AsNumber();
}

}  // namespace setup
