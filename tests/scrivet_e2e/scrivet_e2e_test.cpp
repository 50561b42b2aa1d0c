// Runs the built `scrivet` program on its headless command line, without a display, and checks what
// a user sees: the printed boxes, the trace file and the exit status.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"

namespace scrivet {
namespace {

namespace fs = std::filesystem;

// Outcome of one Run. ExitCode stays -1 when the shell did not exit normally, and Out and Err hold
// the whole captured files.
struct TRunResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// Wraps text in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s' and nothing inside is interpreted by the shell.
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
    FProgram = fs::path(SCRIVET_BIN_DIR) / "scrivet";
    // When the program binary is absent, each test is skipped rather than failed.
    if (!fs::exists(FProgram)) GTEST_SKIP() << "build the scrivet program first: " << FProgram;
    FFolder = FTemp.Path();
    // The home folder must exist before a run, since HOME, XDG_CONFIG_HOME and TMPDIR all point
    // into it.
    fs::create_directories(Home());
  }

  // Runs the program with `arguments` (already quoted) in the test folder, with no display at all
  // and standard output and error going to files (not a terminal).
  TRunResult Run(const std::string& arguments, const std::string& shellPrefix = "") {
    const fs::path out = FFolder / "stdout.txt";
    const fs::path err = FFolder / "stderr.txt";
    // env -u removes every display variable so no window can open. HOME, XDG_CONFIG_HOME and
    // TMPDIR keep the program's files inside the test folder, and </dev/null gives it no input.
    // shellPrefix goes in front of the cd, so it can set a ulimit or start a background job in the
    // same shell.
    const std::string command = shellPrefix + "cd " + Quoted(FFolder.string()) +
                                " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=" + Quoted(Home()) +
                                " XDG_CONFIG_HOME=" + Quoted(Home() + "/.config") + " TMPDIR=" + Quoted(Home()) + " " +
                                Quoted(FProgram.string()) +
                                " " + arguments + " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + " </dev/null";
    // std::system hands the line to the shell and returns its wait status, which the macros below
    // decode.
    const int status = std::system(command.c_str());
    TRunResult result;
    // Only a normal exit of the shell gives a status; anything else is recorded as -1.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Both files are read after the shell has ended, so they are complete. The > redirections
    // truncate them, so each run replaces the previous run's files.
    result.Out = ReadBytes(out);
    result.Err = ReadBytes(err);
    return result;
  }

  // The user's home folder for the program: inside the test folder.
  std::string Home() const { return FTemp / "home"; }

  TTempFolder FTemp;
  fs::path FProgram;
  fs::path FFolder;
};

TEST_F(HeadlessCliTest, ParseErrorsArePrintedAsWarningBoxesAndTheRunEndsNormally) {
  const fs::path script = fs::path(SCRIVET_SOURCE_DIR) / "examples/scrivet/parse_errors.qvs";
  const TRunResult result = Run("--run " + Quoted(script.string()));
  // Parse errors are warnings, not failures: the status stays 0 and standard error stays empty.
  // Each box is followed by one empty line, except the closing one.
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
  // FF FE is the UTF-16 little-endian byte order mark.
  std::string bytes = "\xff\xfe";
  // Appending a zero after each byte encodes the text as UTF-16 LE. This holds only for characters
  // below 128, which is all this text uses.
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  WriteBytes(FFolder / "script.qvs", bytes);
  const TRunResult result = Run("--run=script.qvs");
  EXPECT_EQ(result.ExitCode, 0);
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
  // rfind(prefix, 0) == 0 checks that the output starts with the prefix. The parameter box ends
  // with its own line break, yet only one empty line separates it from the warning.
  EXPECT_EQ(result.Out.rfind("[Information] -f=missing.txt\n-c=2\n\n[Warning] ", 0), 0u) << result.Out;
  // No triple line break anywhere means no box is followed by two empty lines.
  EXPECT_EQ(result.Out.find("\n\n\n"), std::string::npos) << result.Out;
  const std::string closing = "\n\n[Information] Process finished.\n";
  ASSERT_GE(result.Out.size(), closing.size());
  // The last box is the closing one, set off by exactly one empty line.
  EXPECT_EQ(result.Out.substr(result.Out.size() - closing.size()), closing) << result.Out;
}

