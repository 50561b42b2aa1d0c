// The system's task scheduler: programs run at a time of the week or day, at logon or when the
// system starts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/local_time.h"
#include "setup/platform/status.h"

namespace setup {

class IEnvironment;
class IProcessRunner;

struct TScheduledTask {
  std::string Name;
  std::string Program;        // a full path, or a name the scheduler looks up
  std::string Parameters;     // a command line: blanks separate words, double quotes group them
  std::string WorkingFolder;  // empty: the scheduler's default
  std::string Account;        // a local user name; empty: the scheduler's default account
  // Triggers. Weekly on WeekDay (0 Monday .. 6 Sunday), or daily, from Start (its time of day
  // is the time of every run).
  std::optional<int> WeekDay;
  bool Daily = false;
  std::optional<TLocalTime> Start;
  bool AtLogon = false;
  bool AtSystemStart = false;
  // Conditions.
  bool Interactive = false;
  bool OnlyWhileLoggedOn = false;
  bool OnlyWhenConnected = false;
  // For every user of the machine (else for the user running the setup).
  bool AllUsers = false;
};

class ITaskScheduler {
public:
  virtual ~ITaskScheduler() = default;
  // Whether a scheduler can take tasks. When not, the calls below do nothing and return
  // NotSupported.
  virtual bool Available() = 0;
  // Creates the task, or replaces the task of that name.
  virtual TStatus Schedule(const TScheduledTask& task) = 0;
  // Deletes the task of that name; success when there is none.
  virtual TStatus Delete(const std::string& name, bool allUsers) = 0;
};

// systemd: a task is a service unit that runs the program once and a timer unit with its
// triggers, both named after the task (escaped as systemd-escape does: "Nightly Check" becomes
// "Nightly\x20Check.service"). Weekly and daily triggers are OnCalendar= lines that begin at the
// start date; the system start is OnBootSec=0; "connected to the network" waits for
// network-online.target. A task of every user lives in the system manager's folder
// (/etc/systemd/system/, where its Account is User=), its logon trigger in the folder every user's
// manager reads at logon (/etc/systemd/user/, OnStartupSec=0); a task of the running user lives
// in $XDG_CONFIG_HOME/systemd/user/ (~/.config/systemd/user/), where the user's manager starts at
// logon (and with lingering at system start). Interactive tasks and "only while logged on" have
// no counterpart and are left out. A password is never written.
//
// After writing, the timers are enabled and started with systemctl (system, --global, --user);
// deleting disables and stops them first, and reloads the managers. With $SCRIVET_UNIT_DIR set,
// the units go to its folders "system/", "global-user/" and "user/" and systemctl is not run,
// so a test or a trial run never touches the system's managers. Available() is false when neither
// systemctl is installed nor $SCRIVET_UNIT_DIR is set. `environment` and `runner` must outlive
// the object.
std::unique_ptr<ITaskScheduler> CreateSystemTaskScheduler(IEnvironment& environment, IProcessRunner& runner);

// Where the systemd scheduler keeps its units, and whether it runs systemctl.
struct TUnitFolders {
  std::string System;      // the system manager's units
  std::string GlobalUser;  // units every user's manager reads
  std::string User;        // the running user's units
  bool Managed = true;     // systemctl is told about every change
};

// The systemd scheduler with the given folders, whatever the environment says.
std::unique_ptr<ITaskScheduler> CreateSystemdTaskScheduler(IEnvironment& environment, IProcessRunner& runner,
                                                           const TUnitFolders& folders);

// The unit name of a task name, as `systemd-escape` gives it; empty when the name is empty.
std::string SystemdEscape(const std::string& name);
// The words of a command line as the program would receive them: blanks separate words, double
// quotes group them (a doubled double quote inside them is one), backslashes are taken as
// written unless they stand before a double quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace setup
