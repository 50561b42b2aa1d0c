/*
 * Answers the setup script's system-query commands. Each Cmd handler reads numbered arguments from
 * a TCommandCall, asks the environment's machine facts, registry, service manager or file system,
 * and stores text into the call's numbered result slot. The exported helpers turn platform data
 * into script words: registry values become text, with marker words for failures; platform
 * profiles become operating-system names; numbered setting and folder codes become answers; and
 * dotted versions are compared. RegisterSystemQueryCommands binds each handler to its command id.
 * Registry reads for Check/Read Registry, version settings and the program files folder use the
 * view chosen by PackageRegistryView.
 */
#include "setup/interpreter/commands_system_queries.h"

#include <algorithm>
#include <vector>

#include "setup/interpreter/interpreter_context.h"
#include "setup/runtime/engine_cache.h"
#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/installed_file_versions.h"
#include "setup/platform/environment.h"
#include "setup/platform/file_version.h"
#include "setup/platform/machine_facts.h"
#include "setup/platform/registry.h"
#include "setup/platform/service_manager.h"
#include "setup/platform/shell_folders.h"
#include "setup/platform/system_facts.h"
#include "setup/platform/web_server_admin.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/installed_products.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

namespace {

// The marker words of "Check Registry" that "Read Registry" stores as empty texts.
constexpr const char* kNoKey = "NO$KEY";
constexpr const char* kNoValue = "NO$VALUE";
constexpr const char* kUnknownType = "UNKNOWN$TYPE";
constexpr const char* kReadError = "READ$ERROR";
// Read Registry removes each of these words wherever it appears in the text, so a stored value
// that happens to contain one loses that part as well.
constexpr const char* kMarkerWords[] = {kNoKey, kNoValue, kUnknownType, kReadError, "BINARY$VALUE"};

// Folds only A to Z, so the comparisons below ignore case for ASCII letters and compare every
// other byte exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // The length test runs first, so std::equal never reads past the end of b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& by) {
  // Searching resumes after the inserted text, so a replacement that itself contains `what` is not
  // replaced again: replacing "a" by "aa" in "a" gives "aa" and stops.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

// The parts of a dotted version as unsigned numbers; a part that is not a number counts 0.
std::vector<std::uint64_t> VersionParts(const std::string& version) {
  std::vector<std::uint64_t> parts;
  std::size_t at = 0;
  for (;;) {
    const std::size_t dot = version.find('.', at);
    // Each part runs from `at` to the next dot, or to the end after the last dot. "1..2" gives the
    // parts "1", "" and "2".
    const std::string part = version.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    std::uint64_t value = 0;
    // An empty part is not a number, so "1..2" becomes {1, 0, 2} and "" becomes {0}.
    bool number = !part.empty();
    for (char c : part) {
      if (c < '0' || c > '9') {
        number = false;
        break;
      }
      // Saturates at UINT64_MAX instead of wrapping, so a very long run of digits still compares
      // as larger than any shorter number.
      value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    parts.push_back(number ? value : 0);
    if (dot == std::string::npos) return parts;
    at = dot + 1;
  }
}

// True when the version read from the registry value is at least `reference`.
bool RegisteredVersionAtLeast(IRegistry& registry, TRegView view, const std::string& key, const std::string& name,
                              const std::string& reference) {
  const std::optional<std::string> version = registry.ReadString(THive::LocalMachine, key, name, view);
  // A missing or empty value gives false. Otherwise the result holds when the reference is not
  // higher, so equal versions count as at least.
  return version && !version->empty() && !IsHigherVersion(reference, *version);
}

// The web server's version times ten; nothing when it is not registered.
std::optional<std::uint64_t> WebServerVersion(IRegistry& registry, TRegView view) {
  const std::string key = "SOFTWARE\\Microsoft\\INetStp";
  const std::optional<std::uint64_t> major = registry.ReadNumber(THive::LocalMachine, key, "MajorVersion", view);
  const std::optional<std::uint64_t> minor = registry.ReadNumber(THive::LocalMachine, key, "MinorVersion", view);
  if (!major || !minor) return std::nullopt;
  // Major 7 and minor 5 give 75, which the setting codes compare against thresholds such as 70 or
  // 75.
  return *major * 10 + *minor;
}

std::string RightsWord(TUserRights rights) {
  switch (rights) {
    case TUserRights::Administrator:
      return "ADMIN";
    case TUserRights::PowerUser:
      return "POWER";
    case TUserRights::User:
      return "USER";
    case TUserRights::Guest:
      return "GUEST";
    case TUserRights::Unknown:
      break;
  }
  // TUserRights::Unknown and any value outside the listed cases both give "ERROR".
  return "ERROR";
}

// "%NAME%" references replaced by the environment's variables; unknown ones stay as written.
std::string ExpandEnvironmentReferences(IEnvironment& environment, const std::string& text) {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('%', at);
    const std::size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
    // With no closing '%', the rest of the text is copied unchanged, including a lone '%'.
    if (close == std::string::npos) {
      result += text.substr(at);
      break;
    }
    result += text.substr(at, open - at);
    const std::optional<std::string> value = environment.Variable(text.substr(open + 1, close - open - 1));
    // Scanning resumes after the closing '%' even when the name is unknown. With X unknown,
    // "%X%Y%" keeps "%X%" and then copies "Y%" because no second '%' follows.
    result += value ? *value : text.substr(open, close - open + 1);
    at = close + 1;
  }
  return result;
}

// A folder read from the registry store, as a file-system folder with a trailing "/".
std::string RegisteredFolder(IRegistry& registry, THive hive, const std::string& key, const std::string& name,
                             TRegView view = TRegView::Native) {
  const std::optional<std::string> value = registry.ReadString(hive, key, name, view);
  // A missing or empty value gives an empty string, which callers test to decide whether to fall
  // back.
  return value && !value->empty() ? WithTrailingSlash(ToFileSystemPath(*value)) : std::string();
}

std::string FolderIfPresent(IEnvironment& environment, const std::string& folder) {
  return IsFolder(environment, folder) ? WithTrailingSlash(folder) : std::string();
}

// Tries, in order: the registered web root with environment references expanded; the "/" virtual
// root; the "/," virtual root; then /var/www/html if it is a folder. Otherwise it returns an empty
// string.
std::string WebRoot(TCommandCall& call) {
  IRegistry& registry = call.Environment().Registry();
  const std::optional<std::string> root =
      registry.ReadString(THive::LocalMachine, "SOFTWARE\\Microsoft\\InetStp", "PathWWWRoot");
  if (root && !root->empty())
    return WithTrailingSlash(ToFileSystemPath(ExpandEnvironmentReferences(call.Environment(), *root)));
  const std::string roots = "SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots";
  std::optional<std::string> virtualRoot = registry.ReadString(THive::LocalMachine, roots, "/");
  if (!virtualRoot) virtualRoot = registry.ReadString(THive::LocalMachine, roots, "/,");
  if (virtualRoot && !virtualRoot->empty()) {
    // Takes only the text before the first comma. A value such as "path,,201" yields "path".
    const std::string folder = virtualRoot->substr(0, virtualRoot->find(','));
    if (!folder.empty()) return WithTrailingSlash(ToFileSystemPath(folder));
  }
  return FolderIfPresent(call.Environment(), "/var/www/html");
}

// The deepest folder of `path` that exists (the path itself when it does), made absolute.
std::string DeepestExisting(IEnvironment& environment, std::string path) {
  // A relative path is appended to the current folder before the search.
  if (path.empty() || path[0] != '/') path = environment.CurrentFolder() + path;
  // "/a/b/c", where only /a exists, is cut to "/a/b" and then to "/a". The loop ends at "/", which
  // is returned whether or not it exists.
  while (path.size() > 1 && !PathExists(environment, path)) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
  }
  return path;
}

