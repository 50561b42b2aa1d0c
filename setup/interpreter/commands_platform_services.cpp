/*
 * Turns interpreter commands about the platform into calls on services reached through
 * call.Environment(): registry, window closer, libraries and programs, shares, access control,
 * task scheduler and web server. Each handler reads its parameters from the TCommandCall by
 * position, often splitting a "first|second" text with SplitAtBar, fills a request and hands it to
 * one service. Refusals and failures become lines in the setup log through LogNote, so the script
 * goes on. The .NET handlers call no service and only log. RegisterPlatformServiceCommands binds
 * the handlers to their command IDs, and TrusteeOfAccount and ParseEnglishDate are declared in the
 * header for other callers.
 */
#include "setup/interpreter/commands_platform_services.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "setup/interpreter/interpreter_context.h"
#include "setup/runtime/engine_cache.h"
#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/commands_system_queries.h"
#include "setup/interpreter/number_text.h"
#include "setup/platform/access_control.h"
#include "setup/platform/environment.h"
#include "setup/platform/machine_facts.h"
#include "setup/platform/process_runner.h"
#include "setup/platform/registry.h"
#include "setup/platform/share_manager.h"
#include "setup/platform/task_scheduler.h"
#include "setup/platform/web_server_admin.h"
#include "setup/platform/window_closer.h"
#include "setup/runtime/comma_text.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

namespace {

// Upper bound on the close requests of one Terminate Program call: with twelve matching windows
// that stay open, ten are asked and the rest are left.
constexpr int kCloseRounds = 10;
constexpr const char* kNoDotNet = "there is no .NET framework on this system";

// Folds only the ASCII letters A to Z; every other byte, including those of multi-byte UTF-8
// characters, passes unchanged, so comparisons do not depend on the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string text) {
  for (char& c : text) c = LowerAscii(c);
  return text;
}

// Used for account and domain names, where "system", "SYSTEM" and "System" must all match.
bool SameIgnoringCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// The text before and after the first "|"; the whole text and empty without one.
std::pair<std::string, std::string> SplitAtBar(const std::string& text) {
  // Example: "a|b|c" gives "a" and "b|c", so a second call on the right part takes the next field,
  // as CmdRegisterAssembly does.
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) return {text, std::string()};
  return {text.substr(0, bar), text.substr(bar + 1)};
}

// Adds no escaping, so a quote inside the text shows up unchanged in the log line.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A number of a split parameter: empty counts 0, another text that is not a number is a
// run-time error, as a number parameter is.
int PartNumber(const std::string& text) { return text.empty() ? 0 : TextToInt32(text); }

// The target of every web-server command: the IISHOST variable, or "localhost" when that variable
// is empty.
std::string IisHost(TCommandCall& call) {
  const std::string host = call.Variables().GetValue("IISHOST");
  return host.empty() ? "localhost" : host;
}

// The web-server commands report a failure in the setup log and go on.
void LogWebServerFailure(TCommandCall& call, const TStatus& status) {
  // Success writes nothing; a failure gives one line naming the host, such as "nothing done on
  // web01: " followed by the status message.
  if (!status.Ok()) LogNote(call, "nothing done on " + IisHost(call) + ": " + status.Message());
}

// The platform starts as the cache's current one, and each later parameter that is exactly "TRUE"
// (case matters) overrides the earlier ones, so parameter 3 wins over 2 and 1; "true" does not
// count, and with no exact "TRUE" the platform stays as it was.
void CmdSet64BitMode(TCommandCall& call) {
  std::string platform = call.Context().Cache.Platform();
  if (call.Text(1) == "TRUE") platform = "Win32";
  if (call.Text(2) == "TRUE") platform = "ia64";
  if (call.Text(3) == "TRUE") platform = "x64";
  call.Context().Cache.SetPlatform(platform);
}

void CmdDeleteRegistry(TCommandCall& call) {
  // A root number HiveOfRoot does not know gives no hive and the command does nothing; a text that
  // is not a number is a run-time error from call.Number.
  const std::optional<THive> hive = HiveOfRoot(call.Number(1));
  const std::string key = call.Text(2);
  const std::string name = call.Text(3);
  const bool deleteKey = call.Truth(4);
  // A key path that names no key (empty, only separators) would be the whole hive.
  if (!hive || SplitKeyPath(key).empty()) return;
  IRegistry& registry = call.Environment().Registry();
  // Every registry call below uses this one view, so the existence check and the deletion see the
  // same keys.
  const TRegView view = PackageRegistryView(call);
  const std::string where = HiveName(*hive) + "\\" + key;
  if (deleteKey) {
    // The true argument takes the key's sub-keys along (the tests see "Sub\Deeper" go with its
    // key); a failed deletion writes no log line.
    if (registry.DeleteKey(*hive, key, true, view).Ok()) LogNote(call, "deleted the key " + where);
  } else if (registry.KeyExists(*hive, key, view)) {
    if (registry.DeleteValue(*hive, key, name, view).Ok())
      LogNote(call, "deleted the value " + Quoted(name) + " of " + where);
  }
}