TEST_F(HeadlessCliTest, TraceFileHoldsTheTraceWindowLines) {
  WriteBytes(FFolder / "script.qvs", "note\r\n");
  // With only a non-command line, the run prints just the closing message, yet the trace still
  // records start-up and the whole life of the command runner.
  const TRunResult result = Run("--run script.qvs --trace trace.txt");
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "[Information] No valid commands were found.  No processing occured.\n");
  // Start-up comes first, as in the window program: the configuration folder is made.
  const std::string configuration = Home() + "/.config/Corvale PC Services/Scrivet/1.0.0/";
  const std::string startup =
      "BEG    TDataModule_ApplicationStartup.DataModuleCreate\n"
      "\tBEG    VersionInformation.FileVersionInformation\n"
      "\tEND    VersionInformation.FileVersionInformation\n"
      "\tBEG    TDataModule_ApplicationStartup.GetSpecialFolderPath\n"
      "\tEND    TDataModule_ApplicationStartup.GetSpecialFolderPath\n"
      "\tBEG    TDataModule_ApplicationStartup.GetSpecialFolderPath\n"
      "\tEND    TDataModule_ApplicationStartup.GetSpecialFolderPath\n"
      "Configuration Path does not exist\n" +
      configuration + "\n" + configuration + " path built successfully\n" +
      "END    TDataModule_ApplicationStartup.DataModuleCreate\n";
  // Start-up must really have created the configuration folder below the private home, as its
  // trace lines report.
  EXPECT_TRUE(fs::is_directory(configuration));
  EXPECT_EQ(ReadBytes(FFolder / "trace.txt"),
            startup +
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

  // A trace file name of - sends the trace to standard error, and the two options work in either
  // order.
  const TRunResult toStandardError = Run("--trace - --run script.qvs");
  EXPECT_EQ(toStandardError.ExitCode, 0);
  // The trace begins with the start-up routine, followed by a nested, tab-indented line.
  EXPECT_EQ(toStandardError.Err.rfind("BEG    TDataModule_ApplicationStartup.DataModuleCreate\n\t", 0), 0u);
  EXPECT_NE(toStandardError.Err.find("\nBEG    TExecuteCommandList.Create\n"), std::string::npos);
}

TEST_F(HeadlessCliTest, ErrorInAProcessorEndsTheRunWithStatusOne) {
  // A source shorter than two bytes cannot be divided: an input/output error ends the run, so no
  // closing box follows and the line after it never runs.
  WriteBytes(FFolder / "empty.txt", "");
  WriteBytes(FFolder / "script.qvs", "FILEROWDIVIDE -f empty.txt -c 2\r\nTOKENFOUND -x 1 -x 2\r\n");
  const TRunResult result = Run("--run script.qvs --trace trace.txt");
  // Status 1 marks an error during processing; the usage errors below give 2.
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Out.find("Process finished."), std::string::npos);
  EXPECT_EQ(result.Out.find("Script line with error is 2"), std::string::npos);
  EXPECT_EQ(result.Err.rfind("[Error] ", 0), 0u) << result.Err;
  const std::string trace = ReadBytes(FFolder / "trace.txt");
  EXPECT_NE(trace.find("\tBEG    TExecuteCommandList.ProcessCommandFileRowDivide\n"), std::string::npos);
  // The failing routine wrote its BEG line but never its END line, and neither did the routine
  // around it.
  EXPECT_EQ(trace.find("END    TExecuteCommandList.ProcessCommandFileRowDivide\n"), std::string::npos);
  EXPECT_EQ(trace.find("END    TExecuteCommandList.ExecuteProcessBuffer\n"), std::string::npos);
  // The runner is destroyed on the way out, at least two levels deeper than it was created: the
  // routines the error passed never wrote their END lines.
  const size_t destroy = trace.find("BEG    TExecuteCommandList.Destroy\n");
  ASSERT_NE(destroy, std::string::npos) << trace;
  // If no line break came before Destroy, npos + 1 wraps to 0, the start of the trace.
  const size_t lineStart = trace.rfind('\n', destroy) + 1;
  // The distance from the line start to BEG is the indent: at least two tabs, where Create had
  // none.
  EXPECT_GE(destroy - lineStart, 2u) << trace;
  // That indent must consist of tabs only.
  EXPECT_EQ(trace.find_first_not_of('\t', lineStart), destroy) << trace;
}

TEST_F(HeadlessCliTest, AScriptWithANulByteRunsItsTextBeforeTheNulAfterAWarning) {
  // The explicit length keeps the embedded NUL and the bytes after it in the string; a plain
  // literal would end at the NUL.
  WriteBytes(FFolder / "nul.qvs", std::string("FILEROWDIVIDE -f missing.txt\r\nnote\0FILEROWDIVIDE -f x -c 1\r\n", 56));
  const TRunResult result = Run("--run nul.qvs");
  EXPECT_EQ(result.ExitCode, 0);
  // Only the text before the NUL runs: its single -f parameter gives the parameter box and a
  // warning, and the line after the NUL never shows up.
  EXPECT_EQ(result.Out,
            "[Warning] The script file \"nul.qvs\" holds NUL bytes. Only the text before the first NUL byte was "
            "read; the rest of the file is not part of the script.\n"
            "\n"
            "[Information] -f=missing.txt\n"
            "\n"
            "[Warning] The \"FileRowDivide\" command must only contain two parameters; \n"
            "    1) File(s) to divide\n"
            "    2) The number of files to divide into\n"
            "\n"
            "The following are all the parameters found...\n"
            "-f=missing.txt\n"
            "\n"
            "[Information] Process finished.\n");
}