// Argument 1 is the program name and the result goes to slot 2. An empty name gives false without
// listing programs.
void CmdCheckProcess(TCommandCall& call) {
  const std::string wanted = call.Text(1);
  bool running = false;
  if (!wanted.empty()) {
    for (const std::string& name : call.Environment().Machine().RunningProgramNames())
      running = running || SameIgnoringCase(name, wanted);
  }
  call.StoreResult(2, BoolToText(running));
}

void CmdCheckService(TCommandCall& call) {
  const std::string name = call.Text(1);
  TServiceState state = TServiceState::NotInstalled;
  // An empty service name, or a computer other than this one, leaves the state NotInstalled
  // without asking the service manager.
  if (!name.empty() && IsThisComputer(call, call.Text(2))) state = call.Environment().ServiceManager().State(name);
  call.StoreResult(3, ServiceStateWord(state));
}

void CmdCheckRegistry(TCommandCall& call) {
  // Argument 2 is the root number, 3 the key and 4 the value name. A root outside 0 to 4 makes the
  // result NO$KEY.
  const std::optional<THive> hive = HiveOfRoot(call.Number(2));
  call.StoreResult(1, RegistryValueText(call.Environment().Registry(), hive, call.Text(3), call.Text(4), PackageRegistryView(call)));
}

