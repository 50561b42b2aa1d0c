/*
 * Implements the recording service fakes. Process requests are logged in Requests and answered
 * from Answers without running anything. Access-control, share, scheduler and web-server calls
 * become text lines and return the configured Result, and window close requests are logged in
 * Closed. Two helpers render lists as text: Joined concatenates arguments and
 * RightsText/TrusteeText format permission entries, and both feed the recorded lines that tests
 * compare.
 */
#include "setup/testing/fake_services.h"

#include <algorithm>

namespace setup::testing {

namespace {

// Words are separated by one blank, and an empty list gives "". An empty first word adds no blank,
// so {"", "a"} gives "a".
std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

// A program that has already exited: Poll returns the exit code at once, Wait never blocks, and
// Kill does nothing.
class TFinishedProgram : public IStartedProgram {
public:
  explicit TFinishedProgram(int exitCode) : FExitCode(exitCode) {}
  std::int64_t ProcessId() const override { return 4242; }
  std::optional<int> Poll() override { return FExitCode; }
  int Wait() override { return FExitCode; }
  void Kill() override {}

private:
  int FExitCode;
};

// Any rights other than Full show as "r-x".
std::string RightsText(TAccessRights rights) { return rights == TAccessRights::Full ? "rwx" : "r-x"; }

std::string TrusteeText(const TTrustee& trustee) {
  switch (trustee.Kind) {
    case TTrusteeKind::User:
      return "user:" + trustee.Name;
    case TTrusteeKind::Group:
      return "group:" + trustee.Name;
    case TTrusteeKind::Others:
      // Others leaves the switch and falls through to "other".
      break;
  }
  return "other";
}

}  // namespace

TStatus TRecordingProcessRunner::Start(const TProgramRequest& request, std::unique_ptr<IStartedProgram>& program) {
  TProgramResult result;
  // Start goes through Run, so it is recorded and answered exactly as Run is. On failure, program
  // is left untouched.
  TStatus status = Run(request, result);
  if (status.Ok()) program = std::make_unique<TFinishedProgram>(result.ExitCode);
  return status;
}

TStatus TRecordingProcessRunner::Run(const TProgramRequest& request, TProgramResult& result) {
  Requests.push_back(request);
  // The result is reset so an unmatched request reports exit code 0 with no output instead of
  // stale values.
  result = {};
  result.ExitCode = 0;
  // The program is the first argument. Empty arguments give "", which Missing and Answers can
  // still match.
  const std::string program = request.Arguments.empty() ? std::string() : request.Arguments[0];
  // Missing is checked before Answers, so a program listed there fails even when an answer exists.
  if (Missing.count(program) != 0)
    return TStatus::Error(TStatusCode::NotFound, "Cannot run " + program + ": no such program");
  // The full command line is looked up first. With answers for "systemctl" and "systemctl start
  // x", the request {"systemctl","start","x"} gets the second, while "systemctl stop x" falls back
  // to the first.
  auto answer = Answers.find(Joined(request.Arguments));
  if (answer == Answers.end()) answer = Answers.find(program);
  if (answer != Answers.end()) result = answer->second;
  return {};
}

std::string TRecordingProcessRunner::FindProgram(const std::string& name) {
  // Any name containing '/' is treated as a path and returned unchanged only while "/" is in
  // Installed: "/opt/tool" gives "/opt/tool", otherwise "".
  if (name.find('/') != std::string::npos) return Installed.count("/") != 0 ? name : std::string();
  // "net" gives "/usr/bin/net", and a name missing from Installed gives "".
  return Installed.count(name) != 0 ? "/usr/bin/" + name : std::string();
}

std::vector<std::string> TRecordingProcessRunner::CommandLines() const {
  std::vector<std::string> lines;
  for (const TProgramRequest& request : Requests) {
    std::string line = Joined(request.Arguments);
    // For example, {"make","all"} in "/tmp/b" becomes "make all (in /tmp/b)".
    if (!request.WorkingFolder.empty()) line += " (in " + request.WorkingFolder + ")";
    lines.push_back(line);
  }
  return lines;
}

TServiceState TFakeServiceManager::State(const std::string& name) {
  // Every query is logged, including queries for names not in States.
  Asked.push_back(name);
  auto found = States.find(name);
  return found == States.end() ? TServiceState::NotInstalled : found->second;
}

std::optional<TTrustee> TRecordingAccessControl::FindUser(const std::string& name) {
  auto found = Users.find(name);
  if (found == Users.end()) return std::nullopt;
  // The trustee carries the numeric id from the map and the name that was asked for.
  return TTrustee{TTrusteeKind::User, found->second, name};
}

std::optional<TTrustee> TRecordingAccessControl::FindGroup(const std::string& name) {
  auto found = Groups.find(name);
  if (found == Groups.end()) return std::nullopt;
  return TTrustee{TTrusteeKind::Group, found->second, name};
}

TStatus TRecordingAccessControl::Grant(const std::string& path, const TTrustee& trustee, TAccessRights rights,
                                       bool inherit) {
  // For example, "grant /srv group:staff rwx inherit". The same Result comes back whatever the
  // path or trustee.
  Changes.push_back("grant " + path + " " + TrusteeText(trustee) + " " + RightsText(rights) +
                    (inherit ? " inherit" : ""));
  return Result;
}

TStatus TRecordingAccessControl::EmptyList(const std::string& path) {
  Changes.push_back("empty " + path);
  return Result;
}

TStatus TRecordingAccessControl::RemoveList(const std::string& path) {
  Changes.push_back("remove " + path);
  return Result;
}

TStatus TRecordingShareManager::ShareFolder(const std::string& folder, const std::string& name,
                                            const std::string& remark) {
  Calls.push_back("share folder " + folder + " as " + name + ": " + remark);
  return Result;
}

TStatus TRecordingShareManager::SharePrinter(const std::string& printer, const std::string& name) {
  Calls.push_back("share printer " + printer + " as " + name);
  return Result;
}

TStatus TRecordingShareManager::DeleteShare(const std::string& name) {
  Calls.push_back("delete " + name);
  return Result;
}

TStatus TRecordingTaskScheduler::Schedule(const TScheduledTask& task) {
  Scheduled.push_back(task);
  return Result;
}

TStatus TRecordingTaskScheduler::Delete(const std::string& name, bool allUsers) {
  // The scope is kept as text in the recorded line.
  Deleted.push_back(name + (allUsers ? " (all users)" : " (this user)"));
  return Result;
}

bool TFakeWindowCloser::RequestClose(std::uint64_t window) {
  Closed.push_back(window);
  // The id is always added to Closed. Only with CloseAtOnce is every listed window with that Id
  // removed, so the next TopLevelWindows no longer shows it. The call returns true even for an
  // unknown id.
  if (CloseAtOnce) {
    Windows.erase(std::remove_if(Windows.begin(), Windows.end(), [&](const TTopWindow& each) { return each.Id == window; }),
                  Windows.end());
  }
  return true;
}

TStatus TRecordingWebServerAdmin::SiteList(const std::string& host, std::vector<std::string>& descriptions) {
  Calls.push_back("site list on " + host);
  // The out-list is overwritten only when Result succeeds.
  if (Result.Ok()) descriptions = Sites;
  return Result;
}

TStatus TRecordingWebServerAdmin::SiteIndex(const std::string& host, const std::string& description,
                                            std::string& number) {
  Calls.push_back("site index of " + description + " on " + host);
  if (Result.Ok()) number = Value;
  return Result;
}

TStatus TRecordingWebServerAdmin::Property(const std::string& host, const std::string& siteNumber, bool site,
                                           const std::string& path, const std::string& name, std::string& value) {
  // The flag chooses the wording, for example "get Path of site 1 folder /app on localhost" for a
  // folder and "get Path of site 1 on localhost" for the site itself.
  Calls.push_back("get " + name + " of " + (site ? "site " + siteNumber : "site " + siteNumber + " folder " + path) +
                  " on " + host);
  if (Result.Ok()) value = Value;
  return Result;
}

TStatus TRecordingWebServerAdmin::SetProperty(const std::string& host, const std::string& siteNumber, bool site,
                                              const std::string& path, const std::string& name,
                                              const std::string& value) {
  Calls.push_back("set " + name + "=" + value + " of " +
                  (site ? "site " + siteNumber : "site " + siteNumber + " folder " + path) + " on " + host);
  return Result;
}

TStatus TRecordingWebServerAdmin::CreateSite(const std::string& host, const TWebSiteSettings& settings) {
  Calls.push_back("create site " + settings.Description + " on " + host);
  // Only the latest settings are kept, and they are stored even when Result is a failure.
  LastSite = settings;
  return Result;
}

TStatus TRecordingWebServerAdmin::CreateVirtualFolder(const std::string& host, const TVirtualFolderSettings& settings) {
  // Unlike the other calls, the site here is a number converted with to_string.
  Calls.push_back("create folder " + settings.Path + " of site " + std::to_string(settings.Site) + " on " + host);
  LastFolder = settings;
  return Result;
}

TStatus TRecordingWebServerAdmin::DeleteSite(const std::string& host, const std::string& siteNumber) {
  Calls.push_back("delete site " + siteNumber + " on " + host);
  return Result;
}

TStatus TRecordingWebServerAdmin::DeleteVirtualFolder(const std::string& host, const std::string& siteNumber,
                                                      const std::string& path) {
  Calls.push_back("delete folder " + path + " of site " + siteNumber + " on " + host);
  return Result;
}

TStatus TRecordingWebServerAdmin::ControlSite(const std::string& host, const std::string& siteNumber,
                                              TSiteAction action) {
  // Indexed by the action's underlying value, so this list must follow TSiteAction's enumerator
  // order.
  static const char* const actions[] = {"start", "stop", "pause", "continue"};
  Calls.push_back(std::string(actions[static_cast<int>(action)]) + " site " + siteNumber + " on " + host);
  return Result;
}

TStatus TRecordingWebServerAdmin::AnonymousUser(const std::string& host, std::string& name) {
  Calls.push_back("anonymous user on " + host);
  if (Result.Ok()) name = Value;
  return Result;
}

}  // namespace setup::testing
