/*
 * Runs both commands against a temporary folder that holds a three-line log, and checks the
 * metrics file byte for byte, the warning boxes, the pump count, the busy cursor and the trace
 * lines. The fixture fixes the clock, the date format, the code page and the script line number,
 * so every expected text can be written out in full. Each test builds its own parameter list, and
 * Run sets the fixed clock on the processor before Execute.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scrivet/engine/code_page.h"
#include "scrivet/engine/date_format.h"
#include "scrivet/engine/execute_command_list.h"
#include "scrivet/platform/in_out_error.h"
#include "scrivet/engine/process_token_found.h"
#include "scrivet/engine/process_token_not_found.h"
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"
#include "scrivet/platform/clock.h"
#include "scrivet/testing/recording_message_box.h"
#include "scrivet/testing/recording_progress_indicator.h"
#include "scrivet/testing/scoped_trace_recording.h"

namespace scrivet {
namespace {

using Texts = std::vector<std::string>;

// Counts ProcessMessages calls, so a test can tell whether the search pumped.
class TCountingPump : public IMessagePump {
 public:
  void ProcessMessages() override { ++Count; }
  int Count = 0;
};

// Ends each line with CR LF, the line end of both the metrics file and the parameter listing in
// the usage box.
std::string Joined(const Texts& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The metrics file of a TOKENFOUND run dated 2012-12-25 17:05:09.
std::string FoundReport(int tokens, const Texts& remaining) {
  // tokens is the count before the search; the count line uses remaining.size(), and exactly one
  // searched file is expected.
  Texts lines = {"",
                 std::string(79, '-'),
                 "Run Date/Time:  12/25/2012 17:05:09",
                 "Tokens:  " + std::to_string(tokens),
                 "Searched Files:  1",
                 "Tokens found in every searched file:  " + std::to_string(remaining.size()),
                 std::string(79, '-'),
                 "",
                 "The following tokens were found in every searched file:",
                 std::string(55, '=')};
  for (size_t i = 0; i < remaining.size(); ++i) lines.push_back(std::to_string(i + 1) + ") " + remaining[i]);
  return Joined(lines);
}

class TokenReportTest : public testing::Test {
 protected:
  // FSavedSettings is declared first, so it copies the settings before the body changes them; the
  // destructor puts them back.
  TokenReportTest() : FSavedSettings(FormatSettings()), FClock({2012, 12, 25, 17, 5, 9}) {
    SetProcessCodePage("UTF-8");
    FormatSettings() = TFormatSettings{"mm/dd/yyyy", '/', "%H:%M:%S"};
    ScriptLineNumber = 7;
    // The second line of the log holds a TAB, so it is searched as "Alpha    beta gamma"; the
    // third line ends in LF alone and holds bytes beyond ASCII.
    FLog = FFolder.Write("log.txt", "an error occurred\r\nAlpha\tbeta gamma\r\ncaf\xC3\xA9 \xC3\x89T\xC3\x89\n");
    FMetrics = FFolder / "metrics.txt";
  }
  ~TokenReportTest() override { FormatSettings() = FSavedSettings; }

  // Adds each entry as given, so a test can pass switches in any order, twice, or not at all.
  template <typename TProcessor>
  void Run(const Texts& entries) {
    TParametersList parameters;
    for (const std::string& entry : entries) parameters.Add(entry);
    TProcessor processor(parameters, FContext);
    processor.SetClock(FClock);
    processor.Execute();
  }
  void Found(const std::string& tokens) { Run<TProcessTokenFound>({"-t=" + tokens, "-s=" + FLog, "-o=" + FMetrics}); }

  TFormatSettings FSavedSettings;
  TFixedClock FClock;
  TScopedTraceRecording FTrace;
  TTempFolder FFolder;
  std::string FLog;
  std::string FMetrics;
  TRecordingMessageBox FBoxes;
  TRecordingProgressIndicator FProgress;
  TCountingPump FPump;
  // Declared after the box, progress indicator and pump that it refers to, so those are built
  // before it.
  TEngineContext FContext{FBoxes, FProgress, FPump};
};

// Seven lines give a token count of 4, because the empty line and the repeats of beta and alpha
// are not counted. missing is dropped, and the metrics file replaces the older one rather than
// being added to it.
TEST_F(TokenReportTest, ReportsTheTokensFoundInTheSearchedFile) {
  std::string tokens = FFolder.Write("tokens.txt", "beta\r\nAlpha\r\nalpha\r\n\r\nbeta\r\nmissing\r\nERROR\r\n");
  FFolder.Write("metrics.txt", "old report that is replaced, not appended to\r\n");
  Found(tokens);
  EXPECT_TRUE(FBoxes.Boxes.empty());
  EXPECT_EQ(ReadBytes(FMetrics), FoundReport(4, {"Alpha", "beta", "ERROR"}));
}

// The switches come in another order. beta and ERROR occur in the log, so missing and zeta remain;
// this kind pumps, so the counter moves.
TEST_F(TokenReportTest, TheTwinReportsTheTokensFoundNowhere) {
  std::string tokens = FFolder.Write("tokens.txt", "beta\nmissing\nERROR\nzeta\n");
  Run<TProcessTokenNotFound>({"-o=" + FMetrics, "-s=" + FLog, "-t=" + tokens});
  EXPECT_EQ(ReadBytes(FMetrics), Joined({"", std::string(79, '-'), "Run Date/Time:  12/25/2012 17:05:09",
                                         "Tokens:  4", "Searched Files:  1",
                                         "Tokens not found in any searched file:  2", std::string(79, '-'), "",
                                         "The following tokens were not found in any searched file:",
                                         std::string(57, '='), "1) missing", "2) zeta"}));
  EXPECT_GT(FPump.Count, 0);
}

// Five tokens are counted and three are kept; CAF matches the lower-case caf of the log because
// only A to Z fold.
TEST_F(TokenReportTest, TabsBlanksAndLettersBeyondAscii) {
  // A line of blanks is a token; four blanks stand where the file has a TAB; a token holding a TAB
  // is never found; "é" does not match "É".
  std::string tokens = FFolder.Write("tokens.txt", "    \nalpha\tbeta\nalpha    beta\n\xC3\xA9t\xC3\xA9\nCAF\xC3\xA9\n");
  Found(tokens);
  EXPECT_EQ(ReadBytes(FMetrics), FoundReport(5, {"    ", "alpha    beta", "CAF\xC3\xA9"}));
}

// "ERROR" names no file, so it is the one token, found in "an error occurred". The path of a file
// that does not exist is likewise taken as text; it occurs nowhere, so the count stays 1 and the
// list is empty.
TEST_F(TokenReportTest, AValueThatNamesNoFileIsTheOneToken) {
  Found("ERROR");
  EXPECT_EQ(ReadBytes(FMetrics), FoundReport(1, {"ERROR"}));
  std::string missing = FFolder / "missing.txt";
  Found(missing);
  EXPECT_EQ(ReadBytes(FMetrics), FoundReport(1, {}));
}

TEST_F(TokenReportTest, ForeignOrMissingSwitchesShowTheUsageWithTheLine) {
  Texts entries = {"-t=x", "-s=" + FLog, "-o=" + FMetrics, "-c=2"};
  Run<TProcessTokenFound>(entries);
  EXPECT_EQ(FBoxes.Boxes, (std::vector<TRecordedBox>{
                              {TMessageKind::Warning,
                               "The \"TokenFound\" command on line 7 must contain three parameters; \r\n"
                               "    1) Token or file name of tokens\r\n"
                               "    2) File or file names to search for tokens in\r\n"
                               "    3) Metrics output File\r\n\r\n"
                               "The following are all the parameters found...\r\n" + Joined(entries)}}));
  FBoxes.Boxes.clear();
  Run<TProcessTokenNotFound>({"-t=x"});
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Boxes[0].Text.rfind("The \"TokenNotFound\" command on line 7 must contain three parameters; \r\n", 0),
            0u);
  EXPECT_FALSE(PathExists(FMetrics));
}

// All three values fail at once and share one box, in the order t, s, o: the token is only blanks
// and a TAB, the mask names no existing file, and the folder of the output does not exist.
TEST_F(TokenReportTest, BadValuesAreReportedTogether) {
  std::string mask = FFolder / "*.txt";
  std::string badOutput = FFolder / "no such folder/m.txt";
  Run<TProcessTokenFound>({"-t= \t ", "-s=" + mask, "-o=" + badOutput});
  EXPECT_EQ(FBoxes.Boxes, (std::vector<TRecordedBox>{
                              {TMessageKind::Warning,
                               "The \"TokenFound\" command has invalid parameter(s)...\r\n\r\n"
                               "The token to find is not present or the file of tokens does not exist.  Value "
                               "given: \" \t \"\r\n"
                               "The file(s) to search for tokens in does(do) not exist.  Value given: \"" + mask +
                                   "\"\r\n"
                                   "The metrics output file name is not valid for this operating system.  Value "
                                   "given: \"" + badOutput + "\"\r\n"}}));
  // A switch written twice leaves another out; the missing one is reported.
  FBoxes.Boxes.clear();
  // Two "-t" and one "-s" count as three known switches, so the name check passes and only the
  // missing "-o" is reported, with an empty value.
  Run<TProcessTokenNotFound>({"-t=x", "-t=y", "-s=" + FLog});
  EXPECT_EQ(FBoxes.Boxes.back().Text,
            "The \"TokenNotFound\" command has invalid parameter(s)...\r\n\r\n"
            "The metrics output file name is not valid for this operating system.  Value given: \"\"\r\n");
}

// "-s" and "-o" are relative to the temp folder made current. "sub/.." is folded away in the
// listed path, and a time of midnight shows only the date on the run line.
TEST_F(TokenReportTest, RelativeNamesAndATimeOfMidnight) {
  TFixedClock midnight({2012, 12, 25, 0, 0, 0});
  std::filesystem::create_directory(FFolder / "sub");
  TCurrentFolder current(FFolder.Path());
  TParametersList parameters;
  for (const char* entry : {"-t=gamma", "-s=./sub/../log.txt", "-o=m.txt"}) parameters.Add(entry);
  TProcessTokenFound processor(parameters, FContext);
  processor.SetClock(midnight);
  processor.Execute();
  std::string report = ReadBytes(FFolder / "m.txt");
  EXPECT_NE(report.find("\r\nRun Date/Time:  12/25/2012\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\n1) gamma\r\n"), std::string::npos);
  EXPECT_EQ(processor.ListOfFiles(), Texts{FFolder / "log.txt"});
}

// wide.txt lacks alpha; if either name were read as a mask, it would also match wide.txt, and
// alpha would not be found in every searched file.
TEST_F(TokenReportTest, ASearchFileWhoseNameHoldsWildcardsIsSearchedAlone) {
  // Linux allows "*" and "?" in file names; the file named is the one searched, not a mask.
  FFolder.Write("wide.txt", "beta\r\n");
  for (const std::string& name : {FFolder.Write("w*.txt", "alpha\r\n"), FFolder.Write("w?de.txt", "alpha\r\n")}) {
    TParametersList parameters;
    for (const std::string& entry : Texts{"-t=alpha", "-s=" + name, "-o=" + FMetrics}) parameters.Add(entry);
    TProcessTokenFound processor(parameters, FContext);
    processor.SetClock(FClock);
    processor.Execute();
    EXPECT_EQ(processor.ListOfFiles(), Texts{name});
    EXPECT_EQ(ReadBytes(FMetrics), FoundReport(1, {"alpha"})) << name;
  }
}

// The exception leaves Execute before LogOutput, so no metrics file appears; the message starts
// with the quoted file name.
TEST_F(TokenReportTest, AnUnreadableSearchFileRaisesAndWritesNothing) {
  // A file that exists but cannot be read from its start, whatever the user's rights.
  const std::string unreadable = "/proc/self/mem";
  try {
    Run<TProcessTokenFound>({"-t=x", "-s=" + unreadable, "-o=" + FMetrics});
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Cannot read the file \"" + unreadable + "\": ", 0), 0u);
  }
  EXPECT_FALSE(PathExists(FMetrics));
}

// Records the cursor changes in order, and whether the search ran while the cursor was busy.
struct TRecordingBusyCursor : IBusyCursor {
  void ShowBusy() override { Events.push_back("busy"); }
  void RestoreNormal() override { Events.push_back("normal"); }
  Texts Events;
};

// Each run shows busy and then normal once, including a run that throws while searching, because
// the cursor scope ends before the search.
TEST_F(TokenReportTest, TheBusyCursorCoversTheListingAndIsRestoredWhenTheSearchFails) {
  TRecordingBusyCursor cursor;
  FContext.BusyCursor = &cursor;
  Found("ERROR");
  EXPECT_EQ(cursor.Events, (Texts{"busy", "normal"}));

  cursor.Events.clear();
  EXPECT_THROW(Run<TProcessTokenFound>({"-t=x", "-s=/proc/self/mem", "-o=" + FMetrics}), EInOutError);
  EXPECT_EQ(cursor.Events, (Texts{"busy", "normal"}));
}

// Step traces sit one TAB deep and IsFileOnly two, since it is called within SetListOfFiles; the
// debug lines carry the expanded "-s" value and the final token count.
TEST_F(TokenReportTest, TracesEachStep) {
  Found("gamma");
  const Texts& lines = FTrace.View.Lines;
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  for (const char* step : {"ParametersValidate", "ParametersAuthenticate", "SetListOfTokens", "SetListOfFiles",
                           "TraverseFiles", "LogOutput"}) {
    EXPECT_TRUE(has(std::string("\tBEG    TProcessTokenFound.") + step)) << step;
  }
  EXPECT_TRUE(has("\t\tBEG    TProcessTokenFound.IsFileOnly"));
  EXPECT_TRUE(has("Input Value =>" + FLog + "<"));
  EXPECT_TRUE(has("FStringTokens.Count = 1"));
}

}  // namespace
}  // namespace scrivet