void CmdReadRegistry(TCommandCall& call) {
  const std::optional<THive> hive = HiveOfRoot(call.Number(2));
  std::string text = RegistryValueText(call.Environment().Registry(), hive, call.Text(3), call.Text(4), PackageRegistryView(call));
  // Strips the failure markers, so a missing key or value or a read error stores an empty text
  // instead.
  for (const char* marker : kMarkerWords) text = ReplaceAll(text, marker, "");
  call.StoreResult(1, text);
}

void CmdGetOsOrSpLevel(TCommandCall& call) {
  const TPlatformProfile profile = call.Environment().Machine().Profile();
  // Argument 2 selects the operating-system word. Otherwise the service pack number is stored as
  // digits, for example "2".
  call.StoreResult(1, call.Truth(2) ? OperatingSystemWord(profile)
                                    : std::to_string(ServicePackNumber(profile.ServicePack)));
}

void CmdGetSystemSettings(TCommandCall& call) {
  // Stores nothing when the code is unknown to SystemSetting.
  if (std::optional<std::string> value = SystemSetting(call, call.Number(2))) call.StoreResult(1, *value);
}

void CmdGetFolderLocation(TCommandCall& call) {
  const int code = call.Number(2);
  // An unknown code stores nothing. A known code for a folder this system lacks stores an empty
  // text.
  if (std::optional<std::string> folder = FolderLocation(call, code, call.Truth(3))) call.StoreResult(1, *folder);
}

void CmdDoesFileFolderExist(TCommandCall& call) {
  const std::string path = call.Text(2);
  IEnvironment& environment = call.Environment();
  // Argument 3 selects the file test. Otherwise the path must be a folder.
  call.StoreResult(1, BoolToText(call.Truth(3) ? IsFile(environment, path) : IsFolder(environment, path)));
}

void CmdCheckDiskSpace(TCommandCall& call) {
  IEnvironment& environment = call.Environment();
  // The target path may not exist yet, so space is measured on the volume of its deepest existing
  // folder.
  const std::optional<TVolumeSpace> space = environment.VolumeSpace(DeepestExisting(environment, call.Text(2)));
  std::string bytes;
  // Argument 3 selects available bytes over the total. If the space cannot be read, an empty text
  // is stored.
  if (space) bytes = std::to_string(call.Truth(3) ? space->Available : space->Total);
  call.StoreResult(1, bytes);
}

void CmdIsMsiSetupInstalled(TCommandCall& call) {
  TRegistryInstalledProducts products(call.Environment().Registry());
  // Installed means the product state equals kInstallStateDefault. Any other state gives false.
  const bool installed = products.QueryProductState(call.Text(1)) == kInstallStateDefault;
  call.StoreResult(2, BoolToText(installed), "MsiQueryProductState");
}

void CmdCheckFileVersion(TCommandCall& call) {
  IEnvironment& environment = call.Environment();
  TInstalledFileVersions records(environment);
  const std::string version = FileVersionOf(environment, call.Text(2), &records);
  // Argument 3 takes the reference from a second file named in argument 4. Otherwise argument 5 is
  // the literal version. Both lookups share one records object.
  const std::string reference = call.Truth(3) ? FileVersionOf(environment, call.Text(4), &records) : call.Text(5);
  // True only when the file's version is strictly higher, so equal versions give false.
  call.StoreResult(1, BoolToText(IsHigherVersion(version, reference)));
}

