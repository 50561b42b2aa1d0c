/*
 * Carries out one installer call in the calling process. TCall::Execute parses the command line,
 * reads the package and its properties, takes the install lock, recovers any journal a stopped
 * call left, picks the mode, plans, and checks files in use and free space. It then runs the
 * plan's steps, and finally the product's manifest and registry record, through one TTransaction.
 * Every failure after Begin goes through a rollback that drains the background hasher first.
 * Messages reach the service's handler through a per-kind bit filter, and a Cancel answer sets a
 * flag that Apply checks between steps. The query methods read the record that FindRecord finds,
 * trying the current user's key before the machine's.
 */
#include "setup/installer/local_installer_service.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "setup/installer/background_hasher.h"
#include "setup/installer/install_lock.h"
#include "setup/installer/install_plan.h"
#include "setup/installer/installer_folders.h"
#include "setup/installer/journal.h"
#include "setup/installer/packed_guid.h"
#include "setup/installer/progress_message.h"
#include "setup/installer/result_codes.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/system_facts.h"

namespace setup::installer {

namespace {

// Written to the log in place of the value of a secret property or command-line item.
const char* const Masked = "**********";

// Works byte by byte; the cast to unsigned char keeps bytes above 127 from reaching toupper as
// negative values. It lets REMOVE=all and REMOVE=ALL select the same mode.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The next search starts after the inserted text, so a `to` that contains `from` is not replaced
// again. Doubling quotes turns a"b into a""b, not into an endless loop.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Where one product's record lives: a hive, and a key path ending in the product code.
struct TRecordPlace {
  THive Hive;
  std::string Key;
};

// The machine context maps to LocalMachine under kProductsKeyMachine, any other to CurrentUser
// under kProductsKeyUser; the code is appended as the last key name.
TRecordPlace RecordPlace(bool machine, const std::string& productCode) {
  return machine ? TRecordPlace{THive::LocalMachine, kProductsKeyMachine + productCode}
                 : TRecordPlace{THive::CurrentUser, kProductsKeyUser + productCode};
}

// The product's record, the preferred context first.
std::optional<TRecordPlace> FindRecord(IRegistry& registry, const std::string& productCode,
                                       bool preferMachine) {
  // An empty code would name the products key itself, and a backslash would name a deeper key, so
  // neither is looked up as a record.
  if (productCode.empty() || productCode.find('\\') != std::string::npos) return std::nullopt;
  // The preferred context is tried first, then the other. With preferMachine false, a product
  // recorded in both contexts is found under the current user.
  for (bool machine : {preferMachine, !preferMachine}) {
    TRecordPlace place = RecordPlace(machine, productCode);
    if (registry.KeyExists(place.Hive, place.Key)) return place;
  }
  return std::nullopt;
}

// Gives the word used in the journal description and in the final "Product: ..." log line. The
// return after the switch covers values outside the enumeration.
const char* OperationWord(TInstallMode mode) {
  switch (mode) {
    case TInstallMode::Install:
      return "Installation";
    case TInstallMode::Reinstall:
      return "Reinstallation";
    case TInstallMode::Advertise:
      return "Advertisement";
    case TInstallMode::Patch:
      return "Patch";
    case TInstallMode::Remove:
      return "Removal";
  }
  return "Installation";
}

}  // namespace

// Holds the state of one installer call: the merged properties, the cancel flag and the last error
// text. It lives for a single Run.
class TLocalInstallerService::TCall {
public:
  TCall(TLocalInstallerService& service, bool patch)
      : FService(service), FEnvironment(service.FEnvironment), FPatch(patch) {}

  unsigned Execute(const std::string& packagePath, const std::string& commandLine);

  // Kind N is enabled by bit 1<<N of the service's filter; without a handler or without that bit
  // the answer is kAnswerNone. For box kinds, Cancel is a button whose meaning the caller decides,
  // so only non-box kinds turn Cancel into FCancelled here.
  int Send(TMessageKind kind, const std::string& text, std::uint32_t flags = 0) {
    int answer = kAnswerNone;
    const std::uint32_t bit = 1u << static_cast<std::uint32_t>(kind);
    if (FService.FHandler && (FService.FFilter & bit) != 0)
      answer = FService.FHandler(MessageType(kind, flags), text);
    const bool box = kind == TMessageKind::Error || kind == TMessageKind::FatalExit ||
                     kind == TMessageKind::Warning || kind == TMessageKind::User ||
                     kind == TMessageKind::FilesInUse || kind == TMessageKind::OutOfDiskSpace;
    if (!box && answer == kAnswerCancel) FCancelled = true;
    return answer;
  }

