// The system's process runner on real programs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "setup/platform/process_runner.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

TProgramRequest Command(std::vector<std::string> arguments) {
  TProgramRequest request;
  request.Arguments = std::move(arguments);
  return request;
}

class ProcessRunnerTest : public ::testing::Test {
protected:
  testing::TTestEnvironment FEnvironment;
  std::unique_ptr<IProcessRunner> FRunner = CreateSystemProcessRunner(FEnvironment);

  TProgramResult Run(TProgramRequest request) {
    TProgramResult result;
    const TStatus status = FRunner->Run(request, result);
    EXPECT_TRUE(status.Ok()) << status.Message();
    return result;
  }
};

// Whether the process is gone (or a zombie waiting for a parent that is not this test).
bool Ended(const std::string& pid) {
  const std::string stat = testing::ReadBytes("/proc/" + pid + "/stat");
  const std::size_t close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

TEST_F(ProcessRunnerTest, RunCollectsOutputErrorsAndExitCodeInTheWorkingFolder) {
  const std::string folder = FEnvironment.Temp.Folder("work");
  TProgramRequest request;
  request.Arguments = {"sh", "-c", "pwd; echo \"$HOME|$EXTRA|$SCRIVET_UNIT_DIR\"; echo 'no luck' >&2; exit 3"};
  request.WorkingFolder = folder;
  request.Variables = {"EXTRA=added", "HOME=/replaced"};
  const TProgramResult result = Run(request);
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(result.Output, folder.substr(0, folder.size() - 1) + "\n/replaced|added|" + FEnvironment.Path("units") + "\n");
  EXPECT_EQ(result.Errors, "no luck\n");
  EXPECT_FALSE(result.TimedOut);
  EXPECT_EQ(FailureText(result), "no luck");
}

TEST_F(ProcessRunnerTest, ArgumentsReachTheProgramUnchangedAndInputIsEmpty) {
  TProgramRequest request;
  request.Arguments = {"sh", "-c", "printf '[%s]' \"$@\"; cat", "sh", "a b", "$HOME", "'q'", ""};
  EXPECT_EQ(Run(request).Output, "[a b][$HOME]['q'][]");
}

TEST_F(ProcessRunnerTest, MissingProgramsAndFoldersAreFailuresThatSayWhy) {
  TProgramResult result;
  TStatus status = FRunner->Run(Command({"no-such-program-scrivet"}), result);
  EXPECT_EQ(status.Code(), TStatusCode::NotFound);
  EXPECT_EQ(status.Message(), "Cannot run no-such-program-scrivet: no such program");
  TProgramRequest request;
  request.Arguments = {"true"};
  request.WorkingFolder = FEnvironment.Path("missing");
  status = FRunner->Run(request, result);
  EXPECT_EQ(status.Code(), TStatusCode::NotFound);
  EXPECT_EQ(status.Message(), "Cannot run true in " + FEnvironment.Path("missing") + ": No such file or directory");
  EXPECT_EQ(FRunner->Run(Command({}), result).Code(), TStatusCode::InvalidArgument);
}

TEST_F(ProcessRunnerTest, TheTimeLimitKillsTheWholeProcessGroup) {
  const std::string pidFile = FEnvironment.Path("child.pid");
  TProgramRequest request;
  request.Arguments = {"sh", "-c", "sleep 30 & echo $! > '" + pidFile + "'; wait"};
  request.TimeLimit = 300;
  const auto start = std::chrono::steady_clock::now();
  const TProgramResult result = Run(request);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(result.TimedOut);
  EXPECT_EQ(result.ExitCode, 128 + SIGKILL);
  EXPECT_EQ(FailureText(result), "did not finish in time");
  std::string pid = testing::ReadBytes(pidFile);
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  ASSERT_FALSE(pid.empty());
  for (int wait = 0; wait < 50 && !Ended(pid); ++wait) ::usleep(20000);
  EXPECT_TRUE(Ended(pid)) << "the program's own child survived";
}

TEST_F(ProcessRunnerTest, AStartedProgramIsPolledWaitedForAndKilled) {
  std::unique_ptr<IStartedProgram> program;
  ASSERT_TRUE(FRunner->Start(Command({"sleep", "30"}), program).Ok());
  EXPECT_GT(program->ProcessId(), 0);
  EXPECT_EQ(program->Poll(), std::nullopt);
  program->Kill();
  EXPECT_EQ(program->Wait(), 128 + SIGKILL);
  EXPECT_EQ(program->Poll(), 128 + SIGKILL);

  ASSERT_TRUE(FRunner->Start(Command({"sh", "-c", "exit 5"}), program).Ok());
  EXPECT_EQ(program->Wait(), 5);
}

TEST_F(ProcessRunnerTest, FindProgramSearchesThePathOfTheEnvironment) {
  const std::string bin = FEnvironment.Temp.Folder("bin");
  testing::WriteBytes(bin + "tool", "#!/bin/sh\necho tool\n");
  testing::WriteBytes(bin + "plain", "not a program");
  ASSERT_EQ(::chmod((bin + "tool").c_str(), 0755), 0);
  FEnvironment.SetVariable("PATH", bin + ":/usr/bin:/bin");
  EXPECT_EQ(FRunner->FindProgram("tool"), bin + "tool");
  EXPECT_EQ(FRunner->FindProgram("plain"), "");
  EXPECT_EQ(FRunner->FindProgram("no-such-program-scrivet"), "");
  EXPECT_EQ(FRunner->FindProgram(bin + "plain"), "");
  EXPECT_EQ(FRunner->FindProgram(bin + "tool"), bin + "tool");
  EXPECT_EQ(Run(Command({"tool"})).Output, "tool\n");
}

TEST(FailureText, NamesTheFirstLineThatSaysSomething) {
  const struct {
    TProgramResult Result;
    std::string Text;
  } cases[] = {
      {{1, "out\n", "\n  \n  first error  \nsecond\n", false}, "first error"},
      {{2, "only output\nmore\n", "", false}, "only output"},
      {{4, "", "", false}, "exit code 4"},
      {{137, "partial", "", true}, "did not finish in time"},
  };
  for (const auto& test : cases) EXPECT_EQ(FailureText(test.Result), test.Text) << test.Text;
}

}  // namespace
}  // namespace setup
