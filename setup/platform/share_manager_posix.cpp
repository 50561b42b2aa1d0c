/*
 * Carries out share requests by running Samba's net and CUPS's lpadmin through the injected
 * process runner. Each public call first refuses values that begin with "-". RunTool then finds
 * the program and builds the argument list with the program's path first. It runs the program with
 * a 30-second limit and turns a runner failure or a nonzero exit code into an error prefixed with
 * what was attempted.
 */
#include "setup/platform/process_runner.h"
#include "setup/platform/share_manager.h"

namespace setup {

namespace {

class TSambaShareManager : public IShareManager {
public:
  explicit TSambaShareManager(IProcessRunner& runner) : FRunner(runner) {}

  TStatus ShareFolder(const std::string& folder, const std::string& name, const std::string& remark) override {
    if (TStatus bad = CheckValues("Cannot share " + folder, {folder, name, remark}); !bad.Ok()) return bad;
    return RunTool("net", "Samba's net command", {"usershare", "add", name, folder, remark, "Everyone:R", "guest_ok=n"},
                   "Cannot share " + folder + " as " + name);
  }

  // The share name is unused because lpadmin shares the queue under the printer's own name.
  TStatus SharePrinter(const std::string& printer, const std::string&) override {
    if (TStatus bad = CheckValues("Cannot share the printer " + printer, {printer}); !bad.Ok()) return bad;
    return RunTool("lpadmin", "CUPS's lpadmin command", {"-p", printer, "-o", "printer-is-shared=true"},
                   "Cannot share the printer " + printer);
  }

  TStatus DeleteShare(const std::string& name) override {
    if (TStatus bad = CheckValues("Cannot delete the share " + name, {name}); !bad.Ok()) return bad;
    return RunTool("net", "Samba's net command", {"usershare", "delete", name}, "Cannot delete the share " + name);
  }

private:
  // The tools would read a value that starts with "-" as one of their options.
  static TStatus CheckValues(const std::string& what, std::initializer_list<std::string> values) {
    // Empty values pass, and only a leading "-" is refused, so "a-b" is accepted but "-x" stops
    // the call before any program runs.
    for (const std::string& each : values) {
      if (!each.empty() && each[0] == '-')
        return TStatus::Error(TStatusCode::InvalidArgument, what + ": \"" + each + "\" begins with \"-\"");
    }
    return {};
  }

  TStatus RunTool(const std::string& tool, const std::string& description, std::vector<std::string> arguments,
                  const std::string& what) {
    const std::string program = FRunner.FindProgram(tool);
    if (program.empty()) return TStatus::Error(TStatusCode::NotSupported, what + ": " + description + " is not installed");
    TProgramRequest request;
    request.Arguments = {program};
    request.Arguments.insert(request.Arguments.end(), arguments.begin(), arguments.end());
    request.TimeLimit = 30000;
    TProgramResult result;
    TStatus status = FRunner.Run(request, result);
    // A runner failure keeps the runner's own status code and only gains the prefix; a nonzero
    // exit becomes Failed below.
    if (!status.Ok()) return TStatus::Error(status.Code(), what + ": " + status.Message());
    if (result.ExitCode != 0) return TStatus::Error(TStatusCode::Failed, what + ": " + FailureText(result));
    return {};
  }

  IProcessRunner& FRunner;
};

}  // namespace

std::unique_ptr<IShareManager> CreateSystemShareManager(IProcessRunner& runner) {
  return std::make_unique<TSambaShareManager>(runner);
}

}  // namespace setup
