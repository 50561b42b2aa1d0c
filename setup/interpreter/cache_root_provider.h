#pragma once

// What the interpreter needs from the engine cache and the installed-product state. The engine
// cache helper implements it; tests give a fake. Every call is made on the interpreter's thread.

#include <string>

namespace setup {

class ICacheRoots {
public:
  virtual ~ICacheRoots() = default;

  // The start-up cache step, run between the Pre-Initialization and the Initialization variables:
  // instance file, PRODUCTCODE, REVISIONCODE, ENGINECACHE, UNINSTALLLINK, DATADIR, NEEDSUPGRADE,
  // MAINTENANCE, the saved state of an installed product and NEWINSTANCE. `databasePath` is the
  // path handed to the interpreter ("<support folder><base>.msi").
  virtual void DefineBootstrapVariables(const std::string& databasePath) = 0;

  // Loads the state saved by the installed product; called at start when a patch file lies
  // beside the database.
  virtual void LoadInstalledState(const std::string& databasePath) = 0;

  // Called before every command with the value of OVERRIDECACHE (empty when not set). Returns
  // false when the engine cache cannot be placed there; the interpreter then empties OVERRIDECACHE.
  virtual bool ApplyOverrideCache(const std::string& folder) = 0;

  // Root folder of the engine caches, with a trailing "/": OVERRIDECACHE when set, else the
  // registered cache, else the default for all users or for the current user.
  virtual std::string CacheRoot(bool allUsers) = 0;

  // The package's processor platform ("Win32", "ia64" or "x64"), saved with the product state.
  virtual std::string PlatformSetting() = 0;
  virtual void SetPlatformSetting(const std::string& platform) = 0;
};

}  // namespace setup
