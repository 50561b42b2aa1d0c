// The registry store: the SQLite-backed registry shared by every process of the machine.
//
// Store layout: the machine hive file "machine.db" (local machine, users, current configuration;
// writable by administrators only) and one current-user hive file per user. With
// $SCRIVET_REGISTRY_DIR set, both live in that folder ("machine.db", "user-<uid>.db"); otherwise
// the machine hive is /var/lib/scrivet/registry/machine.db and the user hive
// $XDG_DATA_HOME/scrivet/registry/user.db ($XDG_DATA_HOME defaulting to ~/.local/share).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "setup/platform/registry.h"

namespace setup {

struct TRegistryStoreOptions {
  // A folder holding both hives ("machine.db", "user-<uid>.db"), as $SCRIVET_REGISTRY_DIR does;
  // empty: the default hive files. MachineHive and UserHive, when set, take precedence.
  std::string Folder;
  std::string MachineHive;  // path of the machine hive file
  std::string UserHive;     // path of the current-user hive file
  // Whether the caller may write the machine hives; empty: effective user id 0.
  std::optional<bool> Administrator;
};

// The default hive files described above, for the real user id.
std::string MachineHivePath();
std::string UserHivePath();

// Opens the store (creating its folder and files when allowed). Never returns null: when the
// store cannot be opened, every call of the returned object fails with Failed / "not found" and
// `error` (when given) receives the reason.
std::unique_ptr<IRegistry> OpenRegistryStore(const TRegistryStoreOptions& options = {},
                                             std::string* error = nullptr);

}  // namespace setup
