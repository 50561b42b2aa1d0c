/*
 * Implements the task scheduler with systemd units. Schedule checks the task and builds a service
 * text and an optional timer text for each scope. It removes what a scope no longer needs, writes
 * the files and, when the folders are managed, reloads the managers and enables the timers with
 * systemctl. Delete removes a task's units from the scopes of every user or of the running user.
 * Removal and systemctl failures are collected and reported together by Outcome, while a failed
 * write stops Schedule at once.
 */
#include <cstdio>
#include <optional>

#include "setup/platform/environment.h"
#include "setup/platform/process_runner.h"
#include "setup/platform/shell_folders.h"
#include "setup/platform/task_scheduler.h"

namespace setup {

namespace {

// The service managers a task's units are meant for.
enum class TScope { System, GlobalUser, User };

// The scopes are listed in the order of TScope, so units[static_cast<int>(scope)] lines up with
// them.
constexpr TScope kScopes[] = {TScope::System, TScope::GlobalUser, TScope::User};

// The scopes of the tasks of every user, or of the running user.
std::vector<TScope> ScopesOf(bool allUsers) {
  if (allUsers) return {TScope::System, TScope::GlobalUser};
  return {TScope::User};
}
constexpr const char* kWeekDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// Unit names are at most 255 bytes, ".service" included.
constexpr std::size_t kLongestUnitName = 240;

bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A value with systemd's specifiers ("%n") and variables ("$NAME") taken literally.
std::string Literal(const std::string& text) {
  std::string result;
  for (char c : text) {
    // Doubling makes systemd read the characters as written: "50%" becomes "50%%" and "$HOME"
    // becomes "$$HOME".
    if (c == '%') result += "%%";
    else if (c == '$') result += "$$";
    else result += c;
  }
  return result;
}

// One word of a command line in double quotes, as ExecStart= reads it.
std::string QuotedWord(const std::string& word) {
  std::string result = "\"";
  for (char c : word) {
    if (c == '\\' || c == '"') result += '\\';
    result += c;
  }
  return Literal(result) + "\"";
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// The OnCalendar= values of a weekly or daily trigger: every matching day from the start date on.
std::vector<std::string> CalendarLines(const TScheduledTask& task) {
  // WeekDay indexes kWeekDays directly and must lie in 0..6; without it, the lines match every
  // day.
  std::string days = task.WeekDay ? std::string(kWeekDays[*task.WeekDay]) + " " : std::string();
  if (!task.Start) return {days + "*-*-* 00:00:00"};
  const TLocalTime& start = *task.Start;
  const std::string time = " " + TwoDigits(start.Hour) + ":" + TwoDigits(start.Minute) + ":" + TwoDigits(start.Second);
  std::vector<std::string> lines;
  // The start is split into three ranges that together cover every day from the start on: the rest
  // of the start month, the later months of that year, and all later years. Day 5 of month 10 of
  // year Y gives "Y-10-05..31", "Y-11..12-*" and "(Y+1)/1-*-*", each followed by the time.
  lines.push_back(days + std::to_string(start.Year) + "-" + TwoDigits(start.Month) + "-" + TwoDigits(start.Day) +
                  "..31" + time);
  // In December no later month remains, so only the start month and the later years are listed.
  if (start.Month < 12)
    lines.push_back(days + std::to_string(start.Year) + "-" + TwoDigits(start.Month + 1) + "..12-*" + time);
  lines.push_back(days + std::to_string(start.Year + 1) + "/1-*-*" + time);
  return lines;
}

const std::string& FolderOf(const TUnitFolders& folders, TScope scope) {
  return scope == TScope::System ? folders.System : scope == TScope::GlobalUser ? folders.GlobalUser : folders.User;
}

// The units of one scope: file name to text.
struct TUnits {
  std::string Service;
  std::string Timer;  // empty: the task has no trigger in this scope
};

class TSystemdTaskScheduler : public ITaskScheduler {
public:
  // `folders` null: from the environment at each call.
  TSystemdTaskScheduler(IEnvironment& environment, IProcessRunner& runner, std::optional<TUnitFolders> folders)
      : FEnvironment(environment), FRunner(runner), FFolders(std::move(folders)) {}

  // Unmanaged folders need no systemctl, so a sandboxed scheduler is available even where systemd
  // is missing.
  bool Available() override { return !Folders().Managed || !FRunner.FindProgram("systemctl").empty(); }

  TStatus Schedule(const TScheduledTask& task) override {
    const std::string unit = SystemdEscape(task.Name);
    if (TStatus bad = Check(task, unit); !bad.Ok()) return bad;
    const TUnitFolders folders = Folders();
    TUnits units[3];
    BuildUnits(task, units);
    std::vector<std::string> failures;
    for (TScope scope : ScopesOf(task.AllUsers)) {
      TUnits& wanted = units[static_cast<int>(scope)];
      // What this scope held before and is not wanted now goes first.
      if (wanted.Service.empty()) {
        Remove(folders, scope, unit, failures);
        continue;
      }
      // When a task has lost its triggers in this scope, its old timer is disabled and removed
      // while the service is rewritten.
      if (wanted.Timer.empty()) RemoveTimer(folders, scope, unit, failures);
      const std::string& folder = FolderOf(folders, scope);
      TStatus made = FEnvironment.CreateFolders(folder);
      if (made.Ok()) made = FEnvironment.WriteFile(folder + unit + ".service", wanted.Service, 0644);
      if (made.Ok() && !wanted.Timer.empty()) made = FEnvironment.WriteFile(folder + unit + ".timer", wanted.Timer, 0644);
      // A write failure stops the call at once; scopes already written stay written and nothing is
      // enabled.
      if (!made.Ok()) return TStatus::Error(made.Code(), "Cannot schedule the task " + task.Name + ": " + made.Message());
    }
    if (folders.Managed) {
      // Only the scopes of this task hold a service here, because BuildUnits fills just the scopes
      // that ScopesOf returns.
      for (TScope scope : kScopes) {
        const TUnits& wanted = units[static_cast<int>(scope)];
        if (wanted.Service.empty()) continue;
        Reload(scope, failures);
        if (!wanted.Timer.empty()) {
          // The global user scope is only enabled, not started, while the other scopes are enabled
          // and started in one call.
          if (scope == TScope::GlobalUser) Systemctl(scope, {"enable", unit + ".timer"}, failures);
          else Systemctl(scope, {"enable", "--now", unit + ".timer"}, failures);
        }
      }
    }
    // Write errors have already returned, so a failure here means the units exist but some removal
    // or systemctl step failed.
    return Outcome("The task " + task.Name + " was written but not activated: ", failures);
  }

  TStatus Delete(const std::string& name, bool allUsers) override {
    const std::string unit = SystemdEscape(name);
    if (unit.empty()) return TStatus::Error(TStatusCode::InvalidArgument, "A scheduled task needs a name");
    if (!Available()) return NotAvailable();
    const TUnitFolders folders = Folders();
    std::vector<std::string> failures;
    for (TScope scope : ScopesOf(allUsers)) Remove(folders, scope, unit, failures);
    return Outcome("The task " + name + " was not deleted cleanly: ", failures);
  }

private:
  TUnitFolders Folders() {
    // A fixed set of folders given to CreateSystemdTaskScheduler wins over the environment.
    if (FFolders) return *FFolders;
    const std::string sandbox = FEnvironment.Variable("SCRIVET_UNIT_DIR").value_or("");
    if (!sandbox.empty()) {
      const std::string root = WithTrailingSlash(sandbox);
      // The sandbox root gets its three subfolders, and Managed is false so systemctl is never
      // run.
      return {root + "system/", root + "global-user/", root + "user/", false};
    }
    std::string config = FEnvironment.Variable("XDG_CONFIG_HOME").value_or("");
    if (config.empty()) config = FEnvironment.Variable("HOME").value_or("") + "/.config";
    return {"/etc/systemd/system/", "/etc/systemd/user/", WithTrailingSlash(config) + "systemd/user/", true};
  }

  TStatus NotAvailable() {
    return TStatus::Error(TStatusCode::NotSupported, "systemd's systemctl is not installed: no task scheduler");
  }

  TStatus Check(const TScheduledTask& task, const std::string& unit) {
    auto invalid = [&](const std::string& why) {
      return TStatus::Error(TStatusCode::InvalidArgument, "Cannot schedule the task " + task.Name + ": " + why);
    };
    // The name checks come before the availability check, so a bad name is reported as
    // InvalidArgument even where no scheduler is available.
    if (unit.empty()) return TStatus::Error(TStatusCode::InvalidArgument, "A scheduled task needs a name");
    if (unit.size() > kLongestUnitName) return invalid("the name is too long");
    if (!Available()) return NotAvailable();
    if (task.Program.empty()) return invalid("no program is given");
    for (const std::string* text : {&task.Name, &task.Program, &task.Parameters, &task.WorkingFolder, &task.Account}) {
      if (HasControlCharacter(*text)) return invalid("a value holds a line break or a control character");
    }
    // A bare name such as "backup" is allowed and is looked up, as is "/usr/bin/backup";
    // "bin/backup" is refused.
    if (task.Program[0] != '/' && task.Program.find('/') != std::string::npos)
      return invalid("the program " + task.Program + " is not a full path");
    for (char c : task.Account) {
      // Account goes into User= without Literal, so only these characters are accepted; an empty
      // account passes.
      const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
      if (!fits) return invalid("the account " + task.Account + " is not a user name");
    }
    return {};
  }

  void BuildUnits(const TScheduledTask& task, TUnits (&units)[3]) {
    std::string description = task.Name;
    while (!description.empty() && description.back() == '\\') description.pop_back();
    description = Literal(description);

    std::string exec = "ExecStart=" + QuotedWord(task.Program);
    // Parameters are split here and each word is quoted on its own, so "a b" "c" becomes two words
    // in ExecStart=.
    for (const std::string& word : SplitCommandLine(task.Parameters)) exec += " " + QuotedWord(word);
    auto service = [&](TScope scope) {
      std::string text = "[Unit]\nDescription=" + description + "\n";
      // Only the system scope waits for network-online.target; the user scopes get no network
      // condition.
      if (scope == TScope::System && task.OnlyWhenConnected)
        text += "Wants=network-online.target\nAfter=network-online.target\n";
      text += "\n[Service]\nType=oneshot\n" + exec + "\n";
      if (!task.WorkingFolder.empty() && task.WorkingFolder[0] == '/')
        text += "WorkingDirectory=" + Literal(task.WorkingFolder) + "\n";
      if (scope == TScope::System && !task.Account.empty()) text += "User=" + task.Account + "\n";
      return text;
    };
    auto timer = [&](const std::vector<std::string>& triggers) {
      if (triggers.empty()) return std::string();
      std::string text = "[Unit]\nDescription=" + description + "\n\n[Timer]\n";
      for (const std::string& line : triggers) text += line + "\n";
      return text + "\n[Install]\nWantedBy=timers.target\n";
    };

    std::vector<std::string> triggers;
    if (task.WeekDay || task.Daily) {
      for (const std::string& line : CalendarLines(task)) triggers.push_back("OnCalendar=" + line);
    }
    if (task.AllUsers) {
      if (task.AtSystemStart) triggers.push_back("OnBootSec=0");
      // The system units are written when there is a calendar or boot trigger, or when the task
      // has no logon trigger at all, so a task without triggers still gets its service.
      if (!triggers.empty() || !task.AtLogon) {
        units[static_cast<int>(TScope::System)] = {service(TScope::System), timer(triggers)};
      }
      if (task.AtLogon) {
        // The logon trigger goes into the global user folder as OnStartupSec=0, which each user's
        // manager reads.
        units[static_cast<int>(TScope::GlobalUser)] = {service(TScope::GlobalUser), timer({"OnStartupSec=0"})};
      }
    } else {
      // For the running user, both system start and logon map to the user manager's startup.
      if (task.AtSystemStart || task.AtLogon) triggers.push_back("OnStartupSec=0");
      units[static_cast<int>(TScope::User)] = {service(TScope::User), timer(triggers)};
    }
  }

  void Remove(const TUnitFolders& folders, TScope scope, const std::string& unit, std::vector<std::string>& failures) {
    const std::string& folder = FolderOf(folders, scope);
    const bool hadService = PathExists(FEnvironment, folder + unit + ".service");
    const bool hadTimer = PathExists(FEnvironment, folder + unit + ".timer");
    if (!hadService && !hadTimer) return;
    // The timer goes first, so it is disabled before the service it starts disappears.
    RemoveTimer(folders, scope, unit, failures);
    if (hadService) {
      TStatus removed = FEnvironment.RemoveFile(folder + unit + ".service");
      if (!removed.Ok()) failures.push_back(removed.Message());
    }
    if (folders.Managed) Reload(scope, failures);
  }

  void RemoveTimer(const TUnitFolders& folders, TScope scope, const std::string& unit,
                   std::vector<std::string>& failures) {
    const std::string path = FolderOf(folders, scope) + unit + ".timer";
    if (!PathExists(FEnvironment, path)) return;
    if (folders.Managed) {
      if (scope == TScope::GlobalUser) Systemctl(scope, {"disable", unit + ".timer"}, failures);
      else Systemctl(scope, {"disable", "--now", unit + ".timer"}, failures);
    }
    TStatus removed = FEnvironment.RemoveFile(path);
    if (!removed.Ok()) failures.push_back(removed.Message());
  }

  void Reload(TScope scope, std::vector<std::string>& failures) {
    // No reload is issued for the global user scope; only the system manager and the --user
    // manager are reloaded.
    if (scope != TScope::GlobalUser) Systemctl(scope, {"daemon-reload"}, failures);
  }

  void Systemctl(TScope scope, std::vector<std::string> arguments, std::vector<std::string>& failures) {
    TProgramRequest request;
    request.Arguments = {"systemctl"};
    if (scope == TScope::GlobalUser) request.Arguments.push_back("--global");
    if (scope == TScope::User) request.Arguments.push_back("--user");
    request.Arguments.insert(request.Arguments.end(), arguments.begin(), arguments.end());
    request.TimeLimit = 30000;
    TProgramResult result;
    TStatus status = FRunner.Run(request, result);
    std::string command;
    for (std::size_t i = 1; i < request.Arguments.size(); ++i) command += " " + request.Arguments[i];
    if (!status.Ok()) failures.push_back("systemctl" + command + ": " + status.Message());
    else if (result.ExitCode != 0) failures.push_back("systemctl" + command + ": " + FailureText(result));
  }

  static TStatus Outcome(const std::string& what, const std::vector<std::string>& failures) {
    if (failures.empty()) return {};
    std::string message = what;
    for (std::size_t i = 0; i < failures.size(); ++i) message += (i == 0 ? "" : "; ") + failures[i];
    return TStatus::Error(TStatusCode::Failed, message);
  }

  IEnvironment& FEnvironment;
  IProcessRunner& FRunner;
  std::optional<TUnitFolders> FFolders;
};

}  // namespace

std::unique_ptr<ITaskScheduler> CreateSystemTaskScheduler(IEnvironment& environment, IProcessRunner& runner) {
  return std::make_unique<TSystemdTaskScheduler>(environment, runner, std::nullopt);
}

std::unique_ptr<ITaskScheduler> CreateSystemdTaskScheduler(IEnvironment& environment, IProcessRunner& runner,
                                                           const TUnitFolders& folders) {
  return std::make_unique<TSystemdTaskScheduler>(environment, runner, folders);
}

}  // namespace setup
