// Runs the built `scrivet` program on its headless command line, without a display, and checks what
// a user sees: the printed boxes, the trace file and the exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "scrivet/engine/test_folder.h"

namespace scrivet {
namespace {

namespace fs = std::filesystem;

// ExitCode stays -1 when the program did not exit normally, for example when a signal ended it.
struct TRunResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// Wraps text in single quotes for the shell. Each quote inside becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

class HeadlessCliTest : public testing::Test {
 protected:
  void SetUp() override {
    // When the program has not been built, the tests are skipped rather than failed.
    FProgram = fs::path(SCRIVET_BIN_DIR) / "scrivet";
    if (!fs::exists(FProgram)) GTEST_SKIP() << "build the scrivet program first: " << FProgram;
    // The folder is named after the process id and emptied first, so leftovers under that name
    // cannot change the results.
    FFolder = fs::temp_directory_path() / ("scrivet_cli_test_" + std::to_string(getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  void TearDown() override {
    // FFolder is still empty when SetUp skipped before setting it, so nothing is removed in that
    // case.
    if (!FFolder.empty()) fs::remove_all(FFolder);
  }

  // Runs the program with `arguments` (already quoted) in the test folder, with no display at all
  // and standard output and error going to files (not a terminal).
  TRunResult Run(const std::string& arguments) {
    const fs::path out = FFolder / "stdout.txt";
    const fs::path err = FFolder / "stderr.txt";
    // cd makes relative script and trace names land in the test folder. env -u removes every
    // display variable, so no display is reachable. Input from /dev/null means the program gets
    // end of file at once if it reads standard input.
    const std::string command = "cd " + Quoted(FFolder.string()) +
                                " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Quoted(FProgram.string()) +
                                " " + arguments + " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + " </dev/null";
    // std::system returns the shell's wait status, and WIFEXITED and WEXITSTATUS take the exit
    // code out of it.
    const int status = std::system(command.c_str());
    TRunResult result;
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = ReadBytes(out);
    result.Err = ReadBytes(err);
    return result;
  }

  fs::path FProgram;
  fs::path FFolder;
};

TEST_F(HeadlessCliTest, ParseErrorsArePrintedAsWarningBoxesAndTheRunEndsNormally) {
  const fs::path script = fs::path(SCRIVET_SOURCE_DIR) / "examples/scrivet/parse_errors.qvs";
  // Each warning box ends with one empty line. The run still exits with 0 and writes nothing to
  // standard error.
  const TRunResult result = Run("--run " + Quoted(script.string()));
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(result.Out,
            "[Warning] Parameter \"t\" found more than once on parameter line.\n"
            "Only one instance of a parameter is allowed.\n"
            "Script line with error is 5\n"
            "\n"
            "[Warning] Parameter value \"b.txt\" is not associated with a parameter switch.\n"
            "A parameter switch is required.\n"
            "Script line with error is 8\n"
            "\n"
            "[Warning] Parameter value \"-F\" is not associated with a parameter switch.\n"
            "A parameter switch is required.\n"
            "Script line with error is 11\n"
            "\n"
            "[Warning] Parameter value \"data.txt\" is not associated with a parameter switch.\n"
            "A parameter switch is required.\n"
            "Script line with error is 11\n"
            "\n"
            "[Information] No valid commands were found.  No processing occured.\n");
}

TEST_F(HeadlessCliTest, ScriptIsReadLikeAPageWithByteOrderMarkAndTabsAsSpaces) {
  // UTF-16 LE with a mark; the TAB after the keyword becomes four spaces, so the line is a command.
  const std::string text = "note\r\nTOKENFOUND\t-x 1 -x 2\r\n";
  // UTF-16 LE: the mark FF FE, then each ASCII byte followed by a zero byte.
  std::string bytes = "\xff\xfe";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  WriteBytes(FFolder / "script.qvs", bytes);
  // The option also accepts the "--run=FILE" form.
  const TRunResult result = Run("--run=script.qvs");
  EXPECT_EQ(result.ExitCode, 0);
  // Script line numbers count from 1, the "note" line included.
  EXPECT_EQ(result.Out,
            "[Warning] Parameter \"x\" found more than once on parameter line.\n"
            "Only one instance of a parameter is allowed.\n"
            "Script line with error is 2\n"
            "\n"
            "[Information] No valid commands were found.  No processing occured.\n");
}

TEST_F(HeadlessCliTest, BoxEndingWithALineBreakIsStillOneEmptyLineFromTheNext) {
  // The row division lists its parameters one per line, each followed by a line break; the script
  // has no final line break.
  WriteBytes(FFolder / "script.qvs", "FILEROWDIVIDE -f missing.txt -c 2");
  const TRunResult result = Run("--run script.qvs");
  EXPECT_EQ(result.ExitCode, 0);
  // rfind at position 0 tests a prefix. The output starts with the parameter box, then exactly one
  // empty line, then the warning for the missing file.
  EXPECT_EQ(result.Out.rfind("[Information] -f=missing.txt\n-c=2\n\n[Warning] ", 0), 0u) << result.Out;
  // A box whose text already ends in a line break gets no second empty line, so three breaks never
  // follow one another.
  EXPECT_EQ(result.Out.find("\n\n\n"), std::string::npos) << result.Out;
  const std::string closing = "\n\n[Information] Process finished.\n";
  ASSERT_GE(result.Out.size(), closing.size());
  EXPECT_EQ(result.Out.substr(result.Out.size() - closing.size()), closing) << result.Out;
}

TEST_F(HeadlessCliTest, TraceFileHoldsTheTraceWindowLines) {
  WriteBytes(FFolder / "script.qvs", "note\r\n");
  // Relative trace names are written in the folder the program runs in.
  const TRunResult result = Run("--run script.qvs --trace trace.txt");
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "[Information] No valid commands were found.  No processing occured.\n");
  // Each nesting level adds one tab inside ExecuteProcessBuffer, and ProgressStart is traced again
  // after the completion message.
  EXPECT_EQ(ReadBytes(FFolder / "trace.txt"),
            "BEG    TExecuteCommandList.Create\n"
            "END    TExecuteCommandList.Create\n"
            "BEG    TExecuteCommandList.ExecuteProcessBuffer\n"
            "\tBEG    TExecuteCommandList.ProgressStart\n"
            "\tEND    TExecuteCommandList.ProgressStart\n"
            "\tBEG    TExecuteCommandList.ProgressUpdate\n"
            "\tEND    TExecuteCommandList.ProgressUpdate\n"
            "\tBEG    TExecuteCommandList.ProgressFinish\n"
            "\tEND    TExecuteCommandList.ProgressFinish\n"
            "\tBEG    TExecuteCommandList.CommunicateProcessComplete\n"
            "\tEND    TExecuteCommandList.CommunicateProcessComplete\n"
            "\tBEG    TExecuteCommandList.ProgressStart\n"
            "\tEND    TExecuteCommandList.ProgressStart\n"
            "END    TExecuteCommandList.ExecuteProcessBuffer\n"
            "BEG    TExecuteCommandList.Destroy\n"
            "END    TExecuteCommandList.Destroy\n");

  // "-" as the trace name sends the trace to standard error, and --trace may come before --run.
  const TRunResult toStandardError = Run("--trace - --run script.qvs");
  EXPECT_EQ(toStandardError.ExitCode, 0);
  // 34 is the length of the first trace line: "BEG", four spaces, "TExecuteCommandList.Create" and
  // the line break.
  EXPECT_EQ(toStandardError.Err.substr(0, 34), "BEG    TExecuteCommandList.Create\n");
}

TEST_F(HeadlessCliTest, ErrorInAProcessorEndsTheRunWithStatusOne) {
  // A source shorter than two bytes cannot be divided: an input/output error ends the run, so no
  // closing box follows and the line after it never runs.
  WriteBytes(FFolder / "empty.txt", "");
  WriteBytes(FFolder / "script.qvs", "FILEROWDIVIDE -f empty.txt -c 2\r\nTOKENFOUND -x 1 -x 2\r\n");
  const TRunResult result = Run("--run script.qvs --trace trace.txt");
  // An error during processing gives status 1, apart from the usage errors' status 2.
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Out.find("Process finished."), std::string::npos);
  EXPECT_EQ(result.Out.find("Script line with error is 2"), std::string::npos);
  // The error box goes to standard error, and its first line starts with "[Error] ".
  EXPECT_EQ(result.Err.rfind("[Error] ", 0), 0u) << result.Err;
  const std::string trace = ReadBytes(FFolder / "trace.txt");
  // The divide routine began but never ended, and neither did the buffer run around it.
  EXPECT_NE(trace.find("\tBEG    TExecuteCommandList.ProcessCommandFileRowDivide\n"), std::string::npos);
  EXPECT_EQ(trace.find("END    TExecuteCommandList.ProcessCommandFileRowDivide\n"), std::string::npos);
  EXPECT_EQ(trace.find("END    TExecuteCommandList.ExecuteProcessBuffer\n"), std::string::npos);
  // The runner is destroyed on the way out, at least two levels deeper than it was created: the
  // routines the error passed never wrote their END lines.
  const size_t destroy = trace.find("BEG    TExecuteCommandList.Destroy\n");
  ASSERT_NE(destroy, std::string::npos) << trace;
  // lineStart is the first byte of the Destroy line, so destroy - lineStart counts what stands
  // before BEG.
  const size_t lineStart = trace.rfind('\n', destroy) + 1;
  EXPECT_GE(destroy - lineStart, 2u) << trace;
  // Only tabs stand before BEG on that line, so the count above is the depth.
  EXPECT_EQ(trace.find_first_not_of('\t', lineStart), destroy) << trace;
}

TEST_F(HeadlessCliTest, UsageErrorsGiveStatusTwoAndOneLine) {
  // Covers a missing script, a folder as the script, --run with no name, an unknown option,
  // --trace without --run, two scripts and a stray argument.
  const char* const cases[] = {
      "--run missing.qvs",
      "--run .",
      "--run",
      "--frobnicate",
      "--trace out.txt",
      "--run a.qvs --run b.qvs",
      "--run missing.qvs extra",
  };
  for (const char* arguments : cases) {
    SCOPED_TRACE(arguments);
    // Each case must exit 2, print nothing on standard output and print a single line on standard
    // error starting with "scrivet: ".
    const TRunResult result = Run(arguments);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    ASSERT_FALSE(result.Err.empty());
    EXPECT_EQ(result.Err.rfind("scrivet: ", 0), 0u);
    // The only line break is the last byte, which makes the message exactly one line.
    EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << "one line";
  }
}

TEST_F(HeadlessCliTest, HelpAndVersion) {
  const TRunResult help = Run("--help");
  EXPECT_EQ(help.ExitCode, 0);
  // Help goes to standard output with status 0 and starts with the usage line.
  EXPECT_EQ(help.Out.rfind("Usage: scrivet --run FILE", 0), 0u);
  const TRunResult version = Run("--version");
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out.rfind("scrivet ", 0), 0u);
  // The version text is one line starting with "scrivet ".
  EXPECT_EQ(version.Out.find('\n'), version.Out.size() - 1);
}

}  // namespace
}  // namespace scrivet
