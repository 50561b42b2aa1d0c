// The registry-store command in the manner of Windows' reg: query, add and delete keys and values.
//
//   query  <key> [/v name | /ve] [/s] [/reg:32 | /reg:64]
//   add    <key> [/v name | /ve] [/t type] [/s separator] [/d data] [/f] [/reg:32 | /reg:64]
//   delete <key> [/v name | /ve | /va] [/f] [/reg:32 | /reg:64]
//   installed   lists the products the installer service recorded, with the commands that remove
//               them
//
// Options start with "/" or "-" in any letter case. <key> starts with a root such as HKLM or
// HKEY_CURRENT_USER. Without /f, add and delete ask before replacing or deleting (a "yes" line on
// `in` confirms).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "setup/platform/registry_store.h"

namespace setup {

// Runs one command (`args` without the program name) and returns the process exit code: 0 on
// success, 1 on failure (with "ERROR: ..." on `err`).
int RunRegCommand(const std::vector<std::string>& args, IRegistry& registry, std::istream& in,
                  std::ostream& out, std::ostream& err);

}  // namespace setup
