/*
 * Turns a package's actions into a plan of file-system steps. Each active action goes to a
 * planning member chosen by its command text, which adds steps and records the manifest items the
 * installation leaves, along with replaced files, notes and the space needed per folder. Sets of
 * planned folders, existing folders, planned files and removed files let every step see the file
 * system as earlier steps of the same plan leave it. Remove mode, and components deselected
 * through REMOVE, instead undo items of the previous manifest in reverse order. Plan is the entry
 * point and points the planner at the plan it fills.
 */
#include "setup/installer/install_plan.h"

#include <algorithm>
#include <cctype>

#include "setup/installer/file_hash.h"

namespace setup::installer {

namespace {

// Used for case-insensitive comparison of properties and component names.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Expects an absolute path: /a gives /, and /a/b gives /a.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// With no slash, npos + 1 wraps to 0 and the whole text is the name.
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Avoids a doubled slash when joining onto the root.
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool HasMask(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Both slash kinds separate parts, and leading, doubled or trailing separators give empty parts:
// /a//b/ gives "", a, "", b, "".
std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

TStatus Refused(const std::string& message) { return TStatus::Error(TStatusCode::InvalidArgument, message); }

}  // namespace

// Returns nothing for relative input. Otherwise it drops empty and . parts and resolves .. without
// touching the file system, never climbing above the root: \a\.\b\..\..\..\c gives /c.
std::string NormalAbsolutePath(const std::string& path) {
  if (path.empty() || (path[0] != '/' && path[0] != '\\')) return {};
  std::vector<std::string> kept;
  for (const std::string& part : SplitParts(path)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::string normal;
  for (const std::string& part : kept) normal += "/" + part;
  // A path whose parts all resolve away is the root.
  return normal.empty() ? "/" : normal;
}

// Any .. rejects the whole path instead of being resolved, so the result cannot leave the folder
// it is joined to: a/./b gives a/b. Absolute or empty input also gives nothing.
std::string SafeRelativePath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return {};
  std::string normal;
  for (const std::string& part : SplitParts(path)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") return {};
    normal += (normal.empty() ? "" : "/") + part;
  }
  return normal;
}

// Letters are case-insensitive, and letters other than a, c, o, e and d are ignored, so the
// default omus sets only Older.
TReinstallMode TReinstallMode::FromLetters(const std::string& letters) {
  TReinstallMode mode;
  for (char c : letters) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'a':
        mode.Always = true;
        break;
      case 'c':
        mode.Checksum = true;
        break;
      case 'o':
        mode.Older = true;
        break;
      case 'e':
        mode.OlderOrEqual = true;
        break;
      case 'd':
        mode.Different = true;
        break;
      default:
        break;
    }
  }
  return mode;
}

// Ties the command text in a package to the plan action's name and description and to the member
// that plans it. A null member marks a kind that is known but cannot be planned.
struct TPlanner::TActionKind {
  const char* Command;
  const char* Name;
  const char* Description;
  TStatus (TPlanner::*PlanAction)(const TActionRow&, TPlanAction&);
};

const TPlanner::TActionKind* TPlanner::FindActionKind(const std::string& command) {
  // Actions without a way to plan them are known kinds this service cannot carry out yet: a
  // package that switches one on fails rather than reporting work that was not done.
  static const TActionKind Kinds[] = {
      {"Install Files", "InstallFiles", "Copying new files", &TPlanner::PlanInstallFiles},
      {"Create Folder", "CreateFolders", "Creating folders", &TPlanner::PlanCreateFolder},
      {"Copy/Move Local Files", "MoveFiles", "Moving files", &TPlanner::PlanCopyMove},
      {"Delete Files", "RemoveFiles", "Removing files", &TPlanner::PlanDeleteFiles},
      {"Install Assembly", "MsiPublishAssemblies", "Publishing assembly information",
       &TPlanner::PlanNoEffect},
      {"Create ODBC DSN", "InstallODBC", "Installing ODBC components", &TPlanner::PlanNoEffect},
      {"Install ODBC Driver", "InstallODBC", "Installing ODBC components", &TPlanner::PlanNoEffect},
      {"Write Registry", "WriteRegistryValues", "Writing registry values", nullptr},
      {"Create Shortcut", "CreateShortcuts", "Creating shortcuts", nullptr},
      {"Advertised Shortcut", "CreateShortcuts", "Creating shortcuts", nullptr},
      {"Create File Type", "RegisterProgIdInfo", "Registering program identifiers", nullptr},
      {"Advertised File Type", "RegisterProgIdInfo", "Registering program identifiers", nullptr},
      {"Edit INI File", "WriteIniValues", "Writing INI file values", nullptr},
      {"Set Environment", "WriteEnvironmentStrings", "Updating environment strings", nullptr},
      {"Control Service", "StartServices", "Starting services", nullptr},
      {"Install Service", "InstallServices", "Installing new services", nullptr},
  };
  // Exact, case-sensitive comparison; the first matching row wins.
  for (const TActionKind& kind : Kinds) {
    if (command == kind.Command) return &kind;
  }
  return nullptr;
}

