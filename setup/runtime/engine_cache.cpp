#include "setup/runtime/engine_cache.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "setup/platform/registry_store.h"
#include "setup/platform/shell_folders.h"
#include "setup/platform/system_facts.h"
#include "setup/runtime/installed_products.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/support_folder.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool SameText(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// "/a/b/c/" and "/a/b/c" both give "c".
std::string LastFolderName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b/c/" and "/a/b/c" both give "/a/b/".
std::string ParentFolder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The engine executable of a cached product: "<base>", "<base>.exe" or another executable
// "<base>.<extension>" beside the state file.
bool ExecutableBeside(const fs::path& folder, const std::string& base) {
  std::error_code ec;
  if (fs::is_regular_file(folder / base, ec) || fs::is_regular_file(folder / (base + ".exe"), ec)) return true;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(base + ".", 0) != 0 || name.find('.', base.size() + 1) != std::string::npos) continue;
    if (it->is_regular_file(ec) && ::access(it->path().c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

std::string BaseNameOf(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

TEngineCache::TEngineCache(const TEngineCacheServices& services, TCachedProduct product)
    : FServices(services), FProduct(std::move(product)) {
  SourceDataFolder = FServices.State.EngineFolder + "data/";
}

std::string TEngineCache::RegisteredCacheFolder() const {
  std::string key = kCacheRegistrationKey + FProduct.ProductCode;
  if (FProduct.ProductCode.empty()) return "";
  for (THive hive : {THive::LocalMachine, THive::CurrentUser}) {
    if (auto value = FServices.Registry.ReadString(hive, key, "")) {
      if (!value->empty()) return *value;
    }
  }
  return "";
}

std::string TEngineCache::CacheRoot(bool allUsers) const {
  std::string overrideCache = FServices.Variables.GetValue("OVERRIDECACHE");
  if (!overrideCache.empty()) return WithTrailingSlash(overrideCache);
  std::string registered = RegisteredCacheFolder();
  // The folder name must be the revision code exactly: on Linux a name in another letter case is
  // another folder, and the cache path formed from the root would not be the registered one.
  if (!registered.empty() && !FProduct.RevisionCode.empty() && LastFolderName(registered) == FProduct.RevisionCode) {
    std::string parent = ParentFolder(registered);
    if (!parent.empty()) return parent;
  }
  if (allUsers) return FServices.Folders.Folder(TSpecialFolder::CommonAppData);
  std::string root = FServices.Folders.Folder(TSpecialFolder::LocalAppData);
  if (root.empty()) root = FServices.Folders.Folder(TSpecialFolder::RoamingAppData);
  if (root.empty()) {
    std::string desktop = FServices.Folders.Folder(TSpecialFolder::Desktop);
    if (!desktop.empty()) root = ParentFolder(desktop) + "Application Data/";
  }
  return root;
}

std::string TEngineCache::CacheSubFolder() const {
  return FProduct.CacheMode == 3 ? AlternateSubFolder : FProduct.RevisionCode;
}

std::string TEngineCache::StatePath(const std::string& root, const std::string& subFolder,
                                    const std::string& databasePath) const {
  return root + subFolder + "/" + BaseNameOf(databasePath) + ".dat";
}

bool TEngineCache::StateFileAbsent(const std::string& databasePath) const {
  return !Exists(StatePath(CacheRoot(false), CacheSubFolder(), databasePath));
}

std::string TEngineCache::DefaultTargetRoot() const {
  if (FServices.Facts.IsAdministrator()) return FServices.Folders.Folder(TSpecialFolder::ProgramFiles);
  return ParentFolder(FServices.Folders.Folder(TSpecialFolder::Documents));
}

TStateFileTarget TEngineCache::Target() {
  return TStateFileTarget{FServices.Variables, FServices.Components, FServices.PersistentNames,
                          PlatformSetting, RecordedDataFolder, FServices.State.DataFolder};
}

void TEngineCache::LoadStateFile(const std::string& path, bool merge, bool oldData) {
  TStateFileTarget target = Target();
  setup::LoadStateFile(path, merge, oldData, target);
}

bool TEngineCache::SaveStateFile(const std::string& path, bool omitDataFolder, bool full) {
  TStateFileTarget target = Target();
  return setup::SaveStateFile(path, omitDataFolder, full, target);
}

void TEngineCache::DefineBootstrapVariables(const std::string& databasePath) {
  TVariableManager& variables = FServices.Variables;
  TSetupState& state = FServices.State;
  const bool administrator = FServices.Facts.IsAdministrator();
  if (FServices.Components.Table.empty()) FServices.Components.Table = FProduct.ComponentTable;

  // 1. The instance file of a product installed as a further instance names it.
  const std::string instanceFile = state.EngineFolder + "instance.dat";
  const bool hasInstanceFile = Exists(instanceFile);
  if (hasInstanceFile) {
    TStringList lines = ReadLines(instanceFile);
    lines.resize(3);
    FProduct.ProductCode = lines[0];
    FProduct.RevisionCode = lines[1];
    FProduct.Title = lines[2];
  }
  state.ProductCode = FProduct.ProductCode;
  state.RevisionCode = FProduct.RevisionCode;

  // 2. to 5.
  variables.DefineVariable("PRODUCTCODE", FProduct.ProductCode, kReasonBootstrap);
  variables.DefineVariable("REVISIONCODE", FProduct.RevisionCode, kReasonBootstrap);
  const std::string defaultTarget = DefaultTargetRoot() + FProduct.Title + "/";
  const std::string engineCache = CacheRoot(administrator) + FProduct.RevisionCode + "/";
  variables.DefineVariable("ENGINECACHE", engineCache, kReasonBootstrap);
  variables.DefineVariable("UNINSTALLLINK", engineCache + fs::path(state.ExecutablePath).filename().string(),
                           kReasonBootstrap);
  state.DataFolder = SourceDataFolder;
  if (FProduct.CacheMode == 2) {
    CopySource = SourceDataFolder;
    state.DataFolder = engineCache;
  }
  variables.DefineVariable("DATADIR", state.DataFolder, kReasonBootstrap);

  // 6. and 7. What the installer service knows of the product.
  const bool installed = FServices.Products.QueryProductState(FProduct.ProductCode) == kInstallStateDefault;
  bool needsUpgrade = false;
  if (installed) {
    auto packageCode = FServices.Products.ProductInfo(FProduct.ProductCode, "PackageCode");
    needsUpgrade = packageCode && !SameText(*packageCode, FProduct.RevisionCode);
  }
  variables.DefineVariable("NEEDSUPGRADE", BoolToText(needsUpgrade), kReasonBootstrap);
  const bool loadOldData = needsUpgrade && FProduct.LoadOldData == "TRUE";
  const bool maintenance = !needsUpgrade && installed;
  variables.DefineVariable("MAINTENANCE", BoolToText(maintenance), kReasonBootstrap);

  // 8. and 9. The installed product's state, or a fresh selection.
  const std::string statePath = StatePath(CacheRoot(StateFileAbsent(databasePath)), FProduct.RevisionCode,
                                          databasePath);
  if (maintenance) {
    LoadStateFile(statePath, false, false);
    InstalledSelectedSize = FServices.Components.SelectedSize();
    const std::string companion = statePath.substr(0, statePath.size() - 4);
    if (Exists(companion + ".lnk")) OldPinList = ReadLines(companion + ".lnk");
    if (Exists(companion + ".par")) FServices.DeferredProperties = ReadLines(companion + ".par");
  } else {
    FServices.Components.ResetToPredefined();
    InstalledSelectedSize = 0;
    FServices.DeferredProperties.clear();
    variables.DefineVariable("TARGETDIR", defaultTarget, kReasonBootstrap);
    variables.DefineVariable("STARTMENU", FProduct.Title, kReasonBootstrap);
    variables.DefineVariable("ALLUSERS", BoolToText(administrator), kReasonBootstrap);
    LoadStateFile(statePath, false, false);
  }

  // 10. The state file left by an earlier version in its registered cache folder.
  FindOldStateFile();
  if (loadOldData && !OldStateFile.empty()) LoadStateFile(OldStateFile, false, true);
  if (!OldPinFile.empty()) OldPinList = ReadLines(OldPinFile);

  // 11.
  variables.DefineVariable("NEWINSTANCE", "FALSE", "Initialization");
  if (!hasInstanceFile && (maintenance || needsUpgrade)) {
    variables.DefineVariable("NEWINSTANCE", "TRUE", kReasonBootstrap);
  }
}

void TEngineCache::FindOldStateFile() {
  OldStateFile.clear();
  OldPinFile.clear();
  const std::string registered = RegisteredCacheFolder();
  if (!IsFolder(registered)) return;
  // Listing order is the order of the names, so that the choice does not depend on the file system.
  std::vector<fs::path> candidates;
  std::error_code ec;
  for (fs::directory_iterator it(registered, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (it->path().extension() != ".dat" || SameText(name, "instance.dat")) continue;
    candidates.push_back(it->path());
  }
  std::sort(candidates.begin(), candidates.end());
  if (candidates.size() == 1) {
    OldStateFile = candidates.front().string();
    return;
  }
  for (const fs::path& candidate : candidates) {
    const fs::path folder = candidate.parent_path();
    const std::string base = candidate.stem().string();
    if (!ExecutableBeside(folder, base)) continue;
    if (!Exists((folder / (base + ".res")).string()) || !Exists((folder / (base + ".msi")).string()) ||
        !Exists((folder / (base + ".par")).string())) {
      continue;
    }
    OldStateFile = candidate.string();
    if (Exists((folder / (base + ".lnk")).string())) OldPinFile = (folder / (base + ".lnk")).string();
    return;
  }
}

void TEngineCache::LoadInstalledState(const std::string& databasePath) {
  LoadStateFile(StatePath(CacheRoot(StateFileAbsent(databasePath)), FProduct.RevisionCode, databasePath),
                false, false);
}

bool TEngineCache::ApplyOverrideCache(const std::string& folder) const {
  if (folder.empty()) return true;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return ::access(folder.c_str(), W_OK) == 0;
  return fs::create_directories(folder, ec) && !ec;
}

void TEngineCache::ApplyRulesAfterScript(const std::string& databasePath) {
  TVariableManager& variables = FServices.Variables;
  const std::string root = CacheRoot(StateFileAbsent(databasePath));

  // 1. Cached media not to be kept: every sub-folder but OFFLINE goes.
  if (!FProduct.CacheSources.empty() && Upper(FProduct.CacheSources) == "FALSE" && FProduct.CacheMode == 2) {
    const fs::path cache = root + FProduct.RevisionCode;
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec) && !SameText(it->path().filename().string(), "OFFLINE")) {
        folders.push_back(it->path());
      }
    }
    for (const fs::path& folder : folders) DeleteFolderTree(folder.string());
  }

  // 2. The product state.
  if (SavingDisabled) return;
  const std::string folder = root + CacheSubFolder() + "/";
  const bool compress = TextToBool(variables.GetValue("DRAV_COMPRESS_INSTALLER_CACHE"));
  std::error_code ec;
  const bool existed = fs::is_directory(folder, ec);
  if (existed) SetFolderCompression(folder, compress);
  if (FServices.PersistentNames.empty()) return;
  if (!existed) {
    if (!fs::create_directories(folder, ec)) return;
    SetFolderCompression(folder, compress);
  }
  SaveStateFile(folder + BaseNameOf(databasePath) + ".dat", false, FullWriteRequested);
  // An update without a state file writes nothing; leave no empty folder behind for it.
  if (!existed) fs::remove(folder, ec);
}

namespace {
std::atomic<TEngineCache*> GCurrentEngineCache{nullptr};
}  // namespace

TEngineCache* CurrentEngineCache() { return GCurrentEngineCache.load(); }
void SetCurrentEngineCache(TEngineCache* cache) { GCurrentEngineCache.store(cache); }

void SetFolderCompression(const std::string& folder, bool on) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    int wanted = on ? (flags | FS_COMPR_FL) : (flags & ~FS_COMPR_FL);
    if (wanted != flags) ::ioctl(fd, FS_IOC_SETFLAGS, &wanted);
  }
  ::close(fd);
}

}  // namespace setup
