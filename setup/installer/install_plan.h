// What one installer call will do, worked out before anything changes: the operations of each
// action in order, the manifest the product will have afterwards, the space the new files need and
// the files that running programs might use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "setup/installer/manifest.h"
#include "setup/installer/operations.h"
#include "setup/installer/package_reader.h"
#include "setup/installer/property_set.h"

namespace setup::installer {

enum class TInstallMode { Install, Reinstall, Advertise, Patch, Remove };

struct TPlanStep {
  std::unique_ptr<IOperation> Operation;
  std::string ActionData;  // the text of the action-data message sent before the step
  // A file placed by the step, and the item of TPlan::Items that takes its size and SHA-256.
  TPlaceFileOperation* Placed = nullptr;
  int Item = -1;
  // Units of progress; 0: the operation's weight.
  std::uint64_t Ticks = 0;
};

struct TPlanAction {
  std::string Name;         // "InstallFiles"
  std::string Description;  // "Copying new files"
  std::vector<TPlanStep> Steps;
};

struct TPlan {
  std::vector<TPlanAction> Actions;
  // The product's manifest items after the call.
  std::vector<TManifestItem> Items;
  // Bytes the new files need, by the deepest existing folder above their targets.
  std::map<std::string, std::uint64_t> SpaceNeeded;
  // Existing files the call replaces or removes.
  std::vector<std::string> Replaced;
  // Lines for the log: what the call passes over and why.
  std::vector<std::string> Notes;
};

// The letters of REINSTALLMODE that decide whether a reinstall copies a file that exists:
// a always; c when its contents differ from the package's; o, e, d when its version is older,
// older or equal, different (a file without version: when it is unchanged since it was installed
// and the package brings other contents); p only missing files.
struct TReinstallMode {
  bool Always = false, Checksum = false, Older = false, OlderOrEqual = false, Different = false;
  static TReinstallMode FromLetters(const std::string& letters);
};

class TPlanner {
public:
  // Every reference must outlive the planner. `previous` is the installed product's manifest (empty
  // for a first installation).
  TPlanner(IEnvironment& environment, const TPropertySet& properties, const TPackage& package,
           const TManifest& previous, TInstallMode mode, bool rollback);

  // Plans the call. A failure names the action or file that cannot be carried out.
  TStatus Plan(TPlan& plan);

  // Compares dotted version numbers ("1.2.10" > "1.2.9"); missing parts count 0.
  static int CompareVersions(const std::string& left, const std::string& right);
  // Whether `name` matches the mask (Windows rules: "*" and "?", "*.*" any name, letter case
  // ignored).
  static bool MatchesMask(const std::string& name, const std::string& mask);

private:
  struct TActionKind;
  static const TActionKind* FindActionKind(const std::string& command);

  TStatus PlanInstallFiles(const TActionRow& action, TPlanAction& planned);
  TStatus PlanCreateFolder(const TActionRow& action, TPlanAction& planned);
  TStatus PlanCopyMove(const TActionRow& action, TPlanAction& planned);
  TStatus PlanDeleteFiles(const TActionRow& action, TPlanAction& planned);
  TStatus PlanNoEffect(const TActionRow& action, TPlanAction& planned);
  void PlanRemoval(const std::vector<TManifestItem>& items, TPlanAction& planned);

  // The value of the action's k-th parameter: the passed property "P<header>_<n>" when the command
  // passes parameter k as its n-th, else the stored text with property references expanded.
  std::string Parameter(const TActionRow& action, int k, int passedAs) const;
  // Plans the creation of `folder` and its missing parents; each is recorded in the manifest.
  TStatus EnsureFolder(const std::string& folder, const TActionRow& action, TPlanAction& planned);
  // Plans copying `source` to `target`; `item` (when given) joins the new manifest.
  void PlaceFile(const std::string& source, const std::string& target, const std::string& sha256,
                 std::uint64_t size, const TManifestItem* item, TPlanAction& planned);
  void RemoveFile(const std::string& path, TPlanAction& planned);
  // Adds or replaces an item of the new manifest; its index.
  int KeepItem(TManifestItem item);
  bool IsDeselected(const std::string& component) const;
  bool ExistsAfterEarlierSteps(const std::string& path) const;
  std::string DataFolder() const;
  // Files matching a path whose last part may hold a mask.
  std::vector<std::string> MatchingFiles(const std::string& pattern);

  IEnvironment& FEnvironment;
  const TPropertySet& FProperties;
  const TPackage& FPackage;
  const TManifest& FPrevious;
  TInstallMode FMode;
  bool FRollback;
  TReinstallMode FReinstall;
  std::vector<std::string> FDeselected;
  std::set<std::string> FPlannedFolders;
  std::set<std::string> FExistingFolders;  // folders seen to exist, so that each is looked at once
  std::set<std::string> FPlannedFiles;
  std::set<std::string> FRemovedFiles;
  TPlan* FPlan = nullptr;
};

// Normal form of an absolute path: "\" turned into "/", "." and empty parts dropped, ".." taking
// away the part before it, no trailing "/". Empty when `path` is not absolute.
std::string NormalAbsolutePath(const std::string& path);
// A path below a folder taken from a package: "\" turned into "/", "." and empty parts dropped.
// Empty when it is absolute, empty, or has a ".." part, so that it can never leave its folder.
std::string SafeRelativePath(const std::string& path);

}  // namespace setup::installer