// REINSTALLMODE falls back to omus only when the property is absent; a set but empty value gives a
// mode with no flags.
TPlanner::TPlanner(IEnvironment& environment, const TPropertySet& properties, const TPackage& package,
                   const TManifest& previous, TInstallMode mode, bool rollback)
    : FEnvironment(environment),
      FProperties(properties),
      FPackage(package),
      FPrevious(previous),
      FMode(mode),
      FRollback(rollback),
      FReinstall(TReinstallMode::FromLetters(properties.Has("REINSTALLMODE") ? properties.Get("REINSTALLMODE")
                                                                             : "omus")) {
  // REMOVE is a comma-separated list of components to leave out, each trimmed of spaces, tabs and
  // quotes and upper-cased: ' Core, "Docs" ,' gives CORE and DOCS. ALL, in any case, adds nothing
  // here.
  const std::string remove = properties.Get("REMOVE");
  if (Upper(remove) != "ALL") {
    std::string item;
    // Running to i == size closes the last item without a trailing comma.
    for (std::size_t i = 0; i <= remove.size(); ++i) {
      if (i == remove.size() || remove[i] == ',') {
        const std::size_t first = item.find_first_not_of(" \t\"");
        const std::size_t last = item.find_last_not_of(" \t\"");
        if (first != std::string::npos) FDeselected.push_back(Upper(item.substr(first, last - first + 1)));
        item.clear();
      } else {
        item += remove[i];
      }
    }
  }
}

// Compares dot-separated fields numerically from the left, skipping non-digits inside a field and
// reading a missing field as 0. So 1.2 equals 1.2.0, 1.10 beats 1.9, and 1.2b reads as 1.2. The
// result is -1, 0 or 1.
int TPlanner::CompareVersions(const std::string& left, const std::string& right) {
  std::size_t i = 0, j = 0;
  while (i < left.size() || j < right.size()) {
    unsigned long long a = 0, b = 0;
    while (i < left.size() && left[i] != '.') {
      if (std::isdigit(static_cast<unsigned char>(left[i])))
        a = a * 10 + static_cast<unsigned>(left[i] - '0');
      ++i;
    }
    while (j < right.size() && right[j] != '.') {
      if (std::isdigit(static_cast<unsigned char>(right[j])))
        b = b * 10 + static_cast<unsigned>(right[j] - '0');
      ++j;
    }
    if (a != b) return a < b ? -1 : 1;
    // Steps over the dot that ended each field.
    if (i < left.size()) ++i;
    if (j < right.size()) ++j;
  }
  return 0;
}

