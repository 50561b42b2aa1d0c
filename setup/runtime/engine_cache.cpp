/*
 * Works out where a product's engine cache lives and runs the two cache steps of a run. The
 * start-up step reads an instance file, asks the installed-products service about the product,
 * defines the bootstrap variables and loads a saved state. The after-script step prunes cached
 * media and saves the state. The cache root comes from OVERRIDECACHE, a registry registration or
 * the special folders, and a state file path is root, sub-folder and the database's base name with
 * ".dat". Loads and saves go through the free state-file functions on a target built from the
 * run's variables, components, persistent names, platform and data folders.
 */
#include "setup/runtime/engine_cache.h"

#include <algorithm>

#include "setup/platform/environment.h"
#include "setup/platform/registry.h"
#include "setup/platform/shell_folders.h"
#include "setup/platform/system_facts.h"
#include "setup/runtime/installed_products.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/support_folder.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

namespace {

// Folds only ASCII a to z; every other byte, including UTF-8 sequences, passes unchanged, so the
// comparisons built on it ignore case only for ASCII letters.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Case-insensitive ASCII comparison, e.g. "offline" matches "OFFLINE"; used for package codes,
// folder names and the instance.dat exclusion.
bool SameText(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// "/a/b/c/" and "/a/b/c" both give "c".
std::string LastFolderName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are already gone; a path without a slash is returned whole, and "/" yields an
  // empty name.
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b/c/" and "/a/b/c" both give "/a/b/".
std::string ParentFolder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  // A path without a slash gives an empty string, which callers treat as no parent; "/a" gives
  // "/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The engine executable of a cached product: "<base>", "<base>.exe" or another executable
// "<base>.<extension>" beside the state file. `folder` ends with "/".
bool ExecutableBeside(IEnvironment& environment, const std::string& folder, const std::string& base) {
  // The exact name and the ".exe" name are tried first, before the folder is listed.
  if (IsFile(environment, folder + base) || IsFile(environment, folder + base + ".exe")) return true;
  std::vector<TFolderEntry> entries;
  environment.ListFolder(folder, entries);
  for (const TFolderEntry& entry : entries) {
    const std::string& name = entry.Name;
    // Keeps names with exactly one dot after the base: for base "b", "b.run" passes, while
    // "b.tar.gz" and "bb.run" do not; an empty extension ("b.") also passes.
    if (name.rfind(base + ".", 0) != 0 || name.find('.', base.size() + 1) != std::string::npos) continue;
    // Unlike the first two names, these need execute permission, so plain companions such as
    // "b.dat" or "b.res" are not taken for the engine.
    if (IsFile(environment, folder + name) && environment.MayExecute(folder + name)) return true;
  }
  return false;
}

// The file name of a path.
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

// Only the last extension is dropped: "/x/demo.msi" gives "demo" and "a.b.c" gives "a.b"; a name
// without a dot, or with only a leading one as in ".profile", is kept whole.
std::string BaseNameOf(const std::string& path) {
  std::string name = FileNameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Keeps references into the run context, so those objects must outlive the cache; the product is
// taken by value and may later be changed by an instance file or RenewInstance.
TEngineCache::TEngineCache(const TRunContext& run, IInstalledProducts& products, TCachedProduct product)
    : FEnvironment(run.Environment),
      FState(run.State),
      FVariables(run.Variables),
      FLog(run.Log),
      FProducts(products),
      FProduct(std::move(product)) {
  // Fixed at construction; a later change of FState.EngineFolder does not move it.
  SourceDataFolder = FState.EngineFolder + "data/";
}

std::string TEngineCache::RegisteredCacheFolder() const {
  std::string key = kCacheRegistrationKey + FProduct.ProductCode;
  // An empty product code would name the bare registration key, so it yields no folder.
  if (FProduct.ProductCode.empty()) return "";
  // The machine-wide registration is read before the user's; an empty value counts as no
  // registration, and the next hive is tried.
  for (THive hive : {THive::LocalMachine, THive::CurrentUser}) {
    if (auto value = FEnvironment.Registry().ReadString(hive, key, "")) {
      if (!value->empty()) return *value;
    }
  }
  return "";
}

std::string TEngineCache::CacheRoot(bool allUsers) const {
  std::string overrideCache = FVariables.GetValue("OVERRIDECACHE");
  // An override wins over every other rule, whatever allUsers says.
  if (!overrideCache.empty()) return WithTrailingSlash(overrideCache);
  std::string registered = RegisteredCacheFolder();
  // The folder name must be the revision code exactly: on Linux a name in another letter case is
  // another folder, and the cache path formed from the root would not be the registered one.
  if (!registered.empty() && !FProduct.RevisionCode.empty() && LastFolderName(registered) == FProduct.RevisionCode) {
    // For "/srv/cache/{REV}/", the root becomes "/srv/cache/", so root plus the revision code
    // rebuilds the registered folder.
    std::string parent = ParentFolder(registered);
    if (!parent.empty()) return parent;
  }
  // The all-users root is returned as the special folder gives it, with no fallback.
  if (allUsers) return FEnvironment.Folders().Folder(TSpecialFolder::CommonAppData);
  std::string root = FEnvironment.Folders().Folder(TSpecialFolder::LocalAppData);
  if (root.empty()) root = FEnvironment.Folders().Folder(TSpecialFolder::RoamingAppData);
  if (root.empty()) {
    std::string desktop = FEnvironment.Folders().Folder(TSpecialFolder::Desktop);
    // Last resort: for the desktop "/home/u/Desktop/", the root is "/home/u/Application Data/".
    if (!desktop.empty()) root = ParentFolder(desktop) + "Application Data/";
  }
  return root;
}

std::string TEngineCache::CacheSubFolder() const {
  // Only cache mode 3 uses the alternate folder, which stays empty until something sets it.
  return FProduct.CacheMode == 3 ? AlternateSubFolder : FProduct.RevisionCode;
}

std::string TEngineCache::StatePath(const std::string& root, const std::string& subFolder,
                                    const std::string& databasePath) const {
  // For root "/c/", sub-folder "{REV}" and database "/tmp/demo.msi", the path is
  // "/c/{REV}/demo.dat".
  return root + subFolder + "/" + BaseNameOf(databasePath) + ".dat";
}

bool TEngineCache::StateFileAbsent(const std::string& databasePath) const {
  // Checks the per-user root; callers pass the result to CacheRoot, so the all-users root is used
  // exactly when the user has no state file of his own. With an override or a matching
  // registration, both roots are the same.
  return !PathExists(FEnvironment, StatePath(CacheRoot(false), CacheSubFolder(), databasePath));
}

std::string TEngineCache::DefaultTargetRoot() const {
  if (FEnvironment.Facts().IsAdministrator())
    return FEnvironment.Folders().Folder(TSpecialFolder::ProgramFiles);
  // For documents "/home/u/Documents/", the root is "/home/u/".
  return ParentFolder(FEnvironment.Folders().Folder(TSpecialFolder::Documents));
}

TStateFileTarget TEngineCache::Target() {
  // Built afresh for each load and save from the current members, so both act on the run's
  // variables, components, persistent names, platform and data folders.
  return TStateFileTarget{FVariables,      FComponents,        FPersistentNames,
                          PlatformSetting, RecordedDataFolder, FState.DataFolder};
}

void TEngineCache::LoadStateFile(const std::string& path, bool merge, bool oldData) {
  TStateFileTarget target = Target();
  setup::LoadStateFile(FEnvironment, path, merge, oldData, target);
}

TStatus TEngineCache::SaveStateFile(const std::string& path, bool omitDataFolder, bool full) {
  TStateFileTarget target = Target();
  return setup::SaveStateFile(FEnvironment, path, omitDataFolder, full, target);
}

void TEngineCache::DefineBootstrapVariables(const std::string& databasePath) {
  TVariableManager& variables = FVariables;
  TSetupState& state = FState;
  const bool administrator = FEnvironment.Facts().IsAdministrator();
  // The compiled table is filled in only when none is set, so a table already present survives
  // later start-ups and loaded old data.
  if (FComponents.Table.empty()) FComponents.Table = FProduct.ComponentTable;

  IEnvironment& environment = FEnvironment;

  // The instance file of a product installed as a further instance names it.
  const std::string instanceFile = state.EngineFolder + "instance.dat";
  const bool hasInstanceFile = PathExists(environment, instanceFile);
  if (hasInstanceFile) {
    TStringList lines = ReadLines(environment, instanceFile);
    // Padding to three lines lets a short file leave codes or title empty instead of reading past
    // the end; extra lines are dropped.
    lines.resize(3);
    FProduct.ProductCode = lines[0];
    FProduct.RevisionCode = lines[1];
    FProduct.Title = lines[2];
  }
  // Copied after the instance file is read, so the shared state carries the instance's codes.
  state.ProductCode = FProduct.ProductCode;
  state.RevisionCode = FProduct.RevisionCode;

  // The product's codes, its default target folder, its cache and data folders.
  variables.DefineVariable("PRODUCTCODE", FProduct.ProductCode, kReasonBootstrap);
  variables.DefineVariable("REVISIONCODE", FProduct.RevisionCode, kReasonBootstrap);
  const std::string defaultTarget = DefaultTargetRoot() + FProduct.Title + "/";
  // The administrator flag picks the all-users root for ENGINECACHE, whereas the state path below
  // picks it by whether the user's own state file exists.
  const std::string engineCache = CacheRoot(administrator) + FProduct.RevisionCode + "/";
  variables.DefineVariable("ENGINECACHE", engineCache, kReasonBootstrap);
  // For executable "/e/demo.run" and cache "/c/{REV}/", the link is "/c/{REV}/demo.run".
  variables.DefineVariable("UNINSTALLLINK", engineCache + FileNameOf(state.ExecutablePath),
                           kReasonBootstrap);
  state.DataFolder = SourceDataFolder;
  // In cache mode 2 the data is read from the cache, and CopySource records the engine data folder
  // it is copied from.
  if (FProduct.CacheMode == 2) {
    CopySource = SourceDataFolder;
    state.DataFolder = engineCache;
  }
  variables.DefineVariable("DATADIR", state.DataFolder, kReasonBootstrap);

  // What the installer service knows of the product: installed, and from another package?
  const bool installed = FProducts.QueryProductState(FProduct.ProductCode) == kInstallStateDefault;
  bool needsUpgrade = false;
  if (installed) {
    auto packageCode = FProducts.ProductInfo(FProduct.ProductCode, "PackageCode");
    // A package code that differs, ignoring letter case, means an upgrade; when the service
    // reports no package code, an installed product is treated as maintenance.
    needsUpgrade = packageCode && !SameText(*packageCode, FProduct.RevisionCode);
  }
  variables.DefineVariable("NEEDSUPGRADE", BoolToText(needsUpgrade), kReasonBootstrap);
  // Old data is loaded only on an upgrade whose LoadOldData is exactly "TRUE".
  const bool loadOldData = needsUpgrade && FProduct.LoadOldData == "TRUE";
  const bool maintenance = !needsUpgrade && installed;
  variables.DefineVariable("MAINTENANCE", BoolToText(maintenance), kReasonBootstrap);

  // The installed product's state, or a fresh selection.
  const std::string statePath = StatePath(CacheRoot(StateFileAbsent(databasePath)), FProduct.RevisionCode,
                                          databasePath);
  // Maintenance loads the state over the current variables and records the installed selection
  // size. Otherwise the components are reset and defaults defined first, so a state file that
  // exists anyway overrides those defaults.
  if (maintenance) {
    LoadStateFile(statePath, false, false);
    InstalledSelectedSize = FComponents.SelectedSize();
    // Strips ".dat" to reach the companions: "/c/{REV}/demo.dat" gives "/c/{REV}/demo", then
    // ".lnk" and ".par" are appended.
    const std::string companion = statePath.substr(0, statePath.size() - 4);
    if (PathExists(environment, companion + ".lnk")) OldPinList = ReadLines(environment, companion + ".lnk");
    if (PathExists(environment, companion + ".par")) {
      FDeferredProperties = ReadLines(environment, companion + ".par");
    }
  } else {
    FComponents.ResetToPredefined();
    InstalledSelectedSize = 0;
    FDeferredProperties.clear();
    variables.DefineVariable("TARGETDIR", defaultTarget, kReasonBootstrap);
    variables.DefineVariable("STARTMENU", FProduct.Title, kReasonBootstrap);
    variables.DefineVariable("ALLUSERS", BoolToText(administrator), kReasonBootstrap);
    LoadStateFile(statePath, false, false);
  }

  // The state file left by an earlier version in its registered cache folder.
  FindOldStateFile();
  // Loaded after the current state, so the old values override it.
  if (loadOldData && !OldStateFile.empty()) LoadStateFile(OldStateFile, false, true);
  // A pin list from the registered folder replaces one read from the current state's companion.
  if (!OldPinFile.empty()) OldPinList = ReadLines(environment, OldPinFile);

  // A maintenance or upgrade run without an instance file may install a further instance.
  variables.DefineVariable("NEWINSTANCE", "FALSE", "Initialization");
  if (!hasInstanceFile && (maintenance || needsUpgrade)) {
    variables.DefineVariable("NEWINSTANCE", "TRUE", kReasonBootstrap);
  }
}

void TEngineCache::RenewInstance(const std::string& productCode, const std::string& revisionCode,
                                 const std::string& databasePath) {
  // Only the codes are set here; the start-up step re-reads any instance file, which then
  // overrides these codes.
  FProduct.ProductCode = productCode;
  FProduct.RevisionCode = revisionCode;
  DefineBootstrapVariables(databasePath);
}

void TEngineCache::FindOldStateFile() {
  // Cleared first, so a second start-up through RenewInstance keeps nothing from an earlier find.
  OldStateFile.clear();
  OldPinFile.clear();
  IEnvironment& environment = FEnvironment;
  const std::string registered = WithTrailingSlash(RegisteredCacheFolder());
  // No registered folder on disk means there is no old state.
  if (!IsFolder(environment, registered)) return;
  // Listing order is the order of the names, so that the choice does not depend on the file system.
  std::vector<TFolderEntry> entries;
  environment.ListFolder(registered, entries);
  std::vector<std::string> candidates;
  for (const TFolderEntry& entry : entries) {
    const std::string& name = entry.Name;
    // Candidates end in ".dat" (suffix test case-sensitive) and are not instance.dat in any case.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".dat") != 0 || SameText(name, "instance.dat")) continue;
    candidates.push_back(name);
  }
  // A single candidate is taken without companion checks, and its ".lnk" is not recorded.
  if (candidates.size() == 1) {
    OldStateFile = registered + candidates.front();
    return;
  }
  for (const std::string& candidate : candidates) {
    const std::string base = registered + BaseNameOf(candidate);
    // Among several candidates, one needs an executable named after it plus ".res", ".msi" and
    // ".par" companions; the first in listing order that has them wins, e.g. "b.dat" over a bare
    // "a.dat".
    if (!ExecutableBeside(environment, registered, BaseNameOf(candidate))) continue;
    if (!PathExists(environment, base + ".res") || !PathExists(environment, base + ".msi") ||
        !PathExists(environment, base + ".par")) {
      continue;
    }
    OldStateFile = registered + candidate;
    if (PathExists(environment, base + ".lnk")) OldPinFile = base + ".lnk";
    return;
  }
}

void TEngineCache::LoadInstalledState(const std::string& databasePath) {
  // Same path as at start-up: the per-user root when the user has a state file, else the all-users
  // root.
  std::string path = StatePath(CacheRoot(StateFileAbsent(databasePath)), FProduct.RevisionCode, databasePath);
  // The patch of a later version has a revision code of its own: the installed product's state is
  // in the cache folder the product registered.
  const std::string registered = RegisteredCacheFolder();
  if (!PathExists(FEnvironment, path) && !registered.empty()) {
    const std::string installed = WithTrailingSlash(registered) + BaseNameOf(databasePath) + ".dat";
    // The registered folder's file replaces the path only when it exists; otherwise the original
    // path is loaded.
    if (PathExists(FEnvironment, installed)) path = installed;
  }
  LoadStateFile(path, false, false);
}

bool TEngineCache::ApplyOverrideCache(const std::string& folder) const {
  // Empty means OVERRIDECACHE is not set, so there is nothing to check.
  if (folder.empty()) return true;
  IEnvironment& environment = FEnvironment;
  // An existing folder must be writable; a missing one is created with its parents, and a path
  // through a regular file fails.
  if (IsFolder(environment, folder)) return environment.MayWrite(folder);
  return environment.CreateFolders(folder).Ok();
}

void TEngineCache::ApplyRulesAfterScript(const std::string& databasePath) {
  TVariableManager& variables = FVariables;
  IEnvironment& environment = FEnvironment;
  // Worked out once, so media pruning and state saving start from the same root.
  const std::string root = CacheRoot(StateFileAbsent(databasePath));

  // Cached media not to be kept: every sub-folder but OFFLINE goes.
  if (!FProduct.CacheSources.empty() && Upper(FProduct.CacheSources) == "FALSE" && FProduct.CacheMode == 2) {
    const std::string cache = root + FProduct.RevisionCode + "/";
    std::vector<TFolderEntry> entries;
    environment.ListFolder(cache, entries);
    for (const TFolderEntry& entry : entries) {
      if (entry.Kind == TFileKind::Folder && !SameText(entry.Name, "OFFLINE")) {
        DeleteFolderTree(environment, cache + entry.Name);
      }
    }
  }

  // The product state.
  if (SavingDisabled) return;
  // Saving uses CacheSubFolder, so in cache mode 3 it targets the alternate folder, while pruning
  // above used the revision folder.
  const std::string folder = root + CacheSubFolder() + "/";
  const bool compress = TextToBool(variables.GetValue("DRAV_COMPRESS_INSTALLER_CACHE"));
  const bool existed = IsFolder(environment, folder);
  // An existing folder gets the compression setting even when nothing is saved afterwards.
  if (existed) environment.SetFolderCompression(folder, compress);
  // Without persistent names nothing is saved and no folder is created.
  if (FPersistentNames.empty()) return;
  if (!existed) {
    // A folder that cannot be created ends the step without a log entry.
    if (!environment.CreateFolders(folder).Ok()) return;
    environment.SetFolderCompression(folder, compress);
  }
  const std::string statePath = folder + BaseNameOf(databasePath) + ".dat";
  // FullWriteRequested picks a full write; otherwise an update is made, which writes nothing when
  // no state file exists yet.
  TStatus saved = SaveStateFile(statePath, false, FullWriteRequested);
  // Nothing here shows a box; a state that could not be saved is at least on record.
  if (!saved.Ok()) FLog.Write("    The product state was not saved: " + saved.Message());
  // An update without a state file writes nothing; leave no empty folder behind for it.
  if (!existed) environment.RemoveFolder(folder);
}

}  // namespace setup