// Matching is by substring and case-sensitive: the class text may appear in the class name or the
// instance name, the title text in the title, and an empty text matches every window. Example:
// "ed" matches the instance name "editor-viewer".
bool Matches(const TTopWindow& window, const std::string& classText, const std::string& title) {
  const bool classMatches = classText.empty() || window.ClassName.find(classText) != std::string::npos ||
                            window.InstanceName.find(classText) != std::string::npos;
  return classMatches && (title.empty() || window.Title.find(title) != std::string::npos);
}

void CmdTerminateProgram(TCommandCall& call) {
  const std::string classText = call.Text(1);
  const std::string title = call.Text(2);
  // With neither a class nor a title every window would match, so the command returns without
  // asking any window or logging.
  if (classText.empty() && title.empty()) return;
  IWindowCloser& closer = call.Environment().WindowCloser();
  // Programs close in their own time: a window asked in one round may still be listed in the
  // next, so each round asks the first window not asked yet.
  std::set<std::uint64_t> asked;
  for (int round = 0; round < kCloseRounds; ++round) {
    // The list is taken again each round because windows asked earlier may have gone and others
    // may have appeared.
    const std::vector<TTopWindow> windows = closer.TopLevelWindows();
    const auto next = std::find_if(windows.begin(), windows.end(), [&](const TTopWindow& window) {
      return asked.count(window.Id) == 0 && Matches(window, classText, title);
    });
    // No unasked matching window is left, so further rounds could only repeat requests.
    if (next == windows.end()) break;
    // Recorded before the request so a window still listed next round is skipped; the set's size
    // is the count logged below.
    asked.insert(next->Id);
    closer.RequestClose(next->Id);
  }
  // Example: three windows asked with class "X" and no title log "3 windows asked to close (class
  // "X", title "")"; one window uses the singular.
  LogNote(call, std::to_string(asked.size()) + (asked.size() == 1 ? " window" : " windows") +
           " asked to close (class " + Quoted(classText) + ", title " + Quoted(title) + ")");
}

// Calls the library's registration entry point with the library's folder as the current folder.
bool RegisterSharedLibrary(TCommandCall& call, const std::string& file, bool reg, std::string& why) {
  IEnvironment& environment = call.Environment();
  // Registering calls DllRegisterServer, unregistering DllUnregisterServer; both take no arguments
  // and return a 32-bit code.
  const char* entry = reg ? "DllRegisterServer" : "DllUnregisterServer";
  // Remembered so the current folder can be set back below, whichever branch or exception ends the
  // try block.
  const std::string saved = environment.CurrentFolder();
  // The folder keeps its trailing slash: "/opt/a/x.so" gives "/opt/a/". A name without "/" makes
  // rfind return npos, npos + 1 wraps to 0, the folder is empty and the current folder is left as
  // it is.
  const std::string folder = file.substr(0, file.rfind('/') + 1);
  if (!folder.empty()) environment.SetCurrentFolder(folder);
  bool registered = false;
  try {
    std::unique_ptr<ILibrary> library;
    // The library object lives only inside the try block, so it is released before the current
    // folder is restored.
    const TStatus loaded = environment.LoadLibrary(file, library);
    if (!loaded.Ok()) {
      why = "cannot load " + file + ": " + loaded.Message();
    } else if (void* symbol = library->Symbol(entry)) {
      using TEntryPoint = std::int32_t (*)();
      // The symbol is called as a function of no arguments; a negative result counts as failure
      // and is reported with its value, zero and positive results as success.
      const std::int32_t result = reinterpret_cast<TEntryPoint>(symbol)();
      registered = result >= 0;
      if (!registered) why = std::string(entry) + " of " + file + " failed with " + std::to_string(result);
    } else {
      why = file + " has no entry point " + entry;
    }
  } catch (...) {
    // Any C++ exception from loading, looking up or calling the entry point becomes a reason for
    // the log instead of leaving the command.
    why = std::string(entry) + " of " + file + " raised an exception";
    registered = false;
  }
  if (!saved.empty()) environment.SetCurrentFolder(saved);
  return registered;
}