// Case-insensitive match in which ? takes one character and * any run. *.* matches every name,
// including names without a dot.
bool TPlanner::MatchesMask(const std::string& name, const std::string& mask) {
  if (mask == "*.*" || mask == "*") return true;
  // Iterative wildcard match with one back-tracking point.
  std::size_t n = 0, m = 0, star = std::string::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && same(mask[m], name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// A component is deselected when its upper-cased name equals a REMOVE entry or lies below one with
// a backslash between levels, so CORE also covers Core\Help.
bool TPlanner::IsDeselected(const std::string& component) const {
  const std::string name = Upper(component);
  for (const std::string& deselected : FDeselected) {
    if (name == deselected || name.rfind(deselected + "\\", 0) == 0) return true;
  }
  return false;
}

// When passedAs is positive, a property P<header>_<passedAs> overrides the parameter; for header
// A3 and passedAs 2 that is PA3_2. Otherwise the 1-based k-th parameter is expanded through the
// properties, and a missing one gives an empty string.
std::string TPlanner::Parameter(const TActionRow& action, int k, int passedAs) const {
  if (passedAs > 0) {
    const std::string name = "P" + action.Header + "_" + std::to_string(passedAs);
    if (FProperties.Has(name)) return FProperties.Get(name);
  }
  const std::size_t index = static_cast<std::size_t>(k - 1);
  return index < action.Parameters.size() ? FProperties.Expand(action.Parameters[index]) : std::string();
}

// SourceDir, then SRCDIR, when either gives an absolute path; otherwise the data folder beside the
// package file, so /pkg/app.pkg reads from /pkg/data.
std::string TPlanner::DataFolder() const {
  for (const char* name : {"SourceDir", "SRCDIR"}) {
    std::string folder = NormalAbsolutePath(FProperties.Get(name));
    if (!folder.empty()) return folder;
  }
  return Join(FolderOf(NormalAbsolutePath(FPackage.Path)), "data");
}

// Items are unique by kind and path: a later item replaces an earlier one in place and keeps its
// index, which plan steps store in Item.
int TPlanner::KeepItem(TManifestItem item) {
  for (std::size_t i = 0; i < FPlan->Items.size(); ++i) {
    if (FPlan->Items[i].Kind == item.Kind && FPlan->Items[i].Path == item.Path) {
      FPlan->Items[i] = std::move(item);
      return static_cast<int>(i);
    }
  }
  FPlan->Items.push_back(std::move(item));
  return static_cast<int>(FPlan->Items.size() - 1);
}

// Planned creations count as present and planned removals as absent before the real file system is
// asked.
bool TPlanner::ExistsAfterEarlierSteps(const std::string& path) const {
  if (FPlannedFolders.count(path) || FPlannedFiles.count(path)) return true;
  if (FRemovedFiles.count(path)) return false;
  return PathExists(FEnvironment, path);
}

// Plans the creation of each missing folder from the root down and caches what it finds. An
// existing folder carries its item over from the previous manifest. Anything else in the way
// refuses the plan: a file, or a dangling link that only the no-follow query sees.
TStatus TPlanner::EnsureFolder(const std::string& folder, const TActionRow& action, TPlanAction& planned) {
  if (FPlannedFolders.count(folder) || FExistingFolders.count(folder)) return {};
  std::string prefix;
  for (const std::string& part : SplitParts(folder)) {
    if (part.empty()) continue;
    prefix += "/" + part;
    if (FPlannedFolders.count(prefix) || FExistingFolders.count(prefix)) continue;
    const TFileInfo info = FEnvironment.FileInfo(prefix, true);
    if (info.Kind == TFileKind::Folder) {
      FExistingFolders.insert(prefix);
      if (const TManifestItem* item = FPrevious.Find(TManifestKind::Folder, prefix)) KeepItem(*item);
      continue;
    }
    if (info.Exists() || FEnvironment.FileInfo(prefix, false).Exists())
      return Refused("Cannot create the folder " + prefix + ": something else is in its place");
    FPlannedFolders.insert(prefix);
    TManifestItem item;
    item.Kind = TManifestKind::Folder;
    item.Path = prefix;
    item.Component = action.Component;
    item.Action = action.Header;
    KeepItem(item);
    planned.Steps.push_back(TPlanStep{std::make_unique<TCreateFolderOperation>(prefix), "Folder: " + prefix});
  }
  return {};
}

void TPlanner::PlaceFile(const std::string& source, const std::string& target, const std::string& sha256,
                         std::uint64_t size, const TManifestItem* item, TPlanAction& planned) {
  // A target that exists now is listed as replaced, unless it sits in a folder this plan creates
  // or is already planned for removal. Either way it moves from the removed set to the planned
  // set.
  const bool existed = !FPlannedFolders.count(FolderOf(target)) && PathExists(FEnvironment, target) &&
                       !FRemovedFiles.count(target);
  if (existed) FPlan->Replaced.push_back(target);
  FPlannedFiles.insert(target);
  FRemovedFiles.erase(target);
  auto operation = std::make_unique<TPlaceFileOperation>(source, target, FRollback, sha256, size);
  TPlanStep step;
  step.Placed = operation.get();
  step.Operation = std::move(operation);
  step.ActionData =
      "File: " + NameOf(target) + ", Directory: " + FolderOf(target) + ", Size: " + std::to_string(size);
  // Only callers that pass an item get its manifest index on the step; restoring a moved file
  // passes none.
  if (item) step.Item = KeepItem(*item);
  // The space is counted where the file will be, at the deepest folder that exists now.
  std::string folder = FolderOf(target);
  while (folder != "/" && !FExistingFolders.count(folder)) {
    if (!FPlannedFolders.count(folder) && IsFolder(FEnvironment, folder)) {
      FExistingFolders.insert(folder);
      break;
    }
    folder = FolderOf(folder);
  }
  FPlan->SpaceNeeded[folder] += size;
  planned.Steps.push_back(std::move(step));
}

void TPlanner::RemoveFile(const std::string& path, TPlanAction& planned) {
  // Skipped when the path is already planned for removal or nothing, not even a dangling link, is
  // there.
  if (FRemovedFiles.count(path) || !FEnvironment.FileInfo(path, false).Exists()) return;
  FRemovedFiles.insert(path);
  FPlannedFiles.erase(path);
  FPlan->Replaced.push_back(path);
  planned.Steps.push_back(TPlanStep{std::make_unique<TRemoveFileOperation>(path, FRollback),
                                    "File: " + NameOf(path) + ", Directory: " + FolderOf(path)});
}

// Only the last part may hold * or ?. Without them, the path itself is returned when it is a file
// or link. The root, relative patterns and a folder that cannot be listed match nothing.
std::vector<std::string> TPlanner::MatchingFiles(const std::string& pattern) {
  std::vector<std::string> files;
  const std::string path = NormalAbsolutePath(pattern);
  if (path.empty() || path == "/") return files;
  const std::string mask = NameOf(path);
  if (!HasMask(mask)) {
    const TFileKind kind = FEnvironment.FileInfo(path, false).Kind;
    if (kind == TFileKind::File || kind == TFileKind::Link) files.push_back(path);
    return files;
  }
  std::vector<TFolderEntry> entries;
  if (!FEnvironment.ListFolder(FolderOf(path), entries).Ok()) return files;
  for (const TFolderEntry& entry : entries) {
    if ((entry.Kind == TFileKind::File || entry.Kind == TFileKind::Link) && MatchesMask(entry.Name, mask))
      files.push_back(Join(FolderOf(path), entry.Name));
  }
  return files;
}

TStatus TPlanner::PlanInstallFiles(const TActionRow& action, TPlanAction& planned) {
  // The target folder is parameter 3, with no property override. Each file row of this action
  // whose component is selected goes below it and is read from the data folder.
  const std::string targetFolder = NormalAbsolutePath(Parameter(action, 3, 0));
  if (targetFolder.empty())
    return Refused("Install Files (" + action.Header + ") has no absolute target folder: \"" +
                   Parameter(action, 3, 0) + "\"");
  const std::string dataFolder = DataFolder();
  const bool patch = FMode == TInstallMode::Patch;
  for (const TFileRow& file : FPackage.Files) {
    if (file.Action != action.Header) continue;
    if (IsDeselected(file.Component)) continue;
    const std::string relativeTarget = SafeRelativePath(file.Target);
    const std::string relativeSource = SafeRelativePath(file.Source);
    // A single row that escapes its folder refuses the whole plan.
    if (relativeTarget.empty() || relativeSource.empty())
      return Refused("The file " + file.File + " of the package names a place outside its folder: \"" +
                     (relativeTarget.empty() ? file.Target : file.Source) + "\"");
    const std::string target = Join(targetFolder, relativeTarget);
    const std::string source = Join(dataFolder, relativeSource);
    // Nothing below the target folder may be a link: a file would be written where it points.
    std::string folder = targetFolder;
    const std::vector<std::string> parts = SplitParts(relativeTarget);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      folder = Join(folder, parts[i]);
      if (FEnvironment.FileInfo(folder, false).Kind == TFileKind::Link)
        return Refused("The file " + target + " would be written through the link " + folder);
    }
    const TFileInfo targetInfo = FEnvironment.FileInfo(target, false);
    if (targetInfo.Kind == TFileKind::Folder)
      return Refused("Cannot install the file " + target + ": a folder is in its place");

    const TManifestItem* previous = FPrevious.Find(TManifestKind::File, target);
    // Install, patch, the a flag, a missing target, or one removed earlier in this plan place the
    // file unconditionally; otherwise the REINSTALLMODE flags below decide.
    bool place = !targetInfo.Exists() || FRemovedFiles.count(target) || FMode == TInstallMode::Install ||
                 patch || FReinstall.Always;
    // With the c flag, a target that cannot be read or whose digest differs from the package's is
    // replaced.
    if (!place && FReinstall.Checksum) {
      std::string bytes;
      place = !FEnvironment.ReadFile(target, bytes).Ok() || Sha256Hex(bytes) != file.Sha256;
    }
    // Version flags compare the previous manifest's version with the package's: with o, previous
    // 1.2 against package 1.3 gives order -1 and the file is placed. Without both versions, a
    // changed package digest places the file only when the file on disk still has the previous
    // digest.
    if (!place && (FReinstall.Older || FReinstall.OlderOrEqual || FReinstall.Different)) {
      if (previous && !previous->Version.empty() && !file.Version.empty()) {
        const int order = CompareVersions(previous->Version, file.Version);
        place = (FReinstall.Older && order < 0) || (FReinstall.OlderOrEqual && order <= 0) ||
                (FReinstall.Different && order != 0);
      } else if (previous && previous->Sha256 != file.Sha256) {
        std::string bytes;
        place = FEnvironment.ReadFile(target, bytes).Ok() && Sha256Hex(bytes) == previous->Sha256;
      }
    }
    TManifestItem item;
    item.Kind = TManifestKind::File;
    item.Path = target;
    item.Component = file.Component;
    item.Action = action.Header;
    item.Source = source;
    item.Size = file.Size;
    item.Sha256 = file.Sha256;
    item.Version = file.Version;
    // A file left alone keeps its previous manifest entry when there is one, so its recorded
    // source and version stay those of the earlier installation.
    if (!place) {
      KeepItem(previous ? *previous : item);
      continue;
    }
    if (TStatus status = EnsureFolder(FolderOf(target), action, planned); !status.Ok()) return status;
    PlaceFile(source, target, file.Sha256, file.Size, &item, planned);
  }
  return {};
}

TStatus TPlanner::PlanCreateFolder(const TActionRow& action, TPlanAction& planned) {
  // The folder is parameter 1, or property P<header>_1.
  const std::string folder = NormalAbsolutePath(Parameter(action, 1, 1));
  if (folder.empty())
    return Refused("Create Folder (" + action.Header + ") names no absolute folder: \"" +
                   Parameter(action, 1, 1) + "\"");
  return EnsureFolder(folder, action, planned);
}

TStatus TPlanner::PlanCopyMove(const TActionRow& action, TPlanAction& planned) {
  // The source is parameter 1 (or P<header>_1) and the target is parameter 3 (or P<header>_2).
  // Parameter 2 means move when it reads MOVE, TRUE or 1 in any case.
  const std::string sourceText = Parameter(action, 1, 1);
  const std::string targetText = Parameter(action, 3, 2);
  const std::string source = NormalAbsolutePath(sourceText);
  const std::string target = NormalAbsolutePath(targetText);
  if (source.empty() || target.empty())
    return Refused("Copy/Move Local Files (" + action.Header + ") needs an absolute source and target: \"" +
                   sourceText + "\", \"" + targetText + "\"");
  const std::string how = Upper(Parameter(action, 2, 0));
  const bool move = how == "MOVE" || how == "TRUE" || how == "1";

  // Pairs of source file and target file.
  std::vector<std::pair<std::string, std::string>> pairs;
  // The target counts as a folder when it is one now or its text ends in a separator. Only a
  // single-file source uses this, because folder and mask sources always go below the target.
  const bool intoFolder =
      IsFolder(FEnvironment, target) || targetText.back() == '/' || targetText.back() == '\\';
  // A folder source is copied whole, keeping its layout below the target. Entries other than files
  // and folders are left out.
  if (IsFolder(FEnvironment, source)) {
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
      const std::string relative = pending.back();
      pending.pop_back();
      std::vector<TFolderEntry> entries;
      FEnvironment.ListFolder(relative.empty() ? source : Join(source, relative), entries);
      for (const TFolderEntry& entry : entries) {
        const std::string below = relative.empty() ? entry.Name : relative + "/" + entry.Name;
        if (entry.Kind == TFileKind::Folder) pending.push_back(below);
        if (entry.Kind == TFileKind::File) pairs.emplace_back(Join(source, below), Join(target, below));
      }
    }
  } else if (HasMask(NameOf(source))) {
    for (const std::string& file : MatchingFiles(source))
      pairs.emplace_back(file, Join(target, NameOf(file)));
  } else if (IsFile(FEnvironment, source)) {
    pairs.emplace_back(source, intoFolder ? Join(target, NameOf(source)) : target);
  } else if (!move) {
    // A file that an earlier action of this call installs is copied from where that action takes it.
    for (const TManifestItem& item : FPlan->Items) {
      if (item.Kind == TManifestKind::File && item.Path == source) {
        pairs.emplace_back(item.Source, intoFolder ? Join(target, NameOf(source)) : target);
        break;
      }
    }
  }
  if (pairs.empty()) {
    FPlan->Notes.push_back("Copy/Move Local Files (" + action.Header + "): nothing matches " + source);
    return {};
  }
  // Sorting fixes the step order regardless of listing order, and a pair whose source and target
  // are equal is skipped.
  std::sort(pairs.begin(), pairs.end());
  for (const auto& [from, to] : pairs) {
    if (from == to) continue;
    if (FEnvironment.FileInfo(to, false).Kind == TFileKind::Folder)
      return Refused("Cannot copy " + from + ": a folder is in the place of " + to);
    if (TStatus status = EnsureFolder(FolderOf(to), action, planned); !status.Ok()) return status;
    TManifestItem item;
    // Moves become Moved items so that removal can bring the file back to its source. Copies are
    // plain file items and carry no digest.
    item.Kind = move ? TManifestKind::Moved : TManifestKind::File;
    item.Path = to;
    item.Component = action.Component;
    item.Action = action.Header;
    item.Source = from;
    item.Size = FEnvironment.FileInfo(from).Size;
    PlaceFile(from, to, std::string(), item.Size, &item, planned);
    if (move) RemoveFile(from, planned);
  }
  return {};
}