  void Log(const std::string& line) {
    if (FService.FLog) FService.FLog(line);
  }

private:
  // Formats the local time with two digits per field, so 9:05:07 becomes "09:05:07" in every
  // ActionStart line.
  std::string Now() {
    const TLocalTime now = FEnvironment.LocalTime(FEnvironment.CurrentTime());
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", now.Hour, now.Minute, now.Second);
    return text;
  }
  // Formats the date as yyyymmdd, the form stored as InstallDate.
  std::string Today() {
    const TLocalTime now = FEnvironment.LocalTime(FEnvironment.CurrentTime());
    char text[32];
    std::snprintf(text, sizeof(text), "%04d%02d%02d", now.Year, now.Month, now.Day);
    return text;
  }
  // The same text is logged and sent. Tests read the part after ". " as the action's description.
  void ActionStart(const std::string& name, const std::string& description) {
    const std::string text = "Action " + Now() + ": " + name + ". " + description;
    Log(text);
    Send(TMessageKind::ActionStart, text);
  }
  // Reports a failure as an error box; the answer tells whether to try again.
  bool ErrorAsksRetry(const std::string& text) {
    Log("Error: " + text);
    FLastError = text;
    const int answer = Send(TMessageKind::Error, text, kBoxRetryCancel | kBoxIconError);
    if (answer == kAnswerCancel) FCancelled = true;
    return answer == kAnswerRetry;
  }
  // Shows the error with Retry and Cancel but never retries. A Cancel answer turns the result into
  // user exit instead of install failure.
  unsigned Fail(const std::string& text) {
    ErrorAsksRetry(text);
    return FCancelled ? kResultUserExit : kResultInstallFailure;
  }
  void ReadProperties(const TPackage& package,
                      const std::vector<std::pair<std::string, std::string>>& commandLine);
  // Every property, the values of secret ones masked.
  void LogProperties(const TPackage& package);
  bool CheckFilesInUse(const TPlan& plan);
  unsigned CheckDiskSpace(const TPlan& plan);
  // Runs the steps of `actions` through the transaction, with their messages.
  unsigned Apply(std::vector<TPlanAction>& actions, TTransaction& transaction);

