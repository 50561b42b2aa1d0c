/*
 * Builds and removes what an installed product leaves outside its files. TProductRegistration
 * derives the cache folder from the engine cache and the ALLUSERS variable, fills it with the
 * engine, the database and side files, and writes uninstall and cache registrations that point
 * into it. It can also take the cache and the registrations away again. ALLUSERS chooses the
 * local-machine or current-user hive and the cache root in the same way, so CacheFolder, Register
 * and InstalledCopyFolder agree on where to look; Unregister clears both hives regardless. All
 * state is read from the cache's product record, the setup state and the variables, and none of it
 * is kept here.
 */
#include "setup/runtime/product_registration.h"

#include <cctype>

#include "setup/platform/environment.h"
#include "setup/platform/registry_store.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

namespace {

// Case-insensitive: "true" and "True" count, as does "-1"; "1", an empty text and anything else do
// not.
bool IsTrue(const std::string& text) {
  std::string upper;
  for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "TRUE" || upper == "-1";
}

// With no '/', npos + 1 wraps to 0 and the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Keeps the trailing '/': "/opt/app/setup" gives "/opt/app/". A path without '/' gives an empty
// folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Each line ends with "\r\n"; an empty list gives an empty text.
std::string Lines(const TStringList& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

// Reads the leading digits of each part, skips whatever follows up to the next '.', and steps over
// it. "2.15.3" gives 2 and 15, "v3.1" gives 0 (no leading digit) and 1, and "7" gives 7 and 0.
void VersionNumbers(const std::string& version, unsigned& major, unsigned& minor) {
  unsigned parts[2] = {0, 0};
  std::size_t at = 0;
  for (unsigned& part : parts) {
    while (at < version.size() && std::isdigit(static_cast<unsigned char>(version[at])))
      part = part * 10 + static_cast<unsigned>(version[at++] - '0');
    while (at < version.size() && version[at] != '.') ++at;
    if (at < version.size()) ++at;
  }
  major = parts[0];
  minor = parts[1];
}

TProductRegistration::TProductRegistration(IEngineCache& cache, TVariableManager& variables,
                                           TSetupState& state, IEnvironment& environment)
    : FCache(cache), FVariables(variables), FState(state), FEnvironment(environment) {}

std::string TProductRegistration::CacheFolder() const {
  return FCache.CacheRoot(IsTrue(FVariables.GetValue("ALLUSERS"))) + FCache.CacheSubFolder() + "/";
}

std::string TProductRegistration::InstalledCopyFolder() const {
  // A non-empty override wins over the registry and gets a trailing '/'.
  if (!FState.DataPathOverride.empty()) {
    std::string folder = FState.DataPathOverride;
    if (folder.back() != '/') folder += '/';
    return folder;
  }
  const THive hive = IsTrue(FVariables.GetValue("ALLUSERS")) ? THive::LocalMachine : THive::CurrentUser;
  // Looks under the title key, where Register writes UninstallString as the quoted engine path
  // followed by its arguments.
  std::string command =
      FEnvironment.Registry()
          .ReadString(hive, std::string("SOFTWARE") + kUninstallKey + FVariables.GetValue("TITLE"),
                      "UninstallString")
          .value_or("");
  if (command.empty()) return {};
  // Drops the first quote and everything from the next one. "\"/opt/c/setup\" REMOVE=TRUE
  // MODIFY=FALSE" becomes "/opt/c/setup", whose folder is "/opt/c/". An unquoted command is cut at
  // its last '/' as it stands.
  const std::size_t quote = command.find('"');
  if (quote != std::string::npos) {
    command.erase(quote, 1);
    const std::size_t next = command.find('"', quote);
    if (next != std::string::npos) command.erase(next);
  }
  return FolderOf(command);
}

std::string TProductRegistration::SourcesIn(const std::string& folder) const {
  if (folder.empty()) return {};
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  // The marker is a file named after the product's revision code.
  const std::string& marker = FCache.Product().RevisionCode;
  if (IsFile(FEnvironment, base + marker)) return base;
  if (IsFile(FEnvironment, base + "data/" + marker)) return base + "data/";
  return {};
}

void TProductRegistration::MarkAdvertised(bool advertised) {
  // The advertisement marker is a folder inside the cache. Its compression follows the same
  // variable as PopulateCache.
  const std::string folder = CacheFolder() + "__ad";
  if (advertised) {
    FEnvironment.CreateFolders(folder);
    if (IsTrue(FVariables.GetValue("DRAV_COMPRESS_INSTALLER_CACHE")))
      FEnvironment.SetFolderCompression(folder, true);
  } else if (IsFolder(FEnvironment, folder)) {
    FEnvironment.RemoveFolder(folder);
  }
}

void TProductRegistration::PopulateCache(const std::string& preparedDatabase,
                                         const TStringList& deferredProperties, const TStringList& pinList,
                                         const std::string& language) {
  const std::string cache = CacheFolder();
  const std::string base = FState.BaseName;
  FEnvironment.CreateFolders(cache);
  if (IsTrue(FVariables.GetValue("DRAV_COMPRESS_INSTALLER_CACHE")))
    FEnvironment.SetFolderCompression(cache, true);
  // Cache mode 2 adds an empty file named after the product code; RemoveCache deletes that file
  // before the tree.
  if (FCache.Product().CacheMode == 2) FEnvironment.WriteFile(cache + FCache.Product().ProductCode, "", 0644);
  // Without a prepared database, the engine folder's own package is copied.
  const std::string database =
      preparedDatabase.empty() ? FState.EngineFolder + base + ".msi" : preparedDatabase;
  const std::pair<std::string, std::string> copies[] = {
      {FState.ExecutablePath, NameOf(FState.ExecutablePath)}, {database, base + ".msi"},
      {FState.EngineFolder + base + ".res", base + ".res"},   {FState.EngineFolder + "wdm.lib", "wdm.lib"},
      {FState.EngineFolder + "setup.bmp", "setup.bmp"},
  };
  for (const auto& [source, name] : copies) {
    // A missing source is skipped. So is a file already at its cache place, as when the engine
    // runs from the cache, which avoids copying a file onto itself.
    if (!IsFile(FEnvironment, source) || source == cache + name) continue;
    // A read-only copy of an earlier run is replaced all the same.
    if (PathExists(FEnvironment, cache + name)) FEnvironment.AddPermissions(cache + name, 0200);
    FEnvironment.CopyFile(source, cache + name);
  }
  FCache.SaveStateFile(cache + base + ".dat", false, true);
  FEnvironment.WriteFile(cache + base + ".par", Lines(deferredProperties), 0644);
  FEnvironment.WriteFile(cache + base + ".lnk", Lines(pinList), 0644);
  // An empty language removes a language file left by an earlier run rather than writing an empty
  // one.
  if (language.empty()) {
    if (PathExists(FEnvironment, cache + base + ".lan")) FEnvironment.RemoveFile(cache + base + ".lan");
  } else {
    FEnvironment.WriteFile(cache + base + ".lan", language + "\r\n", 0644);
  }
  // Marked as saved only after the state file and the lists are written.
  FCache.SetStateSaved();
}

void TProductRegistration::RemoveCache() {
  // Exactly "TRUE", case-sensitive, unlike the IsTrue test used for ALLUSERS.
  if (FVariables.GetValue("SAVEDATA") != "TRUE") {
    const std::string cache = CacheFolder();
    if (FCache.Product().CacheMode == 2 && PathExists(FEnvironment, cache + FCache.Product().ProductCode))
      FEnvironment.RemoveFile(cache + FCache.Product().ProductCode);
    // The running engine may live in the folder: Linux removes a running program's file all the same.
    FEnvironment.RemoveTree(cache);
  }
  // The cache counts as removed even when SAVEDATA kept it.
  FCache.SetCacheRemoved();
}

void TProductRegistration::Register(const TRegistrationTexts& texts) {
  IRegistry& registry = FEnvironment.Registry();
  const THive hive = IsTrue(FVariables.GetValue("ALLUSERS")) ? THive::LocalMachine : THive::CurrentUser;
  const std::string cache = CacheFolder();
  const std::string engine = NameOf(FState.ExecutablePath);
  const std::string title = FVariables.GetValue("TITLE");
  const TCachedProduct& product = FCache.Product();
  unsigned major = 0, minor = 0;
  // A DisplayVersion of "2.15.3" gives VersionMajor 2 and VersionMinor 15 in both keys below.
  VersionNumbers(texts.DisplayVersion, major, minor);

  // The key named after the product code gets only an UninstallString: the unquoted cache path of
  // the base name. The title key gets the full set, which InstalledCopyFolder reads back.
  const std::string byCode = std::string("SOFTWARE") + kUninstallKey + product.ProductCode;
  registry.WriteValue(hive, byCode, "UninstallString", TRegValue::String(cache + FState.BaseName));
  const std::string byTitle = std::string("SOFTWARE") + kUninstallKey + title;
  const std::pair<const char*, std::string> values[] = {
      {"DisplayIcon", cache + engine},
      {"DisplayName", title},
      {"UninstallString", "\"" + cache + engine + "\" REMOVE=TRUE MODIFY=FALSE"},
      {"ModifyPath", cache + engine},
      {"Publisher", texts.Publisher},
      {"Contact", texts.Contact},
      {"HelpLink", texts.HelpLink},
      {"URLUpdateInfo", texts.UpdateInfo},
      {"Comments", texts.Comments},
      {"DisplayVersion", texts.DisplayVersion},
  };
  for (const auto& [name, text] : values) registry.WriteValue(hive, byTitle, name, TRegValue::String(text));
  registry.WriteValue(hive, byTitle, "VersionMajor", TRegValue::DWord(major));
  registry.WriteValue(hive, byTitle, "VersionMinor", TRegValue::DWord(minor));
  registry.WriteValue(hive, byTitle, "InstallLocation",
                      TRegValue::String(FVariables.ExpandPath("$TARGETDIR$")));

  // The cache registration's default value (empty name) holds the cache folder.
  const std::string identity = std::string(kCacheRegistrationKey) + product.ProductCode;
  registry.WriteValue(hive, identity, "VersionMajor", TRegValue::DWord(major));
  registry.WriteValue(hive, identity, "VersionMinor", TRegValue::DWord(minor));
  registry.WriteValue(hive, identity, "", TRegValue::String(cache));
  // Three lines, each ending in "\r\n": product code, revision code and title.
  FEnvironment.WriteFile(cache + "instance.dat",
                         product.ProductCode + "\r\n" + product.RevisionCode + "\r\n" + title + "\r\n", 0644);
}

void TProductRegistration::Unregister() {
  IRegistry& registry = FEnvironment.Registry();
  const TCachedProduct& product = FCache.Product();
  // Deletes the key, then its parents below SOFTWARE that it leaves without values and sub-keys:
  // on this system nothing but the engine's registrations lives there.
  auto remove = [&registry](THive hive, std::string key) {
    // An absent key is left alone, and its parents are not examined.
    if (!registry.KeyExists(hive, key)) return;
    registry.DeleteKey(hive, key, true);
    // Cuts off one level at a time and deletes a parent only while it has no sub-keys and no
    // values, stopping at the first one that has some. In keys built from "SOFTWARE" plus
    // kUninstallKey, the backslash after "SOFTWARE" is at index 8, so the bound slash > 8 keeps
    // "SOFTWARE" itself. For "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Demo" the
    // deletion reaches at most "SOFTWARE\Microsoft".
    for (std::size_t slash = key.find_last_of('\\'); slash != std::string::npos && slash > 8;
         slash = key.find_last_of('\\')) {
      key.erase(slash);
      if (!registry.ListSubKeys(hive, key).empty() || !registry.ListValues(hive, key).empty()) break;
      registry.DeleteKey(hive, key, false);
    }
  };
  // Both hives are cleared, whatever ALLUSERS was at registration.
  for (THive hive : {THive::LocalMachine, THive::CurrentUser}) {
    remove(hive, std::string("SOFTWARE") + kUninstallKey + FVariables.GetValue("TITLE"));
    // On Windows the installer service removes this one with the product.
    remove(hive, std::string("SOFTWARE") + kUninstallKey + product.ProductCode);
    remove(hive, std::string(kCacheRegistrationKey) + product.ProductCode);
  }
}

}  // namespace setup