void CmdRegisterLibrary(TCommandCall& call) {
  std::string file = call.Text(1);
  // The call runs in the file's folder: a relative name must not change its meaning there.
  if (!file.empty() && file[0] != '/') file = call.Environment().CurrentFolder() + file;
  const bool reg = call.Truth(2);
  const std::size_t dot = file.rfind('.');
  // The extension is the lowercased text from the last dot, but only when no "/" follows that dot:
  // "/a.b/tool" has none and "setup.EXE" gives ".exe".
  const std::string extension = dot == std::string::npos || file.find('/', dot) != std::string::npos
                                    ? std::string()
                                    : Lower(file.substr(dot));
  bool done = false;
  std::string why;
  // A ".tlb" file is not registered; done stays false and this reason is logged.
  if (extension == ".tlb") {
    why = "type libraries have no counterpart on this system";
  } else if (extension == ".exe") {
    TProgramRequest request;
    // The program gets the switch /regserver or /unregserver and runs in its own folder; it counts
    // as done only when it starts and exits with code 0.
    request.Arguments = {file, reg ? "/regserver" : "/unregserver"};
    request.WorkingFolder = file.substr(0, file.rfind('/') + 1);
    TProgramResult result;
    const TStatus ran = call.Environment().Processes().Run(request, result);
    done = ran.Ok() && result.ExitCode == 0;
    if (!ran.Ok()) why = ran.Message();
    else if (!done) why = file + ": " + FailureText(result);
  } else {
    // Every other extension, and a name without one, is loaded as a shared library.
    done = RegisterSharedLibrary(call, file, reg, why);
  }
  if (!done) LogNote(call, why);
  // Parameter 3 receives "TRUE" or "FALSE" from BoolToText; the reason of a failure went to the
  // log just above.
  call.StoreResult(3, BoolToText(done));
}

void CmdCreateShare(TCommandCall& call) {
  // Parameter 1 is "what|computer"; in the tests an empty computer part passes IsThisComputer, as
  // one naming this computer does.
  const auto [what, computer] = SplitAtBar(call.Text(1));
  const std::string name = call.Text(2);
  const std::string remark = call.Text(3);
  if (!IsThisComputer(call, computer)) {
    LogNote(call, "nothing shared: shares on another computer (" + computer + ") cannot be made from here");
    return;
  }
  IShareManager& shares = call.Environment().Shares();
  TStatus status;
  std::string shared;
  // A path separator or drive colon makes the target a folder; anything else is a printer, of
  // which only the text before the first comma is used, so "P1,driver" shares "P1".
  if (what.find_first_of("\\/:") != std::string::npos) {
    std::string folder = ToFileSystemPath(what);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    status = shares.ShareFolder(folder, name, remark);
    shared = "the folder " + folder;
  } else {
    const std::string printer = what.substr(0, what.find(','));
    // The remark of parameter 3 is used for folders only; a printer gets just its name.
    status = shares.SharePrinter(printer, name);
    shared = "the printer " + printer;
  }
  // On failure the service's message is logged unchanged, without text from this command.
  LogNote(call, status.Ok() ? shared + " is shared as " + Quoted(name) : status.Message());
}

void CmdDeleteShare(TCommandCall& call) {
  // The share name may carry "|computer"; unlike Schedule Task, the computer text is checked as
  // given, with or without leading backslashes.
  const auto [name, computer] = SplitAtBar(call.Text(1));
  if (!IsThisComputer(call, computer)) {
    LogNote(call, "nothing deleted: shares on another computer (" + computer + ") cannot be changed from here");
    return;
  }
  const TStatus status = call.Environment().Shares().DeleteShare(name);
  LogNote(call, status.Ok() ? "the share " + Quoted(name) + " is deleted" : status.Message());
}

// Only None, FileOrFolder and RegistryKey are assigned below; shares, services and printers are
// logged as left alone without becoming the object's kind.
enum class TObjectKind { None, FileOrFolder, Share, RegistryKey, Service, Printer };

