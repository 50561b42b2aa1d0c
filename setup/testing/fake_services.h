// Fakes of the system services the engine reaches through the environment: they record what they
// were asked and answer from their fields, and never touch the machine.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "setup/platform/access_control.h"
#include "setup/platform/machine_facts.h"
#include "setup/platform/process_runner.h"
#include "setup/platform/service_manager.h"
#include "setup/platform/share_manager.h"
#include "setup/platform/task_scheduler.h"
#include "setup/platform/web_server_admin.h"
#include "setup/platform/window_closer.h"

namespace setup::testing {

// Runs nothing. Every request is recorded; the answer is Answers[its arguments joined by blanks],
// else Answers[its program], else exit code 0 without output. FindProgram finds the names in
// Installed as "/usr/bin/<name>" (and a path as itself when "/" is in Installed).
class TRecordingProcessRunner : public IProcessRunner {
public:
  TStatus Start(const TProgramRequest& request, std::unique_ptr<IStartedProgram>& program) override;
  TStatus Run(const TProgramRequest& request, TProgramResult& result) override;
  std::string FindProgram(const std::string& name) override;

  // The recorded requests as "arguments joined by blanks", "(in FOLDER)" appended when a working
  // folder was given.
  std::vector<std::string> CommandLines() const;

  std::map<std::string, TProgramResult> Answers;
  // Programs that cannot be started: Start and Run fail with NotFound.
  std::set<std::string> Missing;
  std::set<std::string> Installed = {"systemctl", "net", "lpadmin", "/"};
  std::vector<TProgramRequest> Requests;
};

class TFakeServiceManager : public IServiceManager {
public:
  TServiceState State(const std::string& name) override;
  std::map<std::string, TServiceState> States;  // missing names: NotInstalled
  std::vector<std::string> Asked;
};

// Every change becomes one line of Changes: "grant PATH user:NAME r-x", with " inherit" when asked,
// "grant PATH group:NAME rwx", "grant PATH other r-x", "empty PATH", "remove PATH".
class TRecordingAccessControl : public IAccessControl {
public:
  TTrustee RunningUser() override { return Running; }
  std::optional<TTrustee> FindUser(const std::string& name) override;
  std::optional<TTrustee> FindGroup(const std::string& name) override;
  TStatus Grant(const std::string& path, const TTrustee& trustee, TAccessRights rights, bool inherit) override;
  TStatus EmptyList(const std::string& path) override;
  TStatus RemoveList(const std::string& path) override;

  TTrustee Running{TTrusteeKind::User, 1000, "tester"};
  std::map<std::string, std::uint32_t> Users = {{"root", 0}, {"tester", 1000}, {"backup", 34}};
  std::map<std::string, std::uint32_t> Groups = {{"root", 0}, {"users", 100}, {"staff", 50}};
  TStatus Result;  // what every change returns
  std::vector<std::string> Changes;
};

// Lines "share folder FOLDER as NAME: REMARK", "share printer PRINTER as NAME", "delete NAME".
class TRecordingShareManager : public IShareManager {
public:
  TStatus ShareFolder(const std::string& folder, const std::string& name, const std::string& remark) override;
  TStatus SharePrinter(const std::string& printer, const std::string& name) override;
  TStatus DeleteShare(const std::string& name) override;
  TStatus Result;
  std::vector<std::string> Calls;
};

class TRecordingTaskScheduler : public ITaskScheduler {
public:
  bool Available() override { return IsAvailable; }
  TStatus Schedule(const TScheduledTask& task) override;
  TStatus Delete(const std::string& name, bool allUsers) override;
  bool IsAvailable = true;
  TStatus Result;
  std::vector<TScheduledTask> Scheduled;
  std::vector<std::string> Deleted;  // "NAME (all users)" or "NAME (this user)"
};

// Windows stay listed after a close request, as on a desktop where programs close in their own
// time, unless CloseAtOnce is set.
class TFakeWindowCloser : public IWindowCloser {
public:
  std::vector<TTopWindow> TopLevelWindows() override { return Windows; }
  bool RequestClose(std::uint64_t window) override;
  std::vector<TTopWindow> Windows;
  bool CloseAtOnce = false;
  std::vector<std::uint64_t> Closed;
};

// Every call becomes a line of Calls; all of them return Result (by default NotSupported, as on
// Linux) and leave their out-values as they were, unless Result is success: then they give the
// fields below.
class TRecordingWebServerAdmin : public IWebServerAdmin {
public:
  TStatus SiteList(const std::string& host, std::vector<std::string>& descriptions) override;
  TStatus SiteIndex(const std::string& host, const std::string& description, std::string& number) override;
  TStatus Property(const std::string& host, const std::string& siteNumber, bool site, const std::string& path,
                   const std::string& name, std::string& value) override;
  TStatus SetProperty(const std::string& host, const std::string& siteNumber, bool site, const std::string& path,
                      const std::string& name, const std::string& value) override;
  TStatus CreateSite(const std::string& host, const TWebSiteSettings& settings) override;
  TStatus CreateVirtualFolder(const std::string& host, const TVirtualFolderSettings& settings) override;
  TStatus DeleteSite(const std::string& host, const std::string& siteNumber) override;
  TStatus DeleteVirtualFolder(const std::string& host, const std::string& siteNumber, const std::string& path) override;
  TStatus ControlSite(const std::string& host, const std::string& siteNumber, TSiteAction action) override;
  TStatus AnonymousUser(const std::string& host, std::string& name) override;

  TStatus Result = TStatus::Error(TStatusCode::NotSupported, "no web server in this test");
  std::vector<std::string> Sites;
  std::string Value;
  std::vector<std::string> Calls;
  std::optional<TWebSiteSettings> LastSite;
  std::optional<TVirtualFolderSettings> LastFolder;
};

class TFakeMachineFacts : public IMachineFacts {
public:
  TPlatformProfile Profile() override { return PlatformProfile; }
  std::vector<std::string> RunningProgramNames() override { return Programs; }
  std::optional<std::uint64_t> PhysicalMemory() override { return Memory; }
  std::optional<TScreenFacts> Screen() override { return Display; }
  bool InAdministratorsGroup() override { return Administrator; }
  bool Elevated() override { return IsElevated; }
  TUserRights Rights() override { return UserRights; }
  std::string UserName() override { return User; }
  std::string ComputerName() override { return Computer; }
  std::string DomainName() override { return Domain; }
  TVirtualMachine VirtualMachine() override { return Machine; }
  std::string Architecture() override { return Processor; }
  std::vector<std::string> OpticalDrives() override { return Drives; }

  TPlatformProfile PlatformProfile = LinuxPlatformProfile();
  std::vector<std::string> Programs;
  std::optional<std::uint64_t> Memory = 4096ull << 20;
  std::optional<TScreenFacts> Display;
  bool Administrator = false;
  bool IsElevated = false;
  TUserRights UserRights = TUserRights::User;
  std::string User = "tester";
  std::string Computer = "testhost";
  std::string Domain;
  TVirtualMachine Machine = TVirtualMachine::None;
  std::string Processor = "AMD64";
  std::vector<std::string> Drives;
};

}  // namespace setup::testing