// A true parameter 3 deletes the matching files now. A true parameter 4 records the pattern, so
// that removing the installation later deletes whatever matches then. TRUE, 1 and -1 count as true
// in any case.
TStatus TPlanner::PlanDeleteFiles(const TActionRow& action, TPlanAction& planned) {
  const std::string patternText = Parameter(action, 1, 1);
  const std::string pattern = NormalAbsolutePath(patternText);
  if (pattern.empty() || pattern == "/")
    return Refused("Delete Files (" + action.Header + ") names no absolute path: \"" + patternText + "\"");
  auto truth = [](const std::string& text) {
    const std::string upper = Upper(text);
    return upper == "TRUE" || upper == "1" || upper == "-1";
  };
  if (truth(Parameter(action, 3, 0))) {
    for (const std::string& file : MatchingFiles(pattern)) RemoveFile(file, planned);
  }
  if (truth(Parameter(action, 4, 0))) {
    TManifestItem item;
    item.Kind = TManifestKind::DeleteAtRemoval;
    item.Path = pattern;
    item.Component = action.Component;
    item.Action = action.Header;
    KeepItem(item);
  }
  return {};
}

// Kinds accepted with nothing to do here leave only a note and an empty plan action.
TStatus TPlanner::PlanNoEffect(const TActionRow& action, TPlanAction&) {
  FPlan->Notes.push_back(action.Command + " (" + action.Header + ") has no effect on this system.");
  return {};
}