void CmdSetAccessControl(TCommandCall& call) {
  const std::string object = call.Text(1);
  IEnvironment& environment = call.Environment();
  // Each kind asked for opens the object as that kind; the last one that opens is the object.
  TObjectKind kind = TObjectKind::None;
  const std::string path = ToFileSystemPath(object);
  // Parameter 12 asks for a file or folder, which counts only when the converted path names an
  // existing one.
  if (call.Truth(12) && !object.empty() && (IsFile(environment, path) || IsFolder(environment, path)))
    kind = TObjectKind::FileOrFolder;
  // Parameters 13, 15 and 16 (share, service, printer) only add a log line and leave kind
  // unchanged.
  if (call.Truth(13)) LogNote(call, "network shares keep no access lists on this system: " + Quoted(object) + " is left alone");
  THive hive;
  std::string key;
  // Checked after the file test, so a registry key that opens wins over a file of the same text; a
  // path SplitRegistryPath cannot read is no key.
  if (call.Truth(14) && SplitRegistryPath(object, hive, key) && call.Environment().Registry().KeyExists(hive, key))
    kind = TObjectKind::RegistryKey;
  if (call.Truth(15)) LogNote(call, "services keep no access lists on this system: " + Quoted(object) + " is left alone");
  if (call.Truth(16)) LogNote(call, "printers keep no access lists on this system: " + Quoted(object) + " is left alone");
  if (kind == TObjectKind::RegistryKey) {
    LogNote(call, "registry keys keep no access lists on this system: " + Quoted(object) + " is left alone");
    return;
  }
  // A missing file or folder is reported only when parameter 12 asked for one; with no kind asked
  // the command ends silently.
  if (kind != TObjectKind::FileOrFolder) {
    if (call.Truth(12)) LogNote(call, "no file or folder " + Quoted(path) + ": no access list changed");
    return;
  }

  IAccessControl& access = environment.AccessControl();
  // Every change is written back at once; a refused one is reported and the next one tried.
  auto report = [&](const TStatus& status, const std::string& done) {
    LogNote(call, status.Ok() ? Quoted(path) + ": " + done : status.Message());
  };
  // Parameters 9, 10 and 11 choose the mode in that order: grant to trustees, empty the list, or
  // remove the extra entries; with several true the first wins, and with none nothing more
  // happens.
  if (call.Truth(9)) {
    std::vector<TTrustee> trustees;
    // Parameters 2 to 5 pick the trustees: everyone, the running user, the authenticated users and
    // the account of parameter 6; an account that cannot be found is logged and the other trustees
    // are still granted.
    if (call.Truth(2)) trustees.push_back(TTrustee{TTrusteeKind::Others, 0, "everyone"});
    if (call.Truth(3)) trustees.push_back(access.RunningUser());
    if (call.Truth(4)) {
      if (std::optional<TTrustee> users = TrusteeOfAccount(call, "Authenticated Users")) trustees.push_back(*users);
      else LogNote(call, "no group of authenticated users on this system");
    }
    if (call.Truth(5)) {
      const std::string account = call.Text(6);
      if (std::optional<TTrustee> trustee = TrusteeOfAccount(call, account)) trustees.push_back(*trustee);
      else LogNote(call, "no account " + Quoted(account) + " on this system");
    }
    for (const TTrustee& trustee : trustees) {
      const std::string whom = trustee.Kind == TTrusteeKind::Others ? "everyone"
                               : trustee.Kind == TTrusteeKind::Group ? "the group " + trustee.Name
                                                                     : "the user " + trustee.Name;
      // Parameter 7 grants read and execute, parameter 8 full control; with both, each trustee
      // gets two grants and two log lines, with neither no change and no line. The true argument
      // asks for an inherited grant, which the tests' fake records as "inherit".
      if (call.Truth(7))
        report(access.Grant(path, trustee, TAccessRights::ReadExecute, true), "read and execute for " + whom);
      if (call.Truth(8)) report(access.Grant(path, trustee, TAccessRights::Full, true), "full control for " + whom);
    }
  } else if (call.Truth(10)) {
    report(access.EmptyList(path), "only the owner keeps access");
  } else if (call.Truth(11)) {
    report(access.RemoveList(path), "the entries beyond the permission bits are removed");
  }
}