  TLocalInstallerService& FService;
  IEnvironment& FEnvironment;
  bool FPatch;
  bool FCancelled = false;
  std::string FLastError;
  TPropertySet FProperties;
};

// Reads three layers, each overriding the one before: the package's table, then a property file
// named after the product code in the temporary folder, then the command line.
void TLocalInstallerService::TCall::ReadProperties(
    const TPackage& package, const std::vector<std::pair<std::string, std::string>>& commandLine) {
  // Values queued into the package had their apostrophes replaced, to survive quoted SQL.
  for (const auto& [name, value] : package.Properties)
    FProperties.Set(name, ReplaceAll(value, "$QUOTE$", "'"));
  const std::string productCode = package.Property("ProductCode");
  // The temporary folder is TMPDIR, or /tmp when that is unset or empty, and always ends with '/'.
  // The file is read only when the product code passes IsGuidText.
  std::string temp = FEnvironment.Variable("TMPDIR").value_or("");
  if (temp.empty()) temp = "/tmp";
  if (temp.back() != '/') temp += '/';
  std::string text;
  if (IsGuidText(productCode) && IsFile(FEnvironment, temp + productCode) &&
      FEnvironment.ReadFile(temp + productCode, text).Ok()) {
    for (const auto& [name, value] : ParsePropertyFile(text)) FProperties.Set(name, value);
  }
  for (const auto& [name, value] : commandLine) FProperties.Set(name, value);
}

// A service-install action is passed its password as property
// P<header>_<kInstallServicePasswordPassed>, so those names are masked as well as the names
// IsSecretProperty picks. With header 6000006 the masked name is P6000006_7.
void TLocalInstallerService::TCall::LogProperties(const TPackage& package) {
  std::set<std::string> passwords;
  for (const TActionRow& action : package.Actions) {
    if (action.Command == "Install Service")
      passwords.insert("P" + action.Header + "_" + std::to_string(kInstallServicePasswordPassed));
  }
  for (const auto& [name, value] : FProperties.All()) {
    const bool secret = IsSecretProperty(name) || passwords.count(name) > 0;
    Log("Property(S): " + name + " = " + (secret ? Masked : value));
  }
}

// Passes at once when nothing is replaced or there is no file-usage object. Otherwise it asks
// again after each Retry until no program is reported. Ignore returns true with the programs still
// running; Abort or Cancel sets the cancel flag and returns false.
bool TLocalInstallerService::TCall::CheckFilesInUse(const TPlan& plan) {
  if (plan.Replaced.empty() || !FService.FFileUsage) return true;
  while (true) {
    const std::vector<std::string> programs = FService.FFileUsage->ProgramsUsing(plan.Replaced);
    if (programs.empty()) return true;
    std::string text =
        "The following programs use files that this installation must replace or remove. Close them and "
        "choose "
        "Retry, or choose Ignore to go on: they keep the old files until they are started again.";
    for (const std::string& program : programs) text += "\n" + program;
    Log("Files in use: " + text);
    const int answer = Send(TMessageKind::FilesInUse, text, kBoxAbortRetryIgnore | kBoxIconWarning);
    if (answer == kAnswerRetry) continue;
    if (answer == kAnswerAbort || answer == kAnswerCancel) FCancelled = true;
    return !FCancelled;
  }
}

// A folder whose free space is unknown counts as having enough. Retry measures again. Cancel gives
// user exit, and any other answer gives install failure. Nothing is written before this check, so
// a refusal leaves the machine unchanged.
unsigned TLocalInstallerService::TCall::CheckDiskSpace(const TPlan& plan) {
  for (const auto& [folder, needed] : plan.SpaceNeeded) {
    while (true) {
      const std::optional<std::uint64_t> free = FEnvironment.FreeSpace(folder);
      if (!free || *free >= needed) break;
      const std::string text = "There is not enough disk space in " + folder +
                               " for the installation: it needs " + std::to_string(needed) + " bytes, " +
                               std::to_string(*free) + " bytes are free.";
      Log("Out of disk space: " + text);
      FLastError = text;
      const int answer = Send(TMessageKind::OutOfDiskSpace, text, kBoxRetryCancel | kBoxIconError);
      if (answer == kAnswerRetry) continue;
      return answer == kAnswerCancel ? kResultUserExit : kResultInstallFailure;
    }
  }
  return kResultSuccess;
}

// Cuts each action's steps into batches of at most BatchSize whose recorded paths (record field 1)
// differ. Each batch is journaled with one Reserve, then its steps run one by one with RunNext. A
// failure asks for Retry; any other answer returns at once, and the caller rolls back.
unsigned TLocalInstallerService::TCall::Apply(std::vector<TPlanAction>& actions, TTransaction& transaction) {
  // Steps are journaled in batches (one write each) of steps that work on different paths.
  constexpr std::size_t BatchSize = 64;
  for (TPlanAction& action : actions) {
    if (FCancelled) return kResultUserExit;
    ActionStart(action.Name, action.Description);
    for (std::size_t first = 0; first < action.Steps.size();) {
      std::size_t end = first;
      std::set<std::string> paths;
      std::vector<std::uint64_t> weights;
      std::vector<std::unique_ptr<IOperation>> batch;
      while (end < action.Steps.size() && batch.size() < BatchSize) {
        TPlanStep& step = action.Steps[end];
        const std::vector<std::string> record = step.Operation->Record();
        // A second step on the same path ends the batch, because Reserve requires distinct paths.
        // That step then opens the next batch, which starts with an empty path set. Records with
        // fewer than two fields are not checked.
        if (record.size() > 1 && !paths.insert(record[1]).second) break;
        // Uses the plan's tick count when set, otherwise the operation's weight. The weight is
        // read here because the operation is moved into the batch next.
        weights.push_back(step.Ticks > 0 ? step.Ticks : step.Operation->Weight());
        batch.push_back(std::move(step.Operation));
        ++end;
      }
      // A failed Reserve leaves `batch` with the caller, so the same vector is passed again on
      // Retry.
      TStatus reserved = transaction.Reserve(batch);
      while (!reserved.Ok()) {
        if (!ErrorAsksRetry(reserved.Message())) return FCancelled ? kResultUserExit : kResultInstallFailure;
        reserved = transaction.Reserve(batch);
      }
      // Steps first to end-1 match the reserved operations in order, so RunNext performs step i,
      // and its weight sits at weights[i - first].
      for (std::size_t i = first; i < end; ++i) {
        Send(TMessageKind::ActionData, action.Steps[i].ActionData);
        if (FCancelled) return kResultUserExit;
        TStatus status = transaction.RunNext();
        while (!status.Ok()) {
          if (!ErrorAsksRetry(status.Message())) return FCancelled ? kResultUserExit : kResultInstallFailure;
          // Performs the failed operation again instead of taking the next reserved one.
          status = transaction.RetryLast();
        }
        Send(TMessageKind::Progress,
             ProgressText(kProgressReport, static_cast<std::int64_t>(weights[i - first])));
        if (FCancelled) return kResultUserExit;
      }
      first = end;
    }
  }
  return kResultSuccess;
}

// Every return before Begin leaves the product's files and records alone, apart from what
// RecoverJournal finishes or undoes. Every failing return after Begin goes through rollBack.
unsigned TLocalInstallerService::TCall::Execute(const std::string& packagePath,
                                                const std::string& commandLine) {
  Send(TMessageKind::Initialize, "");
  const auto items = ParseInstallerCommandLine(commandLine);
  // The line as it reads back: values that are empty or hold blanks or quotes between quotes.
  std::string shownLine;
  // The shown line masks secret values. Empty values, and values with blanks, tabs or quotes, are
  // quoted with inner quotes doubled, so SAY=a "b" is logged as SAY="a ""b""".
  if (items) {
    for (const auto& [name, value] : *items) {
      std::string shown = IsSecretProperty(name) ? Masked : value;
      if (shown.empty() || shown.find_first_of(" \t\"") != std::string::npos)
        shown = "\"" + ReplaceAll(shown, "\"", "\"\"") + "\"";
      shownLine += (shownLine.empty() ? "" : " ") + name + "=" + shown;
    }
  }
  // Logged even when parsing failed; the shown line is then empty and the raw line follows.
  Log(std::string(FPatch ? "ApplyPatch" : "InstallProduct") + ": " + packagePath + " " + shownLine);
  if (!items) {
    Log("The command line of the installation is not valid: " + commandLine);
    return kResultInvalidCommandLine;
  }

  TPackage package;
  // A patch that cannot be read always gives kResultPatchOpenFailed. A package gives open-failed
  // when the file is missing and invalid for any other read error.
  if (TStatus status = ReadPackage(FEnvironment, packagePath, package); !status.Ok()) {
    Log(status.Message());
    if (FPatch) return kResultPatchOpenFailed;
    return status.Code() == TStatusCode::NotFound ? kResultPackageOpenFailed : kResultPackageInvalid;
  }
  const std::string productCode = package.Property("ProductCode");
  if (!IsGuidText(productCode)) {
    Log("The package " + packagePath + " names no product code.");
    return FPatch ? kResultPatchOpenFailed : kResultPackageInvalid;
  }
  ReadProperties(package, *items);
  LogProperties(package);

  std::unique_ptr<TInstallLock> lock;
  // The lock lasts until `lock` is destroyed when Execute returns. Another holder gives
  // kResultInstallBusy without an error box; other lock failures go through Fail.
  if (TStatus status = TInstallLock::Acquire(InstallLockPath(FEnvironment), lock); !status.Ok()) {
    Log(status.Message());
    return status.Code() == TStatusCode::AlreadyExists ? kResultInstallBusy : Fail(status.Message());
  }
  const std::string folder = InstallerFolder(FEnvironment);
  FEnvironment.CreateFolders(folder);
  // The machine's folder holds the lock that every user opens.
  if (FEnvironment.Facts().IsAdministrator() && !FEnvironment.Variable("SCRIVET_INSTALLER_DIR"))
    FEnvironment.SetPermissions(folder, 0755);
  // Runs after the lock is held, and before Begin, which requires that no journal file exists. A
  // stopped call's journal is thus dealt with even by a call that fails later, such as a removal
  // of a product that is not installed.
  if (TStatus status = RecoverJournal(FEnvironment, JournalPath(FEnvironment),
                                      [&](const std::string& line) { Log(line); });
      !status.Ok())
    return Fail(status.Message());

  // Precedence: a patch call, then REMOVE=ALL, then ADVERTISE=ALL (both case-insensitive), then
  // any non-empty REINSTALL. REMOVE=ALL with REINSTALL set removes, while REMOVE listing
  // components with REINSTALL still reinstalls.
  TInstallMode mode = TInstallMode::Install;
  if (FPatch)
    mode = TInstallMode::Patch;
  else if (Upper(FProperties.Get("REMOVE")) == "ALL")
    mode = TInstallMode::Remove;
  else if (Upper(FProperties.Get("ADVERTISE")) == "ALL")
    mode = TInstallMode::Advertise;
  else if (!FProperties.Get("REINSTALL").empty())
    mode = TInstallMode::Reinstall;

  const std::string allUsers = FProperties.Get("ALLUSERS");
  // ALLUSERS=1 prefers the machine, and 2 prefers it only for an administrator; any other value
  // prefers the current user. An existing record in either context wins; a new record goes to the
  // preferred context.
  const bool machine = allUsers == "1" || (allUsers == "2" && FEnvironment.Facts().IsAdministrator());
  IRegistry& registry = FEnvironment.Registry();
  const std::optional<TRecordPlace> found = FindRecord(registry, productCode, machine);
  const TRecordPlace place = found ? *found : RecordPlace(machine, productCode);
  const bool installed = found.has_value();
  // Removal, reinstall and patch need an existing record; install and advertise may create one.
  if (!installed &&
      (mode == TInstallMode::Remove || mode == TInstallMode::Reinstall || mode == TInstallMode::Patch)) {
    Log("The product " + productCode + " is not installed.");
    return kResultProductNotInstalled;
  }

  // Uses the manifest path stored in the record, falling back to the default path for the product
  // code when there is no record or no value.
  const std::string manifestPath =
      (installed ? registry.ReadString(place.Hive, place.Key, "Manifest") : std::nullopt)
          .value_or(ManifestPath(FEnvironment, productCode));
  TManifest previous;
  std::string manifestText;
  // A manifest that is missing or cannot be read leaves `previous` empty; only text that fails to
  // parse stops the call.
  if (installed && IsFile(FEnvironment, manifestPath) &&
      FEnvironment.ReadFile(manifestPath, manifestText).Ok() && !ParseManifest(manifestText, previous))
    return Fail("The manifest " + manifestPath + " of the product " + productCode + " is damaged.");

  // Goes both to the planner and to the transaction. With it false, nothing is journaled and
  // failures keep their changes.
  const bool rollback = !FProperties.IsTrue("DISABLEROLLBACK");
  ActionStart("InstallValidate", "Validating install");
  TPlanner planner(FEnvironment, FProperties, package, previous, mode, rollback);
  TPlan plan;
  if (TStatus status = planner.Plan(plan); !status.Ok()) return Fail(status.Message());
  for (const std::string& note : plan.Notes) Log(note);
  // A false result means Abort or Cancel was chosen, so the call ends as a user exit before
  // anything is written.
  if (!CheckFilesInUse(plan)) return kResultUserExit;
  if (unsigned result = CheckDiskSpace(plan); result != kResultSuccess) return result;

  // A patch keeps the name already recorded; any other call takes the package's ProductName.
  const std::string productName = FPatch && installed
                                      ? registry.ReadString(place.Hive, place.Key, "ProductName").value_or("")
                                      : package.Property("ProductName");
  // The description, such as "Installation of <name> <code>", is what RecoverJournal reports when
  // a later call finds this journal.
  TTransaction transaction(FEnvironment, JournalPath(FEnvironment), rollback);
  if (TStatus status =
          transaction.Begin(std::string(OperationWord(mode)) + " of " + productName + " " + productCode);
      !status.Ok())
    return Fail(status.Message());
  // Declared after the transaction, so that it is drained before a rollback frees the operations.
  TBackgroundHasher hasher;
  // A failed rollback is only logged, and its journal stays for the next call's RecoverJournal.
  // The result passed in is returned unchanged.
  auto rollBack = [&](unsigned result) {
    hasher.Drain();
    ActionStart("Rollback", "Rolling back the changes");
    if (TStatus status = transaction.Rollback(); !status.Ok())
      Log("The rollback failed: " + status.Message());
    Log("Product: " + productName + " -- " + OperationWord(mode) + " failed.");
    return result;
  };

  // The 2 covers the two registration steps (manifest and registry record), which Apply reports
  // with 1 tick each, so the final report can reach the total.
  std::uint64_t total = 2;
  for (const TPlanAction& action : plan.Actions) {
    for (const TPlanStep& step : action.Steps) total += step.Operation->Weight();
  }
  // The reset sets the total before any report; later Progress messages add each step's weight.
  Send(TMessageKind::Progress, ProgressText(kProgressReset, static_cast<std::int64_t>(total), 0, 1));
  // Gives each placed-file step the shared hasher and remembers it with its manifest item index.
  // The operations move into the transaction, which keeps them until Commit or Rollback, so these
  // pointers stay usable.
  std::vector<std::pair<TPlaceFileOperation*, int>> placed;
  for (TPlanAction& action : plan.Actions) {
    for (TPlanStep& step : action.Steps) {
      if (!step.Placed) continue;
      step.Placed->UseHasher(&hasher);
      placed.emplace_back(step.Placed, step.Item);
    }
  }
  if (unsigned result = Apply(plan.Actions, transaction); result != kResultSuccess) return rollBack(result);
  // Hashing must be finished before Verify and Sha256 read each operation's result.
  hasher.Drain();
  // A failed Verify rolls the whole call back. Item -1 marks a step with no manifest item; other
  // steps store the hash and size taken during the copy.
  for (const auto& [operation, item] : placed) {
    if (TStatus status = operation->Verify(); !status.Ok()) return rollBack(Fail(status.Message()));
    if (item < 0) continue;
    plan.Items[static_cast<std::size_t>(item)].Sha256 = operation->Sha256();
    plan.Items[static_cast<std::size_t>(item)].Size = operation->Size();
  }

  // The product's records come last: one manifest file and one registry transaction.
  std::vector<TPlanAction> registration(1);
  // Removal deletes the manifest file and the record key. Every other mode writes a new manifest
  // and sets the record's values.
  registration[0].Name = mode == TInstallMode::Remove ? "UnregisterProduct" : "RegisterProduct";
  registration[0].Description =
      mode == TInstallMode::Remove ? "Removing the product's records" : "Registering product";
  std::vector<TPlanStep>& steps = registration[0].Steps;
  TRegistryChangeList changes(registry);
  if (mode == TInstallMode::Remove) {
    steps.push_back(TPlanStep{std::make_unique<TRemoveFileOperation>(manifestPath, rollback),
                              "File: " + manifestPath, nullptr, -1, 1});
    changes.DeleteKey(place.Hive, place.Key);
    changes.DeleteEmptyParents(place.Hive, place.Key, 1);
  } else {
    TManifest manifest;
    manifest.ProductCode = productCode;
    // A patch keeps the installed package code and version from the previous manifest. It adds its
    // own code (the summary package code, else the PatchCode property) to Patches once, so
    // applying it again adds no duplicate.
    manifest.PackageCode = FPatch ? previous.PackageCode : package.SummaryValue(kSummaryPackageCode);
    manifest.ProductName = productName;
    manifest.ProductVersion = FPatch ? previous.ProductVersion : package.Property("ProductVersion");
    manifest.AllUsers = place.Hive == THive::LocalMachine;
    manifest.Patches = previous.Patches;
    if (FPatch) {
      std::string patchCode = package.SummaryValue(kSummaryPackageCode);
      if (patchCode.empty()) patchCode = package.Property("PatchCode");
      if (std::find(manifest.Patches.begin(), manifest.Patches.end(), patchCode) == manifest.Patches.end())
        manifest.Patches.push_back(patchCode);
    }
    auto value = [&](const std::string& name, const std::string& text) {
      changes.SetValue(place.Hive, place.Key, name, TRegValue::String(text));
    };
    // State 1 is written only when advertising a product that is not installed. Every other case,
    // including advertising over an installed product, writes 5.
    changes.SetValue(place.Hive, place.Key, "State",
                     TRegValue::DWord(mode == TInstallMode::Advertise && !installed ? 1u : 5u));
    // A patch call leaves the descriptive values as they were and only writes State, Manifest and
    // Patches.
    if (!FPatch) {
      value("PackageCode", manifest.PackageCode);
      value("ProductName", productName);
      value("VersionString", manifest.ProductVersion);
      value("Publisher", package.Property("Manufacturer"));
      // InstallLocation prefers ARPINSTALLLOCATION over TARGETDIR, and InstallSource prefers
      // SourceDir over SRCDIR.
      std::string location = FProperties.Get("ARPINSTALLLOCATION");
      if (location.empty()) location = FProperties.Get("TARGETDIR");
      value("InstallLocation", location);
      value("InstallSource",
            FProperties.Get("SourceDir").empty() ? FProperties.Get("SRCDIR") : FProperties.Get("SourceDir"));
      value("InstallDate", Today());
    }
    value("Manifest", manifestPath);
    if (!manifest.Patches.empty())
      changes.SetValue(place.Hive, place.Key, "Patches", TRegValue::MultiString(manifest.Patches));
    // The manifest lists the plan's items and the record key itself, with the package path as its
    // source.
    manifest.Items = plan.Items;
    TManifestItem record;
    record.Kind = TManifestKind::RegistryKey;
    record.Path = HiveName(place.Hive) + "\\" + place.Key;
    record.Source = packagePath;
    manifest.Items.push_back(record);
    steps.push_back(TPlanStep{TPlaceFileOperation::WithBytes(ManifestText(manifest), manifestPath, rollback),
                              "File: " + manifestPath, nullptr, -1, 1});
  }
  // All registry changes go into one TRegistryOperation, the last step after the manifest file, so
  // the record is written only once every file step has succeeded.
  steps.push_back(TPlanStep{std::make_unique<TRegistryOperation>(changes.Take()),
                            "Key: " + HiveName(place.Hive) + "\\" + place.Key, nullptr, -1, 1});
  if (unsigned result = Apply(registration, transaction); result != kResultSuccess) return rollBack(result);
  // A failed commit is reported and still rolls back.
  if (TStatus status = transaction.Commit(); !status.Ok()) return rollBack(Fail(status.Message()));
  Log("Product: " + productName + " -- " + OperationWord(mode) + " completed successfully.");
  return kResultSuccess;
}

// A null `fileUsage` is replaced by CreateSystemFileUsage(). CheckFilesInUse still passes when
// FFileUsage is null.
TLocalInstallerService::TLocalInstallerService(IEnvironment& environment,
                                               std::unique_ptr<IFileUsage> fileUsage)
    : FEnvironment(environment), FFileUsage(fileUsage ? std::move(fileUsage) : CreateSystemFileUsage()) {}

TLocalInstallerService::~TLocalInstallerService() = default;

// Bit N of `filter` enables message kind N (see TCall::Send).
void TLocalInstallerService::SetMessageHandler(TMessageHandler handler, std::uint32_t filter) {
  FHandler = std::move(handler);
  FFilter = filter;
}

void TLocalInstallerService::SetLogSink(TLogSink sink) { FLog = std::move(sink); }

// The end line and Terminate go out after Execute for every result, early returns included, before
// the call is destroyed.
unsigned TLocalInstallerService::Run(const std::string& package, const std::string& commandLine, bool patch) {
  unsigned result;
  {
    TCall call(*this, patch);
    result = call.Execute(package, commandLine);
    call.Log("Installer call ended: " + std::to_string(result) + " " + ResultText(result));
    call.Send(TMessageKind::Terminate, "");
  }
  return result;
}

unsigned TLocalInstallerService::InstallProduct(const std::string& package, const std::string& commandLine) {
  return Run(package, commandLine, false);
}

unsigned TLocalInstallerService::ApplyPatch(const std::string& patch, const std::string& commandLine) {
  return Run(patch, commandLine, true);
}

// Returns -1 when there is no record. A record without State counts as 5.
int TLocalInstallerService::QueryProductState(const std::string& productCode) {
  IRegistry& registry = FEnvironment.Registry();
  const auto place = FindRecord(registry, productCode, false);
  if (!place) return -1;
  return static_cast<int>(registry.ReadNumber(place->Hive, place->Key, "State").value_or(5));
}

std::optional<std::string> TLocalInstallerService::ProductInfo(const std::string& productCode,
                                                               const std::string& property) {
  IRegistry& registry = FEnvironment.Registry();
  const auto place = FindRecord(registry, productCode, false);
  if (!place) return std::nullopt;
  return registry.ReadString(place->Hive, place->Key, property);
}

// Lists the current user's codes first, then machine codes not already listed, so a product in
// both contexts appears once.
std::vector<std::string> TLocalInstallerService::Products() {
  IRegistry& registry = FEnvironment.Registry();
  std::vector<std::string> products = registry.ListSubKeys(THive::CurrentUser, kProductsKeyUser);
  for (const std::string& code : registry.ListSubKeys(THive::LocalMachine, kProductsKeyMachine)) {
    if (std::find(products.begin(), products.end(), code) == products.end()) products.push_back(code);
  }
  return products;
}

}  // namespace setup::installer