void TPlanner::PlanRemoval(const std::vector<TManifestItem>& items, TPlanAction& planned) {
  // Reverse order removes files and inner folders before the parent folders that EnsureFolder
  // listed ahead of them.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const TManifestItem& item = *it;
    switch (item.Kind) {
      case TManifestKind::File:
        RemoveFile(item.Path, planned);
        break;
      case TManifestKind::Moved:
        // A moved file returns to its source only when it is still a plain file, the source is
        // free after earlier steps, and the source's folder exists. Otherwise it stays, with a
        // note.
        if (FEnvironment.FileInfo(item.Path, false).Kind == TFileKind::File &&
            !ExistsAfterEarlierSteps(item.Source) && IsFolder(FEnvironment, FolderOf(item.Source))) {
          PlaceFile(item.Path, item.Source, std::string(), item.Size, nullptr, planned);
          RemoveFile(item.Path, planned);
        } else {
          FPlan->Notes.push_back("The moved file " + item.Path + " stays: " + item.Source +
                                 " is taken or gone.");
        }
        break;
      case TManifestKind::DeleteAtRemoval:
        for (const std::string& file : MatchingFiles(item.Path)) RemoveFile(file, planned);
        break;
      case TManifestKind::Folder:
        // A folder is removed only while it is still a real folder and not a link; its current
        // permissions go to the operation.
        if (FEnvironment.FileInfo(item.Path, false).Kind == TFileKind::Folder)
          planned.Steps.push_back(
              TPlanStep{std::make_unique<TRemoveFolderOperation>(
                            item.Path, FEnvironment.FileInfo(item.Path).Permissions, FRollback),
                        "Folder: " + item.Path});
        break;
      case TManifestKind::RegistryKey:
        break;
    }
  }
}

