// The engine cache: the per-product folder that keeps an installed product's engine, setup
// resources and saved state, where it lives, the start-up step that detects an installed copy and
// defines the bootstrap variables, and what happens to the cache after the script.
//
// One object per run, used on the interpreter's thread.
#pragma once

#include <string>
#include <vector>

#include "setup/runtime/state_file.h"

namespace setup {

class IEnvironment;
class IInstalledProducts;
class TSetupLog;
class TVariableManager;
struct TRunContext;
struct TSetupState;

// The registry key whose default value names the engine cache folder of an installed product;
// the product code follows.
inline constexpr const char* kCacheRegistrationKey = "SOFTWARE\\Brenholt\\Wendmoor\\Ident.Cache\\";
inline constexpr const char* kReasonBootstrap = "Bootstrap";

// What the compiled script tells the cache about the product.
struct TCachedProduct {
  std::string ProductCode;   // payload section 5
  std::string RevisionCode;  // section 13; names the cache sub-folder
  std::string Title;         // section 6
  int CacheMode = 0;         // section 11
  TStringList ComponentTable;  // section 12
  std::string LoadOldData;   // "#LOADOLDDATA#" expanded through the compiler variables
  std::string CacheSources;  // "#CACHESOURCES#" expanded through the compiler variables
};

// The engine cache as the interpreter sees it (tests give a fake). Calls are made on the
// interpreter's thread.
class IEngineCache {
public:
  virtual ~IEngineCache() = default;

  // The start-up step, run between the Pre-Initialization and the Initialization variables:
  // instance file, PRODUCTCODE, REVISIONCODE, ENGINECACHE, UNINSTALLLINK, DATADIR, NEEDSUPGRADE,
  // MAINTENANCE, the saved state of an installed product and NEWINSTANCE. `databasePath` is the
  // path handed to the interpreter ("<support folder><base>.msi").
  virtual void DefineBootstrapVariables(const std::string& databasePath) = 0;
  // Loads the state saved by the installed product; called at start when a patch file lies
  // beside the database.
  virtual void LoadInstalledState(const std::string& databasePath) = 0;
  // Called before every command with the value of OVERRIDECACHE (empty when not set). False when
  // the engine cache cannot be placed there; the interpreter then empties OVERRIDECACHE.
  virtual bool ApplyOverrideCache(const std::string& folder) const = 0;
  // Root folder of the engine caches, with a trailing "/": OVERRIDECACHE when set, else the
  // registered cache, else the default for all users or for the current user.
  virtual std::string CacheRoot(bool allUsers) const = 0;
  // Names of the variables saved with the product state; Set Variable appends to it, a loaded
  // state fills it.
  virtual TStringList& PersistentNames() = 0;
  // The deferred-property list, saved as the state's ".par" companion: alternating lines property
  // name, value. The interpreter's start-up appends "A<header>", "FALSE" for every command with a
  // header; the apply commands save it.
  virtual TStringList& DeferredProperties() = 0;

  // What the apply commands need besides.
  // The product's codes, title and cache mode (codes renewed by RenewInstance).
  virtual const TCachedProduct& Product() const = 0;
  // The name of the product's folder below the cache root: the revision code (cache mode 3: the
  // installed product's folder).
  virtual std::string CacheSubFolder() const = 0;
  // The component lists of the run (the selection the product is installed with).
  virtual TComponentLists& Components() = 0;
  // The package's processor platform ("Win32", "ia64" or "x64"; "Set 64 Bit Mode" sets it), saved
  // with the product state.
  virtual std::string Platform() const = 0;
  virtual void SetPlatform(const std::string& platform) = 0;
  // State file operations on the run's state (state_file.h).
  virtual void LoadStateFile(const std::string& path, bool merge, bool oldData) = 0;
  virtual TStatus SaveStateFile(const std::string& path, bool omitDataFolder, bool full) = 0;
  // After an installing "Apply Changes" the state is saved in full at the end of the run; after a
  // removing one it is not saved at all.
  virtual void SetStateSaved() = 0;
  virtual void SetCacheRemoved() = 0;
  // "Transform Instance": the product and revision codes become the new ones and the start-up
  // step that defines the bootstrap variables runs again.
  virtual void RenewInstance(const std::string& productCode, const std::string& revisionCode,
                             const std::string& databasePath) = 0;
};

class TEngineCache : public IEngineCache {
public:
  // The run's environment, state, variables and setup log come from `run`; `run` and `products`
  // must outlive the cache.
  TEngineCache(const TRunContext& run, IInstalledProducts& products, TCachedProduct product);

