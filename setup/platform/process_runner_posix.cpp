/*
 * Runs programs with posix_spawn. Spawn resolves the program with FindProgram, merges the
 * variables, and gives the child /dev/null as input, a new process group and default signals.
 * Start wraps the pid in TPosixStartedProgram; Run connects two pipes, lets Collect read them
 * until both close or the time limit, then reaps the child. TPosixStartedProgram keeps the exit
 * code once waitpid has reaped the child, and later Poll, Wait and Kill calls answer from it.
 */
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "setup/platform/environment.h"
#include "setup/platform/process_runner.h"

namespace setup {

namespace {

// What one stream keeps of a program's output; the rest is read and dropped, so that a chatty
// program never blocks on a full pipe.
constexpr std::size_t kOutputLimit = 1 << 20;

TStatus SpawnError(int error, const TProgramRequest& request) {
  std::string what = "Cannot run " + request.Arguments[0];
  if (!request.WorkingFolder.empty()) what += " in " + request.WorkingFolder;
  // ENOENT gives NotFound, EACCES or EPERM gives AccessDenied, anything else Failed.
  const TStatusCode code = error == ENOENT ? TStatusCode::NotFound
                           : (error == EACCES || error == EPERM) ? TStatusCode::AccessDenied
                                                                 : TStatusCode::Failed;
  return TStatus::Error(code, what + ": " + std::strerror(error));
}

// A program ended by SIGKILL (9) gets 128 + 9 = 137.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

std::int64_t NowMilliseconds() {
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // The monotonic clock keeps deadlines steady when the wall clock is changed.
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // stat follows links; directories are rejected even though their x bit is set.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

class TPosixStartedProgram : public IStartedProgram {
public:
  explicit TPosixStartedProgram(pid_t pid) : FPid(pid) {}

  std::int64_t ProcessId() const override { return FPid; }

  std::optional<int> Poll() override {
    // A reaped pid cannot be waited for again, so the kept code answers.
    if (FExitCode) return FExitCode;
    int status = 0;
    pid_t done = 0;
    do {
      done = ::waitpid(FPid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == FPid) FExitCode = ExitCodeOf(status);
    else if (done < 0) FExitCode = -1;  // not our child any more: nothing to wait for
    return FExitCode;
  }

  int Wait() override {
    if (FExitCode) return *FExitCode;
    int status = 0;
    pid_t done = 0;
    do {
      done = ::waitpid(FPid, &status, 0);
    } while (done < 0 && errno == EINTR);
    // A failed waitpid leaves -1 as the code.
    FExitCode = done == FPid ? ExitCodeOf(status) : -1;
    return *FExitCode;
  }

  void Kill() override {
    // The negative pid targets the group, whose id is the child's pid (setpgroup 0 in Spawn). Once
    // the child is reaped its pid may belong to someone else, so nothing is sent.
    if (!FExitCode) ::kill(-FPid, SIGKILL);
  }

private:
  pid_t FPid;
  std::optional<int> FExitCode;
};

class TPosixProcessRunner : public IProcessRunner {
public:
  explicit TPosixProcessRunner(IEnvironment& environment) : FEnvironment(environment) {}

  TStatus Start(const TProgramRequest& request, std::unique_ptr<IStartedProgram>& program) override {
    pid_t pid = 0;
    TStatus status = Spawn(request, nullptr, pid);
    if (status.Ok()) program = std::make_unique<TPosixStartedProgram>(pid);
    return status;
  }

  TStatus Run(const TProgramRequest& request, TProgramResult& result) override {
    // Clears any earlier contents, so the caller may reuse one result object.
    result = {};
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // Close-on-exec keeps these ends out of other children; in the child, dup2 onto 1 and 2 gives
    // descriptors without that flag.
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
      const int error = errno;
      // Covers a second pipe2 failure after the first succeeded; ends still -1 are skipped.
      for (int fd : {output[0], output[1], errors[0], errors[1]})
        if (fd >= 0) ::close(fd);
      return TStatus::Error(TStatusCode::Failed, std::string("Cannot make a pipe: ") + std::strerror(error));
    }
    const int childEnds[2] = {output[1], errors[1]};
    pid_t pid = 0;
    TStatus status = Spawn(request, childEnds, pid);
    ::close(output[1]);
    ::close(errors[1]);
    if (!status.Ok()) {
      ::close(output[0]);
      ::close(errors[0]);
      return status;
    }
    Collect(pid, request.TimeLimit, output[0], errors[0], result);
    ::close(output[0]);
    ::close(errors[0]);
    // A temporary object reuses Wait's reaping with its EINTR retry; after a time-out kill this
    // reaps the killed child.
    TPosixStartedProgram started(pid);
    result.ExitCode = started.Wait();
    // Success even when the program failed: its exit code is in `result`.
    return {};
  }

  std::string FindProgram(const std::string& name) override {
    if (name.empty()) return {};
    // A name with "/" is checked as given, relative to the current folder, without a PATH search.
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const std::string path = FEnvironment.Variable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t at = 0;
    // `<=` lets a trailing ":" give a last empty entry: for "/bin:" the candidates are "/bin/name"
    // and then "./name".
    while (at <= path.size()) {
      std::size_t end = path.find(':', at);
      if (end == std::string::npos) end = path.size();
      // An empty entry stands for the current folder.
      const std::string folder = end > at ? path.substr(at, end - at) : std::string(".");
      at = end + 1;
      const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
  }

private:
  // The environment's variables with the request's on top, as "NAME=value".
  std::vector<std::string> ChildVariables(const TProgramRequest& request) {
    std::vector<std::string> variables = FEnvironment.Variables();
    for (const std::string& added : request.Variables) {
      // The prefix includes "=", so "PATH=" does not match a "PATHEXT=..." entry.
      const std::string name = added.substr(0, added.find('=') + 1);
      bool replaced = false;
      // Every matching entry is replaced, not just the first.
      for (std::string& each : variables) {
        if (each.compare(0, name.size(), name) == 0) {
          each = added;
          replaced = true;
        }
      }
      if (!replaced) variables.push_back(added);
    }
    return variables;
  }

  // Starts the program in a process group of its own; `outputs` (standard output and error) null:
  // they stay the engine's.
  TStatus Spawn(const TProgramRequest& request, const int* outputs, pid_t& pid) {
    if (request.Arguments.empty() || request.Arguments[0].empty())
      return TStatus::Error(TStatusCode::InvalidArgument, "No program to run");
    // posix_spawn does not search PATH, so the resolved path is used, while argv[0] keeps the name
    // as the caller gave it.
    const std::string program = FindProgram(request.Arguments[0]);
    if (program.empty()) {
      return TStatus::Error(TStatusCode::NotFound, "Cannot run " + request.Arguments[0] + ": no such program");
    }
    // Copies, because posix_spawn takes non-const char pointers; these vectors must live until the
    // call returns.
    std::vector<std::string> arguments = request.Arguments;
    std::vector<char*> argv;
    for (std::string& each : arguments) argv.push_back(each.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = ChildVariables(request);
    std::vector<char*> envp;
    for (std::string& each : variables) envp.push_back(each.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Keeps the child from reading the engine's terminal or input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputs != nullptr) {
      posix_spawn_file_actions_adddup2(&actions, outputs[0], STDOUT_FILENO);
      posix_spawn_file_actions_adddup2(&actions, outputs[1], STDERR_FILENO);
    }
    if (!request.WorkingFolder.empty())
      posix_spawn_file_actions_addchdir_np(&actions, request.WorkingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // These signals go back to their default handling in the child, and its signal mask is
    // emptied, whatever the engine set for itself.
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 means a new group whose id is the child's pid, which Kill and Collect address as
    // -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (error != 0) return SpawnError(error, request);
    return {};
  }

  // Reads both pipes to their ends. At the time limit the process group is killed; programs that
  // left the group and keep the pipes open are not waited for longer than a second after that.
  static void Collect(pid_t pid, std::uint32_t timeLimit, int output, int errors, TProgramResult& result) {
    // The fds are refreshed each round; -1 makes poll ignore a stream that has closed.
    pollfd streams[2] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
    std::string* texts[2] = {&result.Output, &result.Errors};
    bool open[2] = {true, true};
    const std::int64_t start = NowMilliseconds();
    // -1 means no deadline, so poll waits with no time-out.
    std::int64_t deadline = timeLimit > 0 ? start + timeLimit : -1;
    char buffer[65536];
    while (open[0] || open[1]) {
      int wait = -1;
      if (deadline >= 0) {
        const std::int64_t left = deadline - NowMilliseconds();
        if (left <= 0) {
          // At the first expiry the group is killed, TimedOut is set and one more second is given
          // to drain the pipes; the second expiry stops reading.
          if (result.TimedOut) break;
          ::kill(-pid, SIGKILL);
          result.TimedOut = true;
          deadline = NowMilliseconds() + 1000;
          continue;
        }
        wait = static_cast<int>(left);
      }
      for (int i = 0; i < 2; ++i) streams[i].fd = open[i] ? (i == 0 ? output : errors) : -1;
      const int ready = ::poll(streams, 2, wait);
      if (ready < 0 && errno == EINTR) continue;
      // A poll error other than EINTR ends collection with what was read so far.
      if (ready < 0) break;
      for (int i = 0; i < 2; ++i) {
        // revents also reports POLLHUP, which leads to a read of 0 and closes that stream.
        if (!open[i] || streams[i].revents == 0) continue;
        const ssize_t n = ::read(streams[i].fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          open[i] = false;
          continue;
        }
        // Each stream keeps at most kOutputLimit bytes: with 1048000 held and 65536 read, 576 are
        // appended and the rest is dropped.
        const std::size_t room = kOutputLimit - std::min(kOutputLimit, texts[i]->size());
        texts[i]->append(buffer, std::min(room, static_cast<std::size_t>(n)));
      }
    }
  }

  IEnvironment& FEnvironment;
};

}  // namespace

std::unique_ptr<IProcessRunner> CreateSystemProcessRunner(IEnvironment& environment) {
  return std::make_unique<TPosixProcessRunner>(environment);
}

}  // namespace setup