void CmdGetFileVersion(TCommandCall& call) {
  TInstalledFileVersions records(call.Environment());
  call.StoreResult(2, FileVersionOf(call.Environment(), call.Text(1), &records));
}

}  // namespace

TRegView PackageRegistryView(TCommandCall& call) {
  // Only a 32-bit process on a 64-bit system chooses a view. Every other case reads the native
  // view.
  if (!call.Environment().Machine().Profile().ThirtyTwoOnSixtyFour) return TRegView::Native;
  // The cached package platform "Win32" selects the 32-bit view, and any other platform text
  // selects the 64-bit view.
  return call.Context().Cache.Platform() == "Win32" ? TRegView::View32 : TRegView::View64;
}

std::optional<THive> HiveOfRoot(int root) {
  switch (root) {
    case 0:
      return THive::ClassesRoot;
    case 1:
      return THive::CurrentUser;
    case 2:
      return THive::LocalMachine;
    case 3:
      return THive::Users;
    case 4:
      return THive::CurrentConfig;
    default:
      // Numbers outside 0 to 4 give no hive, which RegistryValueText reports as NO$KEY.
      return std::nullopt;
  }
}

std::string RegistryValueText(IRegistry& registry, std::optional<THive> hive, const std::string& key,
                              const std::string& name, TRegView view) {
  // Checks run in order: a missing hive or key gives NO$KEY, a missing value NO$VALUE, and any
  // other failed read READ$ERROR.
  if (!hive || !registry.KeyExists(*hive, key, view)) return kNoKey;
  TRegValue value;
  const TRegStatus status = registry.ReadValue(*hive, key, name, value, view);
  if (status.Code == TRegResult::NotFound) return kNoValue;
  if (!status.Ok()) return kReadError;
  switch (value.Type) {
    case TRegType::String:
    case TRegType::ExpandString:
      return value.AsText();
    case TRegType::DWord: {
      // Any data size other than four bytes counts as a read error.
      if (value.Data.size() != 4) return kReadError;
      // The cast makes the number signed, so a stored 0xFFFFFFFF reads as "-1".
      return std::to_string(static_cast<std::int32_t>(*value.AsNumber()));
    }
    case TRegType::Binary: {
      static const char digits[] = "0123456789ABCDEF";
      std::string text;
      for (unsigned char byte : value.Data) {
        text += digits[byte >> 4];
        // Two uppercase hex digits per byte, high nibble first: bytes 0x0A and 0xFF give "0AFF".
        text += digits[byte & 15];
      }
      return text;
    }
    // This branch covers every type not listed above, not only multi-strings.
    default: {
      // The raw data read as strings, each ended by a NUL, up to an empty one.
      std::string text;
      std::size_t at = 0;
      while (at < value.Data.size()) {
        std::size_t end = value.Data.find('\0', at);
        if (end == std::string::npos) end = value.Data.size();
        // An empty string ends the list, so "a\0b\0\0" gives "a$NEWLINE$b" and anything after the
        // empty string is ignored.
        if (end == at) break;
        if (at > 0) text += "$NEWLINE$";
        text += value.Data.substr(at, end - at);
        at = end + 1;
      }
      return text;
    }
  }
}

std::string OperatingSystemWord(const TPlatformProfile& profile) {
  const int major = profile.Major;
  const int minor = profile.Minor;
  if (profile.NtFamily) {
    if (major == 4 && minor == 0) return "NT4";
    if (major == 5 && minor == 0) return "2000";
    if (major == 5 && minor == 1) return "XP";
    if (major == 5 && minor == 2) return "2003";
    // Version 6.0 splits on the server flag and service pack, so a server without any service pack
    // reports "VISTA".
    if (major == 6 && minor == 0) return profile.Server && ServicePackNumber(profile.ServicePack) >= 1 ? "2008" : "VISTA";
    if (major == 6 && minor == 1) return profile.Server ? "2008R2" : "SEVEN";
    // Any major and minor pair of the NT family not listed gives "UNKNOWN".
    return "UNKNOWN";
  }
  if (major == 4 && minor == 0) return "95";
  // Version 4.10 is told apart by build number: builds above 2221 give "98SE".
  if (major == 4 && minor == 10) return profile.Build > 2221 ? "98SE" : "98";
  if (major == 4 && minor == 90) return "ME";
  return "UNKNOWN";
}

