/*
 * Maps the Windows folder identifiers onto XDG and home paths read from the environment; a caller
 * asks with a CSIDL value and gets a path, or "" when there is none.
 */
#include "scrivet/engine/shell_folders.h"

#include <cstdlib>

#include "scrivet/engine/file_util_lib.h"

namespace scrivet {
namespace {

std::string Environment(const char* name) {
  // An unset variable reads as "".
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

ISpecialFolders::~ISpecialFolders() = default;

std::string TXdgSpecialFolders::Path(int folderId) const {
  switch (folderId) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: {
      std::string config = Environment("XDG_CONFIG_HOME");
      // XDG: a relative value is invalid and must be ignored.
      if (!config.empty() && config.front() == '/') return ExcludeTrailingPathDelimiter(config);
      std::string home = Environment("HOME");
      // Without HOME there is no fallback, so "" is returned.
      if (home.empty()) return "";
      return IncludeTrailingPathDelimiter(home) + ".config";
    }
    case CSIDL_COMMON_APPDATA:
      return "/var/lib";
    case CSIDL_PERSONAL:
      return ExcludeTrailingPathDelimiter(Environment("HOME"));
    default:
      return "";
  }
}

}  // namespace scrivet