TStatus TPlanner::Plan(TPlan& plan) {
  FPlan = &plan;
  // Remove mode plans only the undoing of the previous manifest, as one RemoveFiles action.
  if (FMode == TInstallMode::Remove) {
    TPlanAction removal{"RemoveFiles", "Removing files", {}};
    PlanRemoval(FPrevious.Items, removal);
    plan.Actions.push_back(std::move(removal));
    return {};
  }
  // Items of the earlier installation stay unless this run replaces or removes them.
  std::vector<TManifestItem> deselected;
  // Outside a patch, items of deselected components are set aside for removal. The rest carry into
  // the new plan, except registry keys, which are dropped.
  for (const TManifestItem& item : FPrevious.Items) {
    if (FMode != TInstallMode::Patch && IsDeselected(item.Component))
      deselected.push_back(item);
    else if (item.Kind != TManifestKind::RegistryKey)
      plan.Items.push_back(item);
  }
  if (FMode != TInstallMode::Advertise) {
    for (const TActionRow& action : FPackage.Actions) {
      // An action runs when property A<header> is TRUE in any case.
      const bool active = Upper(FProperties.Get("A" + action.Header)) == "TRUE";
      // A patch brings new files for what is installed, even when its run passed the command over.
      const bool installedBefore =
          FMode == TInstallMode::Patch && action.Command == "Install Files" &&
          std::any_of(FPrevious.Items.begin(), FPrevious.Items.end(),
                      [&](const TManifestItem& item) { return item.Action == action.Header; });
      if (!active && !installedBefore) continue;
      if (!action.Component.empty() && IsDeselected(action.Component)) {
        plan.Notes.push_back(action.Command + " (" + action.Header + ") passed over: its component " +
                             action.Component + " is not selected.");
        continue;
      }
      const TActionKind* kind = FindActionKind(action.Command);
      // Unknown command text refuses the whole plan rather than skipping the action, and so does a
      // known kind that cannot be planned.
      if (kind == nullptr)
        return Refused("The package holds an action of an unknown kind: \"" + action.Command + "\" (" +
                       action.Header + ")");
      if (kind->PlanAction == nullptr)
        return Refused(action.Command + " (" + action.Header +
                       ") cannot be carried out by this version of the installer service.");
      TPlanAction planned{kind->Name, kind->Description, {}};
      // Calls the planning member through the table's pointer. The first failure ends planning,
      // with the plan already partly filled.
      if (TStatus status = (this->*kind->PlanAction)(action, planned); !status.Ok()) return status;
      plan.Actions.push_back(std::move(planned));
    }
  }
  // Removal of deselected components comes last, as its own RemoveFiles action after every install
  // action.
  if (!deselected.empty()) {
    TPlanAction removal{"RemoveFiles", "Removing files", {}};
    PlanRemoval(deselected, removal);
    plan.Actions.push_back(std::move(removal));
  }
  return {};
}

}  // namespace setup::installer