void CmdScheduleTask(TCommandCall& call) {
  TScheduledTask task;
  task.Name = call.Text(1);
  std::string computer = call.Text(2);
  // Two backslashes are put in front, so TESTHOST becomes \\TESTHOST before the check; an empty
  // name or one already starting with two backslashes is kept.
  if (!computer.empty() && computer.rfind("\\\\", 0) != 0) computer = "\\\\" + computer;
  if (!IsThisComputer(call, computer)) {
    LogNote(call, "nothing scheduled: tasks of another computer (" + computer + ") cannot be changed from here");
    return;
  }
  ITaskScheduler& scheduler = call.Environment().TaskScheduler();
  if (!scheduler.Available()) {
    LogNote(call, "nothing scheduled: this system has no task scheduler");
    return;
  }
  task.WorkingFolder = call.Text(10);
  task.Program = call.Text(11);
  task.Parameters = call.Text(12);
  // Parameter 9 is "interactive|logged-on": interactive only for exactly "TRUE", and an empty
  // logged-on part counts as "TRUE", so "TRUE|" sets both and "|FALSE" neither.
  const auto [interactive, loggedOn] = SplitAtBar(call.Text(9));
  task.OnlyWhileLoggedOn = TextToBool(loggedOn.empty() ? "TRUE" : loggedOn);
  task.Interactive = interactive == "TRUE";
  task.OnlyWhenConnected = call.Text(8) == "TRUE";
  // The weekly trigger is read only when parameter 5 is exactly "TRUE"; "true" gives a task with
  // no day, no daily trigger and no note.
  if (call.Text(5) == "TRUE") {
    static const char* const days[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    const std::string wanted = Lower(call.Text(6));
    // Days are tried Monday to Sunday with Monday as 0, and the first one named wins: "Every
    // Tuesday and Friday" gives 1. The loop stops once WeekDay holds a value, Monday's 0 included.
    for (int day = 0; day < 7 && !task.WeekDay; ++day)
      if (wanted.find(days[day]) != std::string::npos) task.WeekDay = day;
    // "every day" counts only when no day name was found.
    task.Daily = !task.WeekDay && wanted.find("every day") != std::string::npos;
    if (!task.WeekDay && !task.Daily) LogNote(call, "no day of the week in " + Quoted(call.Text(6)) + ": no weekly trigger");
    const std::string start = call.Text(7);
    task.Start = ParseEnglishDate(start);
    // A start text that does not parse leaves Start empty and is logged; an empty one starts the
    // trigger now without a note.
    if (!task.Start && !start.empty()) LogNote(call, "the start date " + Quoted(start) + " is not a date: the trigger starts now");
  }
  task.AtLogon = call.Text(4) == "TRUE";
  task.AtSystemStart = call.Text(3) == "TRUE";
  // The account runs the task; a password is never needed, nor kept.
  std::string account = call.Text(13);
  // Only the part after the last backslash names the account: DOMAIN\backup gives "backup".
  if (const std::size_t slash = account.rfind('\\'); slash != std::string::npos) account = account.substr(slash + 1);
  // The system account becomes an empty account name; the password in parameter 14 is never read.
  if (SameIgnoringCase(account, "SYSTEM") || SameIgnoringCase(account, "LocalSystem")) account.clear();
  task.Account = account;
  // ALLUSERS decides the scope handed to the scheduler, here and in Delete Scheduled Task alike.
  task.AllUsers = TextToBool(call.Variables().GetValue("ALLUSERS"));
  const TStatus status = scheduler.Schedule(task);
  LogNote(call, status.Ok() ? "the task " + Quoted(task.Name) + " is scheduled" : status.Message());
}

void CmdDeleteScheduledTask(TCommandCall& call) {
  const std::string name = call.Text(1);
  // Here the computer gets no leading backslashes, so it is checked as written.
  const std::string computer = call.Text(2);
  if (!IsThisComputer(call, computer)) {
    LogNote(call, "nothing deleted: tasks of another computer (" + computer + ") cannot be changed from here");
    return;
  }
  ITaskScheduler& scheduler = call.Environment().TaskScheduler();
  if (!scheduler.Available()) {
    LogNote(call, "nothing deleted: this system has no task scheduler");
    return;
  }
  const TStatus status = scheduler.Delete(name, TextToBool(call.Variables().GetValue("ALLUSERS")));
  LogNote(call, status.Ok() ? "the task " + Quoted(name) + " is deleted" : status.Message());
}

void CmdGenerateNativeImages(TCommandCall& call) {
  const auto [assembly, install] = SplitAtBar(call.Text(1));
  // Parameter 1 is "assembly|install"; an empty install part means installing.
  const bool installing = TextToBool(install.empty() ? "TRUE" : install);
  LogNote(call, std::string("nothing ") + (installing ? "installed" : "uninstalled") + " for " + Quoted(assembly) + ": " +
           kNoDotNet);
}

void CmdRunDotNetInstallerClass(TCommandCall& call) {
  LogNote(call, std::string("nothing ") + (call.Truth(2) ? "installed" : "uninstalled") + " for " + Quoted(call.Text(1)) +
           ": " + kNoDotNet);
}

void CmdRegisterAssembly(TCommandCall& call) {
  const auto [assembly, rest] = SplitAtBar(call.Text(1));
  // The second "|" field decides: "Demo|FALSE|TRUE" logs "unregistered", an empty second field
  // means registering, and the third field is ignored.
  const std::string registerText = SplitAtBar(rest).first;
  const bool registering = TextToBool(registerText.empty() ? "TRUE" : registerText);
  LogNote(call, std::string("nothing ") + (registering ? "registered" : "unregistered") + " for " + Quoted(assembly) +
           ": " + kNoDotNet);
}

void CmdRemoveAssemblies(TCommandCall& call) { LogNote(call, std::string("nothing removed: ") + kNoDotNet); }

void CmdIisAnonymousUser(TCommandCall& call) {
  std::string name;
  const TStatus status = call.Environment().WebServer().AnonymousUser(IisHost(call), name);
  LogWebServerFailure(call, status);
  // The result parameter gets the name only on success and an empty text otherwise.
  call.StoreResult(1, status.Ok() ? name : std::string());
}

void CmdGetIisSiteList(TCommandCall& call) {
  std::vector<std::string> sites;
  const TStatus status = call.Environment().WebServer().SiteList(IisHost(call), sites);
  LogWebServerFailure(call, status);
  std::string list;
  if (status.Ok()) {
    // Site names are joined with the literal text "$NEWLINE$", not a line break; a failure or an
    // empty list stores an empty text.
    for (std::size_t i = 0; i < sites.size(); ++i) list += (i == 0 ? "" : "$NEWLINE$") + sites[i];
  }
  call.StoreResult(1, list);
}

void CmdGetIisSiteIndex(TCommandCall& call) {
  std::string number;
  const TStatus status = call.Environment().WebServer().SiteIndex(IisHost(call), call.Text(1), number);
  LogWebServerFailure(call, status);
  call.StoreResult(2, status.Ok() ? number : std::string());
}

void CmdGetIisProperty(TCommandCall& call) {
  std::string value;
  const TStatus status = call.Environment().WebServer().Property(IisHost(call), call.Text(3), call.Truth(1),
                                                                 call.Text(4), call.Text(5), value);
  LogWebServerFailure(call, status);
  // A failure stores "!ERROR!" rather than an empty text, so it differs from an empty property
  // value.
  call.StoreResult(6, status.Ok() ? value : std::string("!ERROR!"));
}

void CmdSetIisProperty(TCommandCall& call) {
  LogWebServerFailure(call, call.Environment().WebServer().SetProperty(IisHost(call), call.Text(3), call.Truth(1),
                                                                       call.Text(4), call.Text(5), call.Text(6)));
}

void CmdCreateIisSite(TCommandCall& call) {
  TWebSiteSettings site;
  site.Description = call.Text(1);
  site.Number = call.Text(2);
  site.Address = call.Text(3);
  site.HostHeader = call.Text(4);
  site.Port = call.Text(5);
  site.SecurePort = call.Text(6);
  // Number parameters such as 7, 14 and 15 raise a run-time error when their text is not a number,
  // as "soon" does in the tests.
  site.ConnectionTimeout = call.Number(7);
  site.KeepConnectionsAlive = call.Truth(8);
  site.Logging = call.Truth(9);
  site.EnableAsp = call.Truth(10);
  site.EnableExecutables = call.Truth(11);
  site.UnlimitedConnections = call.Truth(12);
  site.LibraryRouteFlag = call.Truth(13);
  site.MaximumConnections = call.Number(14);
  site.ServerSize = call.Number(15);
  // Unlimited overrides parameter 14: the maximum is sent as -1.
  if (site.UnlimitedConnections) site.MaximumConnections = -1;
  LogWebServerFailure(call, call.Environment().WebServer().CreateSite(IisHost(call), site));
}

void CmdCreateVirtualFolder(TCommandCall& call) {
  TVirtualFolderSettings folder;
  folder.Path = call.Text(1);
  folder.PhysicalFolder = call.Text(2);
  folder.AccessSource = call.Truth(3);
  folder.AccessRead = call.Truth(4);
  folder.AccessWrite = call.Truth(5);
  folder.FolderBrowsing = call.Truth(6);
  folder.LogVisits = call.Truth(7);
  folder.ContentIndexed = call.Truth(8);
  // "2|Pool A" gives application 2 and pool "Pool A"; PartNumber reads an empty part as 0.
  const auto [application, pool] = SplitAtBar(call.Text(9));
  folder.Application = PartNumber(application);
  folder.ApplicationPool = pool;
  // "1|3" gives execute rights 1 and version 3.
  const auto [execute, aspNet] = SplitAtBar(call.Text(10));
  folder.ExecuteRights = PartNumber(execute);
  folder.AspNetVersion = PartNumber(aspNet);
  folder.DefaultDocument = call.Truth(11);
  folder.DefaultDocuments = call.Text(12);
  folder.DocumentFooter = call.Text(13);
  folder.AuthAnonymous = call.Truth(14);
  folder.AuthIntegrated = call.Truth(15);
  folder.AuthBasic = call.Truth(16);
  const std::string mimeMap = call.Text(17);
  if (!mimeMap.empty()) {
    // Each comma entry is split at its first "=": "json=application/json" gives that pair and
    // ".bin" a name with an empty value; the tests show ParseCommaText removing quotes around an
    // entry.
    for (const std::string& entry : ParseCommaText(mimeMap)) {
      const std::size_t equals = entry.find('=');
      folder.MimeMap.emplace_back(entry.substr(0, equals),
                                  equals == std::string::npos ? std::string() : entry.substr(equals + 1));
    }
  }
  folder.Site = call.Number(18);
  LogWebServerFailure(call, call.Environment().WebServer().CreateVirtualFolder(IisHost(call), folder));
}

void CmdDeleteIisSite(TCommandCall& call) {
  LogWebServerFailure(call, call.Environment().WebServer().DeleteSite(IisHost(call), call.Text(1)));
}

void CmdDeleteVirtualFolder(TCommandCall& call) {
  LogWebServerFailure(call,
                      call.Environment().WebServer().DeleteVirtualFolder(IisHost(call), call.Text(1), call.Text(2)));
}

void CmdControlIisSite(TCommandCall& call) {
  const std::string site = call.Text(1);
  const int action = call.Number(2);
  // Only actions 0 to 3 are cast to TSiteAction; another number is logged and no web-server call
  // is made.
  if (action < 0 || action > 3) {
    LogNote(call, "no action " + std::to_string(action) + ": the site " + site + " is left alone");
    return;
  }
  LogWebServerFailure(call,
                      call.Environment().WebServer().ControlSite(IisHost(call), site, static_cast<TSiteAction>(action)));
}

// The number at `at` (at most `digits` digits); advances past it.
std::optional<int> ReadNumber(const std::string& text, std::size_t& at, std::size_t digits) {
  // Reads at most digits digits and stops at the first non-digit: with 2 digits, "123" yields 12
  // and leaves at on the "3". No digit yields nothing and leaves at unchanged.
  const std::size_t start = at;
  int value = 0;
  while (at < text.size() && at - start < digits && text[at] >= '0' && text[at] <= '9')
    value = value * 10 + (text[at++] - '0');
  if (at == start) return std::nullopt;
  return value;
}

bool Expect(const std::string& text, std::size_t& at, char c) {
  // Consumes c only when it is next; otherwise at stays where it was.
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// Skips spaces only; a tab stays and makes the parse fail.
void SkipBlanks(const std::string& text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
}

}  // namespace

std::optional<TTrustee> TrusteeOfAccount(TCommandCall& call, const std::string& account) {
  IAccessControl& access = call.Environment().AccessControl();
  std::string name = account;
  // Only the text before the first backslash is a domain; another domain, such as CORP\x, is kept
  // whole and looked up under the full text.
  if (const std::size_t slash = name.find('\\'); slash != std::string::npos) {
    const std::string domain = name.substr(0, slash);
    if (domain == "." || SameIgnoringCase(domain, "BUILTIN") || SameIgnoringCase(domain, "NT AUTHORITY") ||
        SameIgnoringCase(domain, call.Environment().Machine().ComputerName()))
      name = name.substr(slash + 1);
  }
  if (name.empty()) return std::nullopt;
  // A local user wins over a local group of the same name, and both win over the well-known names
  // below, so a real group called "users" is found directly.
  if (std::optional<TTrustee> user = access.FindUser(name)) return user;
  if (std::optional<TTrustee> group = access.FindGroup(name)) return group;
  const std::string folded = Lower(name);
  // The well-known names and identifiers are compared in lowercase, so "S-1-1-0" and "Everyone"
  // both give everyone.
  if (folded == "everyone" || folded == "s-1-1-0") return TTrustee{TTrusteeKind::Others, 0, "everyone"};
  if (folded == "users" || folded == "authenticated users" || folded == "s-1-5-11" || folded == "s-1-5-32-545")
    return access.FindGroup("users");
  if (folded == "administrators" || folded == "s-1-5-32-544") {
    for (const char* group : {"sudo", "wheel", "admin", "root"})
      if (std::optional<TTrustee> found = access.FindGroup(group)) return found;
    return std::nullopt;
  }
  if (folded == "system" || folded == "localsystem" || folded == "s-1-5-18") return access.FindUser("root");
  return std::nullopt;
}

std::optional<TLocalTime> ParseEnglishDate(const std::string& text) {
  TLocalTime time;
  std::size_t at = 0;
  // Leading spaces are skipped; month and day may have one or two digits.
  SkipBlanks(text, at);
  const std::optional<int> month = ReadNumber(text, at, 2);
  if (!month || !Expect(text, at, '/')) return std::nullopt;
  const std::optional<int> day = ReadNumber(text, at, 2);
  if (!day || !Expect(text, at, '/')) return std::nullopt;
  const std::size_t yearStart = at;
  std::optional<int> year = ReadNumber(text, at, 4);
  if (!year) return std::nullopt;
  // A one- or two-digit year is in this century: "26" gives 2026, while three or four digits are
  // taken as written, so "026" stays 26.
  if (at - yearStart <= 2) *year += 2000;
  // February allows 29 here; the leap-year test below removes it for years such as 2025.
  static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (*month < 1 || *month > 12 || *day < 1 || *day > monthDays[*month - 1]) return std::nullopt;
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  if (*month == 2 && *day == 29 && !leap) return std::nullopt;
  time.Year = *year;
  time.Month = *month;
  time.Day = *day;
  SkipBlanks(text, at);
  // A date with nothing after it keeps TLocalTime's own time of day, zero in the tests.
  if (at == text.size()) return time;
  const std::optional<int> hour = ReadNumber(text, at, 2);
  // The hour has at most two digits, so "123:00" reads 12 and fails on the "3".
  if (!hour || !Expect(text, at, ':')) return std::nullopt;
  const std::optional<int> minute = ReadNumber(text, at, 2);
  if (!minute) return std::nullopt;
  std::optional<int> second = 0;
  if (at < text.size() && text[at] == ':') {
    ++at;
    second = ReadNumber(text, at, 2);
    if (!second) return std::nullopt;
  }
  SkipBlanks(text, at);
  int hours = *hour;
  const std::string rest = Lower(text.substr(at));
  if (rest == "am" || rest == "pm") {
    if (hours < 1 || hours > 12) return std::nullopt;
    // 12 AM becomes 0, 12 PM stays 12 and 9 PM becomes 21; with AM or PM an hour outside 1 to 12
    // is not a date.
    hours = hours % 12 + (rest == "pm" ? 12 : 0);
  } else if (!rest.empty()) {
    return std::nullopt;
  }
  // Without AM or PM the hour must be 0 to 23; minutes and seconds must be 0 to 59.
  if (hours > 23 || *minute > 59 || *second > 59) return std::nullopt;
  time.Hour = hours;
  time.Minute = *minute;
  time.Second = *second;
  return time;
}

// Binds each Cmd function of this file to its command ID in the handler table.
void RegisterPlatformServiceCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::CreateShare, CmdCreateShare);
  handlers.Register(TCommandId::DeleteShare, CmdDeleteShare);
  handlers.Register(TCommandId::SetAccessControl, CmdSetAccessControl);
  handlers.Register(TCommandId::DeleteRegistry, CmdDeleteRegistry);
  handlers.Register(TCommandId::TerminateProgram, CmdTerminateProgram);
  handlers.Register(TCommandId::ScheduleTask, CmdScheduleTask);
  handlers.Register(TCommandId::DeleteScheduledTask, CmdDeleteScheduledTask);
  handlers.Register(TCommandId::RegisterLibrary, CmdRegisterLibrary);
  handlers.Register(TCommandId::RegisterAssembly, CmdRegisterAssembly);
  handlers.Register(TCommandId::RemoveAssemblies, CmdRemoveAssemblies);
  handlers.Register(TCommandId::GenerateNativeImages, CmdGenerateNativeImages);
  handlers.Register(TCommandId::RunDotNetInstallerClass, CmdRunDotNetInstallerClass);
  handlers.Register(TCommandId::Set64BitMode, CmdSet64BitMode);
  handlers.Register(TCommandId::IisAnonymousUser, CmdIisAnonymousUser);
  handlers.Register(TCommandId::GetIisSiteList, CmdGetIisSiteList);
  handlers.Register(TCommandId::GetIisSiteIndex, CmdGetIisSiteIndex);
  handlers.Register(TCommandId::GetIisProperty, CmdGetIisProperty);
  handlers.Register(TCommandId::SetIisProperty, CmdSetIisProperty);
  handlers.Register(TCommandId::CreateIisSite, CmdCreateIisSite);
  handlers.Register(TCommandId::CreateVirtualFolder, CmdCreateVirtualFolder);
  handlers.Register(TCommandId::DeleteIisSite, CmdDeleteIisSite);
  handlers.Register(TCommandId::DeleteVirtualFolder, CmdDeleteVirtualFolder);
  handlers.Register(TCommandId::ControlIisSite, CmdControlIisSite);
}

}  // namespace setup