  // OVERRIDECACHE when set (a "/" added when missing); else the parent of the registered cache
  // folder when that folder's name is the revision code; else the common application-data folder
  // (all users) or the user's local (or, when unknown, roaming) application-data folder, or
  // "<parent of the desktop>Application Data/".
  std::string CacheRoot(bool allUsers) const override;
  std::string Platform() const override { return PlatformSetting; }
  void SetPlatform(const std::string& platform) override { PlatformSetting = platform; }
  // The alternate sub-folder in cache mode 3, else the revision code.
  std::string CacheSubFolder() const override;
  // Whether the current user has no state file of this product in the per-user cache.
  bool StateFileAbsent(const std::string& databasePath) const;
  // Program files for an administrator, else the parent of the user's documents folder; with "/".
  std::string DefaultTargetRoot() const;

  // The start-up step; also finds the old state file of an earlier version.
  void DefineBootstrapVariables(const std::string& databasePath) override;
  // The state file of the installed product, as at start-up; when this revision has none, the one
  // in the cache folder the product registered.
  void LoadInstalledState(const std::string& databasePath) override;
  // Whether the engine cache can live below `folder` (it exists or can be created); an empty
  // folder is always accepted.
  bool ApplyOverrideCache(const std::string& folder) const override;
  TStringList& PersistentNames() override { return FPersistentNames; }
  TStringList& DeferredProperties() override { return FDeferredProperties; }

  // State file operations on the run's state (see state_file.h).
  void LoadStateFile(const std::string& path, bool merge, bool oldData) override;
  TStatus SaveStateFile(const std::string& path, bool omitDataFolder, bool full) override;
  void SetStateSaved() override {
    FullWriteRequested = true;
    SavingDisabled = false;
  }
  void SetCacheRemoved() override { SavingDisabled = true; }
  void RenewInstance(const std::string& productCode, const std::string& revisionCode,
                     const std::string& databasePath) override;

  // After the script: drop the cached media in cache mode 2 when "#CACHESOURCES#" is "FALSE", and
  // save the product state unless saving was disabled (full when requested, else an update). A
  // state that cannot be saved is reported in the setup log; the old state file stays whole.
  void ApplyRulesAfterScript(const std::string& databasePath);

  // Run state read and set by the commands.
  const TCachedProduct& Product() const override { return FProduct; }
  TComponentLists& Components() override { return FComponents; }
  std::string AlternateSubFolder;  // set by a patch start-up from the installed product
  std::string SourceDataFolder;    // "<engine folder>data/"
  std::string CopySource;          // in cache mode 2: where the installation data is copied from
  std::string PlatformSetting = "Win32";
  std::string RecordedDataFolder;  // line 10 of the state file loaded at start-up
  std::string OldStateFile;        // the state file found through the cache registration
  std::string OldPinFile;          // its ".lnk" companion, when present
  TStringList OldPinList;          // ".lnk" companion: the old pin list
  std::int64_t InstalledSelectedSize = 0;
  bool SavingDisabled = false;     // a removing "Apply Changes" dropped the cache
  bool FullWriteRequested = false; // an installing "Apply Changes" saved the state

private:
  TStateFileTarget Target();
  std::string RegisteredCacheFolder() const;
  std::string StatePath(const std::string& root, const std::string& subFolder,
                        const std::string& databasePath) const;
  void FindOldStateFile();

  IEnvironment& FEnvironment;
  TSetupState& FState;
  TVariableManager& FVariables;
  TSetupLog& FLog;
  IInstalledProducts& FProducts;
  TCachedProduct FProduct;
  TComponentLists FComponents;
  TStringList FPersistentNames;
  TStringList FDeferredProperties;
};

// The file name of a path without its folder and its last extension.
std::string BaseNameOf(const std::string& path);

}  // namespace setup