int ServicePackNumber(const std::string& description) {
  // Tests 10 first, so "Service Pack 10" gives 10 and not 1. Any digit in the text counts, and
  // text without a digit gives 0.
  for (int n = 10; n >= 1; --n)
    if (description.find(std::to_string(n)) != std::string::npos) return n;
  return 0;
}

bool IsHigherVersion(const std::string& left, const std::string& right) {
  std::vector<std::uint64_t> a = VersionParts(left);
  std::vector<std::uint64_t> b = VersionParts(right);
  const std::size_t size = std::max(a.size(), b.size());
  a.resize(size, 0);
  // Padding with zeros makes "1.2" equal to "1.2.0". The vector comparison then works part by
  // part, so "1.10" is higher than "1.9".
  b.resize(size, 0);
  return a > b;
}

// Indents the note and prefixes it with the command's name.
void LogNote(TCommandCall& call, const std::string& text) { call.Log().Write("    " + call.Name() + ": " + text); }

bool IsThisComputer(TCommandCall& call, const std::string& computer) {
  std::string name = computer;
  // Drops a leading "\\\\" or "//", so "\\\\HOST" and "//HOST" are compared as "HOST".
  if (name.rfind("\\\\", 0) == 0 || name.rfind("//", 0) == 0) name = name.substr(2);
  // An empty name, ".", and "localhost" in any ASCII case always mean this computer.
  if (name.empty() || name == "." || SameIgnoringCase(name, "localhost")) return true;
  IMachineFacts& machine = call.Environment().Machine();
  const std::string host = machine.ComputerName();
  const std::string domain = machine.DomainName();
  // Otherwise the name must equal the host name, or host.domain when a domain is known, ignoring
  // ASCII case.
  return SameIgnoringCase(name, host) || (!domain.empty() && SameIgnoringCase(name, host + "." + domain));
}

