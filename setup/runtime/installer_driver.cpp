/*
 * Drives one apply of the installer service for the script. ApplyChanges resets the driver's
 * per-apply state and runs Run on a worker. It waits with a message pump unless SILENT is true,
 * then turns the flags Run left into an outcome code. Run writes a property file of folders and
 * script variables, prepares the database and writes a masked log block. It then installs a
 * message handler, updates the source list for removals, builds the command line and calls the
 * service, retrying while another installation is busy. HandleMessage answers the service's
 * messages with boxes and progress reports. Cancellation is read from DRAV_thCancelled throughout,
 * and work the worker needs on the user-interface thread goes through RunOnUserInterfaceThread.
 */
#include "setup/runtime/installer_driver.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "setup/installer/packed_guid.h"
#include "setup/installer/result_codes.h"
#include "setup/platform/environment.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/system_facts.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/comma_text.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/package_database.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/runtime/worker.h"

namespace setup {

namespace {

using installer::TMessageKind;

// clang-format off
const char* const ReservedNames[] = {
    "MSIDISABLEEEUI", "MSIUNINSTALLSUPERSEDEDCOMPONENTS", "MSIRESTARTMANAGERCONTROL",
    "MSIARPSETTINGSIDENTIFIER", "MsiLogging", "MsiLogFileLocation", "MsiSystemRebootPending",
    "MsiRunningElevated", "MsiRestartManagerSessionKey", "MSIDISABLERMRESTART", "MSIRMSHUTDOWN",
    "MSIUSEREALADMINDETECTION", "MinorUpdateTargetRTM", "MSIDISABLELUAPATCHING",
    "MSIENFORCEUPGRADECOMPONENTRULES", "MSIPATCHREMOVE", "MsiPatchRemovalList", "MsiUISourceResOnly",
    "MsiUIHideCancel", "MsiUIProgressOnly", "ACTION", "ALLUSERS", "ARPAUTHORIZEDCDFPREFIX", "ARPCOMMENTS",
    "ARPCONTACT", "ARPINSTALLLOCATION", "ARPNOMODIFY", "ARPNOREMOVE", "ARPNOREPAIR", "ARPPRODUCTICON",
    "ARPREADME", "ARPSIZE", "ARPSYSTEMCOMPONENT", "ARPURLINFOABOUT", "ARPURLUPDATEINFO", "AVAILABLEFREEREG",
    "CCP_DRIVE", "DEFAULTUIFONT", "DISABLEADVTSHORTCUTS", "DISABLEMEDIA", "DISABLEROLLBACK", "EXECUTEACTION",
    "EXECUTEMODE", "FASTOEM", "INSTALLLEVEL", "LIMITUI", "LOGACTION", "MEDIAPACKAGEPATH", "MSINODISABLEMEDIA",
    "PRIMARYFOLDER", "PRIVILEGED", "PROMPTROLLBACKCOST", "REBOOT", "REBOOTPROMPT", "ROOTDRIVE", "SEQUENCE",
    "SHORTFILENAMES", "TRANSFORMS", "TRANSFORMSATSOURCE", "TRANSFORMSSECURE", "DATE", "TIME", "ADDDEFAULT",
    "ADDLOCAL", "ADDSOURCE", "ADVERTISE", "COMPADDLOCAL", "COMPADDSOURCE", "FILEADDDEFAULT", "FILEADDLOCAL",
    "FILEADDSOURCE", "PATCH", "REINSTALL", "REINSTALLMODE", "REMOVE", "ALPHA", "BORDERSIDE", "BORDERTOP",
    "CAPTIONHEIGHT", "COLORBITS", "INTEL", "INTEL64", "MSIAMD64", "PHYSICALMEMORY", "SCREENX", "SCREENY",
    "TEXTHEIGHT", "VIRTUALMEMORY", "AFTERREBOOT", "COSTINGCOMPLETE", "INSTALLED", "MSICHECKCRCS",
    "MSIUIHIDECANCEL", "MSIUIPROGRESSONLY", "MSIUISOURCERESONLY", "NOCOMPANYNAME", "NOUSERNAME",
    "OUTOFDISKSPACE", "OUTOFNORBDISKSPACE", "PRESELECTED", "PRIMARYVOLUMEPATH", "PRIMARYVOLUMESPACEAVAILABLE",
    "PRIMARYVOLUMESPACEREMAINING", "PRIMARYVOLUMESPACEREQUIRED", "PRODUCTLANGUAGE", "REPLACEINUSEFILES",
    "RESUME", "ROLLBACKDISABLED", "UILEVEL", "UPDATESTARTED", "UPGRADINGPRODUCTCODE", "VERSIONMSI",
    "ADMINPROPERTIES", "COMPANYNAME", "LOGONUSER", "MSIHIDDENPROPERTIES", "PIDKEY", "PRODUCTID",
    "USERLANGUAGEID", "USERNAME", "USERSID", "ADMINTOOLSFOLDER", "APPDATAFOLDER", "COMMONAPPDATAFOLDER",
    "COMMONFILES64FOLDER", "COMMONFILESFOLDER", "DESKTOPFOLDER", "FAVORITESFOLDER", "FONTSFOLDER",
    "LOCALAPPDATAFOLDER", "MYPICTURESFOLDER", "PERSONALFOLDER", "PROGRAMFILES64FOLDER", "PROGRAMFILESFOLDER",
    "PROGRAMMENUFOLDER", "SENDTOFOLDER", "STARTMENUFOLDER", "STARTUPFOLDER", "SYSTEM16FOLDER",
    "SYSTEM64FOLDER", "SYSTEMFOLDER", "TEMPFOLDER", "TEMPLATEFOLDER", "WINDOWSFOLDER", "WINDOWSVOLUME",
    "PATCHNEWPACKAGECODE", "PATCHNEWSUMMARYCOMMENTS", "PATCHNEWSUMMARYSUBJECT", "ARPHELPLINK",
    "ARPHELPTELEPHONE", "DISKPROMPT", "ISADMINPACKAGE", "LEFTUNI", "MANUFACTURER", "MediaSourceDir",
    "MSIINSTANCEGUID", "MSINEWINSTANCE", "PIDTEMPLATE", "PRODUCTCODE", "PRODUCTNAME", "PRODUCTSTATE",
    "PRODUCTVERSION", "UPGRADECODE", "ADMINUSER", "COMPUTERNAME", "MSINTPRODUCTTYPE", "MSINTSUITEBACKOFFICE",
    "MSINTSUITEDATACENTER", "MSINTSUITEENTERPRISE", "MSINTSUITESMALLBUSINESS",
    "MSINTSUITESMALLBUSINESSRESTRICTED", "MSINTSUITEWEBSERVER", "MSINTSUITEPERSONAL", "MSINETASSEMBLYSUPPORT",
    "MSIWIN32ASSEMBLYSUPPORT", "OLEADVTSUPPORT", "REDIRECTEDDLLSUPORT", "REMOTEADMINTS", "SERVICEPACKLEVEL",
    "SERVICEPACKLEVELMINOR", "SHAREDWINDOWS", "SHELLADVTSUPPORT", "SYSTEMLANGUAGEID", "TERMINALSERVER",
    "TTCSUPPORT", "VERSION9X", "VERSIONDATABASE", "VERSIONNT", "VERSIONNT64", "WINDOWSBUILD",
    "ORIGINALDATABASE", "SourceDir", "SRCDIR", "CLEANUPUNINSTALLROLLBACK", "CLIENTPROCESSID", "CLIENTUILEVEL",
    "CURRENTDIRECTORY", "DATABASE", "SUPPORTDIR", "PACKAGECODE", "PACKAGECODECHANGING", "SOURCEDIRPRODUCT",
};
// clang-format on

const char* const ProgressTitle = "Windows Installer";
// Ten characters long; Masked relies on this length to step past a replacement.
const char* const MaskText = "**********";

// Compares case-insensitively with std::toupper on each byte; strings of different length never
// match.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A script boolean is true as "TRUE" in any case or as "-1"; anything else, the empty string
// included, is false.
bool IsTrue(const std::string& text) { return SameText(text, "TRUE") || text == "-1"; }

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Keeps everything up to and including the last "/": "/temp/wdm1/setup.msi" gives "/temp/wdm1/",
// and a name without "/" gives "".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The parent of a folder given with its trailing "/", with a trailing "/".
std::string ParentFolder(const std::string& folder) {
  // Trailing slashes are stripped, never below one character, so the last "/" found is the one
  // before the folder's own name. "/temp/wdm1/" becomes "/temp/wdm1" and gives "/temp/".
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string parent = FolderOf(trimmed);
  // "/" stays "/". A one-part relative name or an empty folder finds no "/" and falls back to "/".
  return parent.empty() ? "/" : parent;
}

bool IsSecretName(const std::string& name) {
  // Matches by substring of the upper-cased name, so "DbPassword" and "ApiToken" both count as
  // secret.
  const std::string upper = Upper(name);
  for (const char* word : {"PASSWORD", "PASSWD", "PWD", "SECRET", "TOKEN"}) {
    if (upper.find(word) != std::string::npos) return true;
  }
  return false;
}

// A command-line value, between double quotes (inner ones doubled) when `quote`.
std::string Value(const std::string& text, bool quote) {
  // With quoting, a"b becomes "a""b" including the outer quotes.
  if (!quote) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The service's text with its trailing blanks, control characters and dots removed.
std::string TrimmedResultText(std::string text) {
  // Every byte up to and including space counts, so tabs, CR and LF go too: "Failed.\r\n" becomes
  // "Failed".
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

TMessageButtons ButtonsOf(std::uint32_t flags) {
  // Only the low four bits pick the button set; 0 and every value from 6 to 15 fall back to a
  // single OK button.
  switch (flags & 0xF) {
    case 1:
      return TMessageButtons::OkCancel;
    case 2:
      return TMessageButtons::AbortRetryIgnore;
    case 3:
      return TMessageButtons::YesNoCancel;
    case 4:
      return TMessageButtons::YesNo;
    case 5:
      return TMessageButtons::RetryCancel;
    default:
      return TMessageButtons::Ok;
  }
}

// Maps the box's answer word to its 1-based place in the list, so "OK" gives 1 and "NO" gives 7.
// An unknown or empty answer gives 0.
int AnswerNumber(const std::string& word) {
  static const char* const Words[] = {"OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"};
  for (int i = 0; i < 7; ++i) {
    if (word == Words[i]) return i + 1;
  }
  return 0;
}

}  // namespace

// Case is ignored, so a script variable "allusers" is treated as reserved too and left out of the
// property file.
bool IsReservedPropertyName(const std::string& name) {
  return std::any_of(std::begin(ReservedNames), std::end(ReservedNames),
                     [&](const char* reserved) { return SameText(name, reserved); });
}

TInstallerDriver::TInstallerDriver(const TRunContext& run, IEngineCache& cache,
                                   TPackagePreparation& preparation, TInstallerDriverHooks hooks)
    : FRun(run), FCache(cache), FPreparation(preparation), FHooks(std::move(hooks)) {}

// Any true spelling, "-1" included, counts as cancelled.
bool TInstallerDriver::Cancelled() const { return IsTrue(FRun.Variables.GetValue("DRAV_thCancelled")); }

std::string TInstallerDriver::Masked(const std::string& text) const {
  std::string masked = text;
  for (const std::string& secret : FSecrets) {
    // The search resumes after the 10-character mask, so the inserted asterisks are not scanned
    // again. FSecrets is sorted longest first, so a secret that contains another is masked whole
    // before its shorter part can be.
    for (std::size_t at = masked.find(secret); at != std::string::npos; at = masked.find(secret, at + 10))
      masked.replace(at, secret.size(), MaskText);
  }
  return masked;
}

TApplyOutcome TInstallerDriver::ApplyChanges(const TApplyRequest& request, const std::string&) {
  TVariableManager& variables = FRun.Variables;
  // Reset before the worker starts, so Cancelled() and the finished flag reflect this apply, not
  // an earlier one.
  variables.SetValue("DRAV_thFinished", "FALSE");
  variables.SetValue("DRAV_thCancelled", "FALSE");
  FOwner = request.Owner;
  FError = false;
  FReboot = false;
  FErrorText.clear();
  FLastError.clear();
  FStatus.clear();
  FProgress = installer::TProgressState();
  // Progress starts empty at zero before the worker runs.
  variables.ReportProgress("", 0, 0, -1);
  // A silent run waits on the worker; otherwise the waiting thread keeps the windows alive.
  IMessagePump* pump = SameText(variables.GetValue("SILENT"), "TRUE") ? nullptr : &FRun.Pump;
  {
    // The worker's scope closes only after Wait returns, and FError, FReboot and FErrorText,
    // written by Run, are read only after that.
    TWorker worker([this, request] { Run(request); });
    worker.Wait(pump, FHooks.EachTurn);
  }
  TApplyOutcome outcome;
  if (FError) {
    // A failed apply gives 0 when it was cancelled and 255 otherwise; a successful one gives 1, or
    // 2 when the service asked for a restart.
    outcome.Code = Cancelled() ? 0 : 255;
    outcome.ErrorText = FErrorText;
  } else {
    outcome.Code = FReboot ? 2 : 1;
  }
  return outcome;
}

TStatus TInstallerDriver::WritePropertyFile(const TApplyRequest& request, const std::string& dataFolder,
                                            const std::string& mediaFolder, const std::string& path) {
  IEnvironment& environment = FRun.Environment;
  std::string text;
  // Each entry is a name line, a value line and a "$ex" line, each ended by CR LF.
  auto group = [&](const std::string& name, const std::string& value) {
    text += name + "\r\n" + value + "\r\n$ex\r\n";
  };
  // For a patch the source is the patch source rather than the data folder, and SRCDIREX takes the
  // place of MEDIAPACKAGEPATH.
  group("SourceDir", request.Patch ? request.PatchSource : dataFolder);
  if (request.Patch)
    group("SRCDIREX", request.PatchSource);
  else
    group("MEDIAPACKAGEPATH", mediaFolder);
  const std::vector<std::string> properties = ParseCommaText(request.DirectoryProperties);
  // Directory properties are name,value pairs in comma text; a trailing name without a value is
  // skipped.
  for (std::size_t i = 0; i + 1 < properties.size(); i += 2) {
    std::string value = FRun.Variables.ExpandPath(properties[i + 1]);
    // A folder of the earlier installation that is gone stands for the data folder.
    if (!request.Install && !request.Patch && !value.empty() && value[0] == '/' &&
        !PathExists(environment, value))
      value = dataFolder;
    group(properties[i], value);
  }
  const std::vector<std::string> variables = ParseCommaText(request.Variables);
  for (std::size_t i = 0; i + 1 < variables.size(); i += 2) {
    const std::string& name = variables[i];
    // SILENT and TITLE among the script variables set FSilent and the caption that ShowBox uses
    // for the service's messages.
    if (SameText(name, "SILENT")) FSilent = SameText(variables[i + 1], "TRUE");
    if (SameText(name, "TITLE")) FCaption = variables[i + 1];
    // Reserved installer property names are dropped, so the script cannot set them through this
    // file; they still set FSilent and FCaption above.
    if (IsReservedPropertyName(name)) continue;
    group(name, FRun.Variables.ExpandPath(variables[i + 1]));
  }
  // Secrets are in this file in the clear: only its owner may read it, and it is always deleted.
  TStatus created = environment.CreateExclusiveFile(path, 0600);
  // A file left with that name is removed once and creation is retried; any other failure, or a
  // second failure, is returned to Run.
  if (created.Code() == TStatusCode::AlreadyExists) {
    environment.RemoveFile(path);
    created = environment.CreateExclusiveFile(path, 0600);
  }
  if (!created.Ok()) return created;
  return environment.WriteFile(path, text, 0600);
}

void TInstallerDriver::WriteLogBlock(const TApplyRequest& request, const std::string& dataFolder,
                                     const std::string& mediaFolder, const std::string& databaseFolder) {
  TSetupLog& log = FRun.Log;
  // Without a log file, no secrets are collected and no log sink is set.
  if (log.File().empty()) return;
  FRun.Environment.CreateFolders(FolderOf(log.File()));
  // Values of secret variables and properties are masked, and so is every other occurrence of
  // those values.
  auto secret = [&](const std::string& name) {
    // A name is secret by the words it contains or when the request lists it, compared without
    // case.
    return IsSecretName(name) ||
           std::any_of(request.SecretNames.begin(), request.SecretNames.end(),
                       [&](const std::string& listed) { return SameText(listed, name); });
  };
  std::vector<std::string> variables = ParseCommaText(request.Variables);
  std::vector<std::string> properties = ParseCommaText(request.DirectoryProperties);
  for (auto* list : {&variables, &properties}) {
    for (std::size_t i = 0; i + 1 < list->size(); i += 2) {
      if (!secret((*list)[i])) continue;
      // Empty values are not collected, because an empty secret would match at every position of
      // every masked line.
      if (!(*list)[i + 1].empty()) FSecrets.push_back((*list)[i + 1]);
      (*list)[i + 1] = MaskText;
    }
  }
  // Longest first, so when one secret contains another, the longer one is masked whole.
  std::sort(FSecrets.begin(), FSecrets.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  const TSystemFacts& facts = FRun.Environment.Facts();
  log.Write("=== " + WizardTitle() + ": Applying Changes @" + facts.ShortDate() + " " + facts.LongTime() +
            " ===");
  // The lists are masked once more, so a secret's value is hidden also where it appears under a
  // name that is not secret.
  const std::pair<const char*, std::string> blocks[] = {
      {"*** Variables ***", Masked(CommaTextOf(variables))},
      {"*** Properties ***", Masked(CommaTextOf(properties))},
      {"*** MSI Database ***", request.Database},
      {"*** GUID ***", request.ProductCode},
      {"*** Data Directory ***", dataFolder},
      {"*** Media Directory ***", mediaFolder},
      {"*** MSI Directory ***", databaseFolder},
  };
  for (const auto& [title, value] : blocks) {
    log.Write(title);
    log.Write(value);
  }
  log.Write("");
  // From here every line the installer writes passes through Masked; Run clears the sink again
  // after the call.
  FRun.Installer.SetLogSink([this](const std::string& line) { FRun.Log.Write(Masked(line)); });
}

void TInstallerDriver::UpdateSourceList(const TApplyRequest& request, const std::string& databaseFolder,
                                        const std::string& dataFolder, const std::string& mediaFolder) {
  IRegistry& registry = FRun.Environment.Registry();
  const std::string packed = installer::PackGuid(request.ProductCode);
  // A product code that does not pack gives an empty string, and no source list is touched.
  if (packed.empty()) return;
  // Both source-list locations are updated, each only when its key exists.
  const std::pair<THive, std::string> lists[] = {
      {THive::CurrentUser, "SOFTWARE\\Microsoft\\Installer\\Products\\" + packed + "\\SourceList\\"},
      {THive::ClassesRoot, "Installer\\Products\\" + packed + "\\SourceList\\"},
  };
  for (const auto& [hive, key] : lists) {
    if (!registry.KeyExists(hive, key)) continue;
    std::string last = registry.ReadString(hive, key, "LastUsedSource").value_or("");
    const std::size_t semicolon = last.find_last_of(';');
    // Everything up to and including the last ";" is kept and the database folder replaces the
    // rest. "x;y;/old/" with "/new/" gives "x;y;/new/", and a value without ";" becomes just the
    // database folder.
    last = (semicolon == std::string::npos ? std::string() : last.substr(0, semicolon + 1)) + databaseFolder;
    registry.WriteValue(hive, key, "LastUsedSource", TRegValue::ExpandString(last));
    TRegValue media;
    // MediaPackage is rewritten only when it can already be read.
    if (registry.ReadValue(hive, key + "Media\\", "MediaPackage", media).Ok())
      registry.WriteValue(hive, key + "Media\\", "MediaPackage", TRegValue::ExpandString(mediaFolder));
    long largest = 0;
    // Net entries have number names, and entries with names that are not numbers are ignored. With
    // "1" and "2" present, the database folder goes to "3" and the data folder to "4"; with none,
    // they go to "1" and "2".
    for (const TRegValue& value : registry.ListValues(hive, key + "Net\\")) {
      char* end = nullptr;
      const long number = std::strtol(value.Name.c_str(), &end, 10);
      if (!value.Name.empty() && *end == '\0') largest = std::max(largest, number);
    }
    const long n = largest + 1;
    registry.WriteValue(hive, key + "Net\\", std::to_string(n), TRegValue::ExpandString(databaseFolder));
    registry.WriteValue(hive, key + "Net\\", std::to_string(n + 1), TRegValue::ExpandString(dataFolder));
  }
}

std::string TInstallerDriver::CommandLine(const TApplyRequest& request, const std::string& dataFolder,
                                          const std::string& databaseFolder,
                                          const std::string& mediaFolder) const {
  TVariableManager& variables = FRun.Variables;
  // A folder with a space is quoted. SRCDIR and MEDIAPACKAGEPATH follow the source's quoting, and
  // SOURCELIST is quoted when either folder has a space.
  const bool databaseQuote = databaseFolder.find(' ') != std::string::npos;
  const std::string source = request.Patch ? request.PatchSource : dataFolder;
  const bool dataQuote = source.find(' ') != std::string::npos;
  // A per-user run passes ALLUSERS with an empty quoted value.
  const std::string allUsers = IsTrue(variables.GetValue("ALLUSERS")) ? "ALLUSERS=1 " : "ALLUSERS=\"\" ";
  std::string line = allUsers;
  if (IsTrue(variables.GetValue("DRAV_DISABLE_ROLLBACK"))) line += "DISABLEROLLBACK=1 ";
  if (IsTrue(variables.GetValue("DRAV_DISABLE_VISTA_RESTART_MANAGER")))
    line += "MSIRESTARTMANAGERCONTROL=Disable ";
  const std::string sources = "SRCDIR=" + Value(dataFolder, dataQuote) + " SOURCELIST=" +
                              Value(dataFolder + ";" + databaseFolder, dataQuote || databaseQuote) +
                              " MEDIAPACKAGEPATH=" + Value(mediaFolder, dataQuote) + " REBOOT=R ";
  // A patch line has only the general switches and the patch source, without the sources part.
  if (request.Patch) {
    return "ADDLOCAL=ALL " + line + "SRCDIR=" + Value(request.PatchSource, dataQuote) +
           " SRCDIREX=" + Value(request.PatchSource, dataQuote) + " ";
  }
  // ARPINSTALLLOCATION is always quoted, whatever its text.
  if (request.Install || request.Advertise) {
    line += "ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 ARPNOREPAIR=1 ARPINSTALLLOCATION=" +
            Value(request.InstallLocation, true) + " ";
    std::string prefix;
    // 5 is kInstallStateDefault, the installed state. An install of an installed product whose
    // advertised marker folder exists adds everything locally; otherwise the product is
    // reinstalled.
    if (FRun.Installer.QueryProductState(request.ProductCode) == 5) {
      const std::string advertised =
          FCache.CacheRoot(IsTrue(variables.GetValue("ALLUSERS"))) + FCache.Product().RevisionCode + "/__ad";
      prefix = !request.Advertise && IsFolder(FRun.Environment, advertised)
                   ? "ADDLOCAL=ALL ADVERTISE=\"\" "
                   : "REINSTALL=ALL REINSTALLMODE=vomus ";
    } else {
      prefix = request.Advertise ? "ADVERTISE=ALL " : "ADDLOCAL=ALL ";
    }
    return prefix + line + sources;
  }
  // Any request that is neither a patch, an install nor an advertise removes the product.
  return "REMOVE=ALL " + line + allUsers + "REMOVE=ALL " + sources;
}

void TInstallerDriver::Run(const TApplyRequest& request) {
  IEnvironment& environment = FRun.Environment;
  TVariableManager& variables = FRun.Variables;
  IRegistry& registry = environment.Registry();
  FSilent = false;
  FCaption = WizardTitle();
  FSecrets.clear();

  // Packages of earlier runs that were never cleaned up.
  const std::string tempPackages = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\TempPackages";
  // Names are compared upper-cased, so any value whose name contains the product code, in any
  // case, is deleted.
  for (const TRegValue& value : registry.ListValues(THive::LocalMachine, tempPackages)) {
    if (Upper(value.Name).find(Upper(request.ProductCode)) != std::string::npos)
      registry.DeleteValue(THive::LocalMachine, tempPackages, value.Name);
  }
  // The data and media folders.
  const std::string databaseFolder = FolderOf(request.Database);
  std::string dataFolder = WithSlash(request.DataFolder);
  // A patch uses its own source, so its data folder is not created.
  if (!request.Patch) environment.CreateFolders(dataFolder);
  // The media folder is the data folder's parent: "/temp/wdm1/" gives "/temp/".
  const std::string mediaFolder = ParentFolder(dataFolder);
  // The property file.
  variables.ReportProgress(ProgressTitle, 0, 100, 0);
  // Without it the package would install without the script's variables (its target folder
  // among them): the call does not take place.
  const std::string propertyFile = FRun.State.TempFolder + request.ProductCode;
  if (const TStatus written = WritePropertyFile(request, dataFolder, mediaFolder, propertyFile);
      !written.Ok()) {
    FError = true;
    FErrorText = "The property file could not be written: " + written.Message();
    FRun.Log.Write(FErrorText);
    // Even on this early exit, the finished flag is set on the user-interface thread, as at the
    // normal end.
    RunOnUserInterfaceThread([&] { variables.SetValue("DRAV_thFinished", "TRUE"); });
    return;
  }
  // The database: prepared for this product and instance, and its platform.
  variables.ReportProgress(ProgressTitle, 0, 100, 50);
  // Only a non-patch database is prepared for this product and revision; the platform is set for
  // every request.
  if (!request.Patch)
    FPreparation.PreparePackage(request.Database, request.ProductCode, FCache.Product().RevisionCode);
  variables.ReportProgress(ProgressTitle, 0, 100, 100);
  TPackagePreparation::SetPackagePlatform(request.Database, FCache.Platform());
  // The setup log.
  if (!Cancelled()) WriteLogBlock(request, dataFolder, mediaFolder, databaseFolder);
  // The message handler and the source list.
  FRun.Installer.SetMessageHandler(
      [this](std::uint32_t type, const std::string& text) { return HandleMessage(type, text); },
      installer::kMessageFilterAllButResolveSource);
  // A removal is the only case that updates the source list and pins the step back after a
  // failure.
  const bool removing = !request.Patch && !request.Install && !request.Advertise;
  if (removing) UpdateSourceList(request, databaseFolder, dataFolder, mediaFolder);
  // The call of the installer service.
  const std::string line = CommandLine(request, dataFolder, databaseFolder, mediaFolder);
  // PinStep(false) runs before the service is called.
  if (FHooks.PinStep) RunOnUserInterfaceThread([&] { FHooks.PinStep(false); });
  unsigned result = 0;
  // Another installation runs: wait for it, showing the dots.
  for (int turn = 0;; ++turn) {
    result = request.Patch ? FRun.Installer.ApplyPatch(request.Database, line)
                           : FRun.Installer.InstallProduct(request.Database, line);
    if (request.Patch || result != installer::kResultInstallBusy || Cancelled()) break;
    variables.ReportProgress(
        std::string(ProgressTitle) + std::string(static_cast<std::size_t>(turn % 3 + 1), '.'), 0, 100, 100);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(FHooks.BusyRetryMilliseconds);
    while (std::chrono::steady_clock::now() < until && !Cancelled())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Cancelled()) break;
  }
  // Clearing both stops the service from calling into this driver once the apply is over.
  FRun.Installer.SetMessageHandler(nullptr, 0);
  FRun.Installer.SetLogSink(nullptr);
  // The outcome.
  if (result == installer::kResultSuccess || result == installer::kResultRestartInitiated ||
      result == installer::kResultRestartRequired) {
    FReboot = result != installer::kResultSuccess;
    // After success, PinStep(true) runs for anything but a removal; after failure, PinStep(false)
    // runs only for a removal.
    if (!removing && FHooks.PinStep) RunOnUserInterfaceThread([&] { FHooks.PinStep(true); });
  } else {
    FError = true;
    FErrorText = TrimmedResultText(installer::ResultText(result));
    if (removing && FHooks.PinStep) RunOnUserInterfaceThread([&] { FHooks.PinStep(false); });
  }
  // When the service's text is empty, the last error or fatal message is used, else a general
  // failure message. A text whose only dot is its last character loses it: "Disk full." becomes
  // "Disk full", while "v1.2 failed." keeps it.
  if (FError && FErrorText.empty()) {
    FErrorText = FLastError.empty() ? Msg(bmGeneralSetupFailure) : FLastError;
    if (!FErrorText.empty() && FErrorText.back() == '.' &&
        std::count(FErrorText.begin(), FErrorText.end(), '.') == 1)
      FErrorText.pop_back();
  }
  // Reached on every path after the file was written, so the clear-text secrets do not stay on
  // disk.
  environment.RemoveFile(propertyFile);
  RunOnUserInterfaceThread([&] { variables.SetValue("DRAV_thFinished", "TRUE"); });
}

int TInstallerDriver::ShowBox(const std::string& text, int icon, std::uint32_t flags, int fallback) {
  // A silent run shows no box and answers with the caller's fallback.
  if (FSilent) return fallback;
  TMessageBoxRequest box;
  box.Text = text;
  box.Caption = FCaption;
  box.Icon = static_cast<TMessageIcon>(icon);
  box.Buttons = ButtonsOf(flags);
  // Bits 8 to 11 of the flags choose the default button.
  box.DefaultButton = static_cast<int>((flags >> 8) & 0xF);
  box.Owner = FOwner;
  std::string answer;
  // The box is shown on the user-interface thread, and its answer word is turned into a number.
  RunOnUserInterfaceThread([&] { answer = FRun.UserInterface.ShowMessageBox(box); });
  return AnswerNumber(answer);
}

int TInstallerDriver::HandleMessage(std::uint32_t type, const std::string& text) {
  const TMessageKind kind = installer::MessageKindOf(type);
  const std::uint32_t flags = installer::BoxFlagsOf(type);
  // Only acts when the hook is set and the run is not silent.
  auto taskbar = [&](bool override, bool error) {
    if (FHooks.SetTaskbarMode && !FSilent)
      RunOnUserInterfaceThread([&] { FHooks.SetTaskbarMode(override, error); });
  };
  int result = 0;
  switch (kind) {
    case TMessageKind::FatalExit:
      FLastError = text;
      taskbar(true, true);
      // A fatal exit falls back to 0 in a silent run; every other box falls back to 1.
      result = ShowBox(Msg(bmFatalError) + "\n\n" + text, static_cast<int>(TMessageIcon::Error), flags, 0);
      taskbar(false, false);
      break;
    case TMessageKind::Error:
      FLastError = text;
      result = ShowBox(Msg(bmError) + "\n\n" + text, static_cast<int>(TMessageIcon::Error), flags, 1);
      break;
    case TMessageKind::Warning:
      taskbar(true, false);
      result = ShowBox(Msg(bmWarning) + "\n\n" + text, static_cast<int>(TMessageIcon::Warning), flags, 1);
      taskbar(false, false);
      break;
    case TMessageKind::User:
      result = ShowBox(text, static_cast<int>(TMessageIcon::Question), flags, 1);
      taskbar(false, false);
      break;
    case TMessageKind::FilesInUse:
      taskbar(true, false);
      result = ShowBox(Msg(bmFilesInUse) + "\n\n" + text, static_cast<int>(TMessageIcon::Warning), flags, 1);
      taskbar(false, false);
      break;
    case TMessageKind::OutOfDiskSpace:
      taskbar(true, true);
      result =
          ShowBox(Msg(bmOutOfDiskSpace) + "\n\n" + text, static_cast<int>(TMessageIcon::Error), flags, 1);
      taskbar(false, false);
      break;
    case TMessageKind::ResolveSource:
      // Answered with 0, as the filter given to SetMessageHandler leaves this kind out.
      result = 0;
      break;
    case TMessageKind::Info:
    case TMessageKind::Initialize:
    case TMessageKind::Terminate:
    case TMessageKind::ShowDialog:
    case TMessageKind::CommonData:
      result = 1;
      break;
    case TMessageKind::ActionStart: {
      // The status is the text after the first ". ": "Action: Files. Copying new files" gives
      // "Copying new files", and a text without ". " gives an empty status.
      const std::size_t at = text.find(". ");
      FStatus = at == std::string::npos ? std::string() : text.substr(at + 2);
      result = 1;
      break;
    }
    case TMessageKind::ActionData:
      FStatus = text;
      FProgress.ActionData();
      result = 1;
      break;
    case TMessageKind::Progress:
      FProgress.Apply(installer::ParseProgressFields(text));
      result = 1;
      break;
    default:
      result = 0;
      break;
  }
  // Every message, of any kind, refreshes the progress report with the latest status and position.
  FRun.Variables.ReportProgress(FStatus, 0, FProgress.Total, FProgress.Position);
  // Any value other than exactly "FALSE" makes the service get the cancel answer, whatever the
  // message's own result was.
  if (FRun.Variables.GetValue("DRAV_thCancelled") != "FALSE") return installer::kAnswerCancel;
  return result;
}

}  // namespace setup