TEST_F(HeadlessCliTest, RunningOutOfMemoryIsReportedInWords) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  // Half a million tokens need far more than the 120 MB of address space the run is given.
  std::string tokens;
  // Lines like token-0, token-7919 and token-15838, half a million of them, make a file of several
  // megabytes.
  for (long long i = 0; i < 500000; ++i) tokens += "token-" + std::to_string(i * 7919) + "\n";
  WriteBytes(FFolder / "tokens.txt", tokens);
  WriteBytes(FFolder / "small.txt", "hello world\n");
  WriteBytes(FFolder / "s.qvs", "TOKENFOUND -t tokens.txt -s small.txt -o out.txt\r\n");
  // ulimit -v counts in kilobytes, so the program gets about 120 MB of address space. The limit is
  // set in the same shell before the program starts.
  const TRunResult result = Run("--run s.qvs", "ulimit -v 120000 && ");
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Out, "");
  // The error names the shortage in words, and the C++ exception name must not leak into the
  // message.
  EXPECT_EQ(result.Err.rfind("[Error] Not enough memory to ", 0), 0u) << result.Err;
  EXPECT_EQ(result.Err.find("bad_alloc"), std::string::npos) << result.Err;
  // The failed run leaves no output file behind.
  EXPECT_FALSE(PathExists(FFolder / "out.txt"));
}

TEST_F(HeadlessCliTest, AScriptCanComeFromAPipe) {
  // A named pipe rather than a regular file: its end is only known when the writer closes it.
  ASSERT_EQ(mkfifo((FFolder / "pipe.qvs").c_str(), 0600), 0);
  // The writer is a background job of the same shell. Opening a FIFO blocks until both a reader
  // and a writer are present, so printf and the program meet at the pipe.
  const TRunResult result = Run("--run pipe.qvs", "(cd " + Quoted(FFolder.string()) + " && printf 'FILEROWDIVIDE\\r\\n' > pipe.qvs) & ");
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  // The single line is a command with no parameters, so the parameter box is empty: "[Information]
  // " followed by an empty line.
  EXPECT_EQ(result.Out.rfind("[Information] \n\n[Warning] The \"FileRowDivide\" command", 0), 0u) << result.Out;
}

TEST_F(HeadlessCliTest, UsageErrorsGiveStatusTwo) {
  WriteBytes(FFolder / "s.qvs", "note\r\n");
  const std::string usage = "Usage: scrivet --run FILE [--trace FILE] | scrivet [/DEBUG] [/script FILE] (see 'scrivet --help')\n";
  struct TCase {
    const char* Arguments;
    std::string Err;
  };
  // Every case must give status 2, nothing on standard output and exactly this text on standard
  // error. Argument errors add the usage line, while file problems point at --help instead.
  const TCase cases[] = {
      {"--run missing.qvs", "scrivet: cannot read script file 'missing.qvs': No such file or directory (see 'scrivet --help')\n"},
      {"--run .", "scrivet: cannot read script file '.': Is a directory (see 'scrivet --help')\n"},
      {"--run", "scrivet: option --run needs a file name\n" + usage},
      {"--frobnicate", "scrivet: unknown option '--frobnicate'\n" + usage},
      {"--trace out.txt", "scrivet: no script given: use --run FILE (see 'scrivet --help')\n"},
      {"--run a.qvs --run b.qvs", "scrivet: only one --run FILE can be given\n" + usage},
      {"--run missing.qvs extra", "scrivet: unexpected argument 'extra'\n" + usage},
      // Neither a window option nor a file: a typo never starts the window.
      {"-run s.qvs", "scrivet: unknown option '-run'\n" + usage},
      {"/DEBUG /scirpt s.qvs", "scrivet: unexpected argument '/scirpt'\n" + usage},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const TRunResult result = Run(c.Arguments);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, c.Err);
  }
}

TEST_F(HeadlessCliTest, TheWindowWithoutADisplayPointsAtRun) {
  WriteBytes(FFolder / "s.qvs", "note\r\n");
  // An empty argument list and both window-style forms all ask for the window, which the missing
  // DISPLAY prevents.
  for (const char* arguments : {"", "/script s.qvs", "/DEBUG s.qvs"}) {
    SCOPED_TRACE(arguments);
    const TRunResult result = Run(arguments);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    // A build without the window says that instead of the missing display.
    EXPECT_TRUE(result.Err == "scrivet: there is no display to open the window on (DISPLAY is not set).\n"
                              "To run a script without a window: scrivet --run FILE\n" ||
                result.Err == "scrivet: this build of scrivet has no window.\n"
                              "To run a script without a window: scrivet --run FILE\n")
        << result.Err;
  }
}

TEST_F(HeadlessCliTest, HelpAndVersion) {
  const TRunResult help = Run("--help");
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Out.rfind("Usage: scrivet --run FILE", 0), 0u);
  const TRunResult version = Run("--version");
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out.rfind("scrivet ", 0), 0u);
  // The version is a single line: its only line break is the last character.
  EXPECT_EQ(version.Out.find('\n'), version.Out.size() - 1);
}

}  // namespace
}  // namespace scrivet