// Each code from 0 to 81 has an answer, either a truth word or a text. Codes outside that range
// give no value.
std::optional<std::string> SystemSetting(TCommandCall& call, int code) {
  IMachineFacts& machine = call.Environment().Machine();
  const TPlatformProfile profile = machine.Profile();
  const TRegView view = PackageRegistryView(call);
  const int servicePack = ServicePackNumber(profile.ServicePack);
  static const int memoryMegabytes[] = {32, 64, 128, 256, 512, 1024, 2048};
  static const int screens[][2] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1440}};
  static const int depths[] = {8, 16, 24, 32};
  static const int versions[][2] = {{4, 0}, {4, 10}, {4, 11}, {4, 90}, {4, 0}, {5, 0}, {5, 1}, {5, 2}};
  static const int webServerVersions[] = {60, 51, 50, 40, 30, 20};

  if (code == 0) return BoolToText(machine.InAdministratorsGroup());
  if (code >= 1 && code <= 7) {
    const std::optional<std::uint64_t> memory = machine.PhysicalMemory();
    // The threshold is two megabytes below the nominal size. Code 3 needs (128 - 2) << 20 =
    // 132120576 bytes.
    const std::uint64_t needed = static_cast<std::uint64_t>(memoryMegabytes[code - 1] - 2) << 20;
    return BoolToText(memory && *memory >= needed);
  }
  if (code >= 8 && code <= 12) {
    const std::optional<TScreenFacts> screen = machine.Screen();
    const int width = screens[code - 8][0];
    const int height = screens[code - 8][1];
    // The screen passes when rotated as well: code 9 accepts both 1024 by 768 and 768 by 1024.
    return BoolToText(screen && ((screen->Width >= width && screen->Height >= height) ||
                                 (screen->Width >= height && screen->Height >= width)));
  }
  if (code >= 13 && code <= 16) {
    const std::optional<TScreenFacts> screen = machine.Screen();
    return BoolToText(screen && screen->BitsPerPixel >= depths[code - 13]);
  }
  if (code == 17) return BoolToText(!profile.NtFamily);
  if (code == 18) return BoolToText(profile.NtFamily);
  if (code >= 19 && code <= 26) return BoolToText(profile.AtLeast(versions[code - 19][0], versions[code - 19][1]));
  // Code 27 needs service pack 1 or higher, and code 32 needs 6 or higher.
  if (code >= 27 && code <= 32) return BoolToText(servicePack >= code - 26);
  if (code == 33 || code == 34) {
    const int language = UserLanguageId(call.Environment().Facts(), TLocaleScope::SystemDefault, TLanguageKind::DefaultLanguage);
    // A language id of 0 gives an empty text for both the number and the name.
    if (language == 0) return std::string();
    return code == 33 ? std::to_string(language) : LanguageNameOf(language);
  }
  if (code == 35) return call.Environment().Facts().RegisteredOwner();
  if (code == 36) return call.Environment().Facts().RegisteredOrganization();
  if (code >= 37 && code <= 52) {
    // The version of the browser control library of the system folder: this system has neither.
    return BoolToText(false);
  }
  if (code >= 53 && code <= 58) {
    const std::optional<std::uint64_t> version = WebServerVersion(call.Environment().Registry(), view);
    // Code 53 needs 60 (version 6.0) and code 54 needs 51 (version 5.1). Without registered
    // version values the answer is false.
    return BoolToText(version && *version >= static_cast<std::uint64_t>(webServerVersions[code - 53]));
  }
  if (code == 59) {
    std::string name;
    std::string host = call.Variables().GetValue("IISHOST");
    // The IISHOST variable names the web server host, and localhost is used when the variable is
    // empty.
    if (host.empty()) host = "localhost";
    // A failed lookup clears the name, so an empty text is returned.
    if (!call.Environment().WebServer().AnonymousUser(host, name).Ok()) name.clear();
    return name;
  }
  if (code == 60) return machine.UserName();
  if (code == 61) return machine.ComputerName();
  if (code == 62) return profile.NtFamily ? machine.DomainName() : std::string();
  if (code == 63) return RightsWord(machine.Rights());
  if (code == 64) {
    const std::optional<TScreenFacts> screen = machine.Screen();
    // Without screen facts the answer is 96.
    return std::to_string(screen ? screen->DotsPerInch : 96);
  }
  if (code == 65) return BoolToText(profile.ThirtyTwoOnSixtyFour);
  if (code == 66 || code == 67) return BoolToText(false);  // tablet, media centre: no such editions
  if (code == 68) return BoolToText(profile.Server);
  if (code == 69) return BoolToText(profile.AtLeast(6, 0));
  if (code == 70) return BoolToText(machine.VirtualMachine() == TVirtualMachine::FirstKind);
  if (code == 71) return BoolToText(machine.VirtualMachine() == TVirtualMachine::SecondKind);
  if (code == 72 || code == 78) {
    return BoolToText(RegisteredVersionAtLeast(call.Environment().Registry(), view, "SOFTWARE\\Microsoft\\Internet Explorer", "Version",
                                               code == 72 ? "7.0.5730.11" : "8.0.6001.18702"));
  }
  if (code == 73 || code == 80) {
    const std::optional<std::uint64_t> version = WebServerVersion(call.Environment().Registry(), view);
    // Code 73 needs version 7.0 or later and code 80 needs 7.5 or later, both scaled by ten as in
    // WebServerVersion.
    return BoolToText(version && *version >= (code == 73 ? 70u : 75u));
  }
  if (code == 74) return BoolToText(machine.VirtualMachine() == TVirtualMachine::None);
  if (code == 75) return machine.Architecture();
  if (code == 76)
    return BoolToText(profile.Server && (profile.Major > 6 || (profile.Major == 6 && profile.Minor > 0) ||
                                         (profile.Major == 6 && servicePack >= 1)));
  if (code == 77) return BoolToText(machine.Elevated());
  if (code == 79) return BoolToText(profile.AtLeast(6, 1));
  if (code == 81) return BoolToText(profile.Server && profile.AtLeast(6, 1));
  return std::nullopt;
}

std::optional<std::string> FolderLocation(TCommandCall& call, int code, bool allUsers) {
  IEnvironment& environment = call.Environment();
  ISpecialFolders& folders = environment.Folders();
  IRegistry& registry = call.Environment().Registry();
  // The folder for every user or the user's own; empty where the system has none.
  auto either = [&](std::optional<TSpecialFolder> common, std::optional<TSpecialFolder> own) {
    // For all users this takes the common folder, and for the current user the user's own. A
    // missing choice yields an empty text.
    const std::optional<TSpecialFolder> chosen = allUsers ? common : own;
    return chosen ? folders.Folder(*chosen) : std::string();
  };
  switch (code) {
    case 2:
      return either(std::nullopt, TSpecialFolder::Documents);
    case 4:
      return either(std::nullopt, TSpecialFolder::Music);
    case 5:
      return either(std::nullopt, TSpecialFolder::Pictures);
    case 6:
      return either(std::nullopt, TSpecialFolder::Videos);
    case 9: {
      const std::string boot =
          RegisteredFolder(registry, THive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", "BootDir");
      // The registered boot folder wins. Otherwise /boot is used if it is a folder, and an empty
      // text if not.
      return boot.empty() ? FolderIfPresent(environment, "/boot") : boot;
    }
    case 10: {
      const std::vector<std::string> drives = environment.Machine().OpticalDrives();
      // Only the first optical drive reported is returned, and an empty text when there is none.
      return drives.empty() ? std::string() : drives.front();
    }
    case 12:
    case 14:
      return either(TSpecialFolder::CommonApplications, TSpecialFolder::Applications);
    case 13:
      return either(TSpecialFolder::CommonAutostart, TSpecialFolder::Autostart);
    case 15:
      return either(TSpecialFolder::CommonAppData, TSpecialFolder::LocalAppData);
    case 17:
      return either(std::nullopt, TSpecialFolder::Desktop);
    case 18:
      return either(TSpecialFolder::CommonFonts, TSpecialFolder::Fonts);
    case 19:
      return either(std::nullopt, TSpecialFolder::Profile);
    case 20: {
      const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
      const std::string registered = RegisteredFolder(registry, THive::LocalMachine, key,
                                                      allUsers ? "CommonFilesDir" : "ProgramFilesDir",
                                                      PackageRegistryView(call));
      if (!registered.empty()) return registered;
      return folders.Folder(allUsers ? TSpecialFolder::CommonProgramFiles : TSpecialFolder::ProgramFiles);
    }
    case 24:
      return either(std::nullopt, TSpecialFolder::Templates);
    case 26: {
      const std::string appData = RegisteredFolder(
          registry, THive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData");
      // The fixed subpath is appended only when the registered folder is known, and an empty text
      // is returned otherwise.
      return appData.empty() ? appData : appData + "Microsoft/Internet Explorer/Quick Launch/";
    }
    case 27:
      return WebRoot(call);
    case 28:
      return folders.Folder(TSpecialFolder::LocalAppData);
    case 0:   // temporary internet files
    case 1:   // cookies
    case 3:   // favourites
    case 7:   // network neighbourhood
    case 8:   // printers
    case 11:  // administrative tools
    case 16:  // CD burning
    case 21:  // recent documents
    case 22:  // send to
    case 23:  // system folder
    case 25:  // Windows folder
      // These known codes give an empty text, which still counts as an answer.
      return std::string();
    default:
      // Unknown codes give no value, so the caller stores nothing.
      return std::nullopt;
  }
}

// Binds twelve handlers. The command ids are taken from TCommandId and the functions from this
// file.
void RegisterSystemQueryCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::CheckProcess, CmdCheckProcess);
  handlers.Register(TCommandId::CheckService, CmdCheckService);
  handlers.Register(TCommandId::ReadRegistry, CmdReadRegistry);
  handlers.Register(TCommandId::CheckRegistry, CmdCheckRegistry);
  handlers.Register(TCommandId::GetOsOrSpLevel, CmdGetOsOrSpLevel);
  handlers.Register(TCommandId::GetSystemSettings, CmdGetSystemSettings);
  handlers.Register(TCommandId::GetFolderLocation, CmdGetFolderLocation);
  handlers.Register(TCommandId::DoesFileFolderExist, CmdDoesFileFolderExist);
  handlers.Register(TCommandId::CheckDiskSpace, CmdCheckDiskSpace);
  handlers.Register(TCommandId::IsMsiSetupInstalled, CmdIsMsiSetupInstalled);
  handlers.Register(TCommandId::CheckFileVersion, CmdCheckFileVersion);
  handlers.Register(TCommandId::GetFileVersion, CmdGetFileVersion);
}

}  // namespace setup
