/*
 * Tests TExecuteCommandList both step by step, through the public stages a run calls, and as whole
 * runs. The fixture gives every runner one shared context that records message boxes,
 * progress-indicator calls, message-pump calls and trace lines, and each test checks those
 * records. Most tests build a fresh runner over a page of lines and use table-driven cases. The
 * cases cover command-word extraction, switch parsing and consolidation, repeated-switch and
 * loose-value warnings, closing boxes, line numbering, and how an exception from a processor ends
 * the run part-way.
 */
#include "scrivet/engine/execute_command_list.h"
#include "scrivet/testing/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "scrivet/engine/code_page.h"
#include "scrivet/testing/recording_message_box.h"
#include "scrivet/testing/recording_progress_indicator.h"
#include "scrivet/testing/scoped_trace_recording.h"

namespace scrivet {
namespace {

using Lines = std::vector<std::string>;

// These are the exact texts of the two closing Information boxes, so the comparisons must match
// them character for character.
const char kNoValidCommands[] = "No valid commands were found.  No processing occured.";
const char kProcessFinished[] = "Process finished.";

// Builds the expected warning for a repeated switch letter. Its lines are joined with CR LF, and
// it ends with the 1-based script line number.
std::string RepetitionBox(const std::string& letter, int line) {
  return "Parameter \"" + letter + "\" found more than once on parameter line.\r\n" +
         "Only one instance of a parameter is allowed.\r\n" + "Script line with error is " + std::to_string(line);
}

// Builds the expected warning for a value that has no switch to take it. It has the same
// three-line layout and the same trailing line number as RepetitionBox.
std::string LooseValueBox(const std::string& value, int line) {
  return "Parameter value \"" + value + "\" is not associated with a parameter switch.\r\n" +
         "A parameter switch is required.\r\n" + "Script line with error is " + std::to_string(line);
}

// Counts pump calls, so a run can be checked for one ProcessMessages call per line it finished.
class TCountingMessagePump : public IMessagePump {
 public:
  void ProcessMessages() override { ++Count; }
  int Count = 0;
};

class ExecuteCommandListTest : public testing::Test {
 protected:
  // The width of a switch letter depends on the process code page. Setting UTF-8 on entry and
  // again on exit keeps a test that switches to CP1252 from changing the cases of later tests.
  ExecuteCommandListTest() { SetProcessCodePage("UTF-8"); }
  ~ExecuteCommandListTest() override { SetProcessCodePage("UTF-8"); }

  // Parses `line` as script line `index` + 1 the way a run does.
  bool Parse(TExecuteCommandList& runner, const std::string& line, int index = 0) {
    runner.SetCurrentLine(line);
    runner.SetCurrentScriptLineNumber(index);
    return runner.ParseParameters();
  }

  // This needs an exact match, including the leading tab that marks a nested trace level.
  bool TraceHas(const std::string& line) const {
    return std::find(FTrace.View.Lines.begin(), FTrace.View.Lines.end(), line) != FTrace.View.Lines.end();
  }

  TScopedTraceRecording FTrace;
  TRecordingMessageBox FBoxes;
  TRecordingProgressIndicator FProgress;
  TCountingMessagePump FPump;
  // Members are built in declaration order, so the recorders above already exist when FContext
  // takes references to them.
  TEngineContext FContext{FBoxes, FProgress, FPump};
};

TEST_F(ExecuteCommandListTest, CommandWordIsTheUpperCasedTrimmedLineBeforeTheFirstSpace) {
  struct TCase {
    std::string Line, Trimmed, Word;
  };
  // Only a space ends the command word. A tab or a dash stays in it and is upper-cased with it,
  // while bytes outside a to z keep their case. Control characters at both ends are trimmed like
  // blanks.
  const TCase cases[] = {
      {"filerowdivide -f data.txt -c 2", "filerowdivide -f data.txt -c 2", "FILEROWDIVIDE"},
      {"   TOKENFOUND -t x -s *.txt -o out.txt", "TOKENFOUND -t x -s *.txt -o out.txt", "TOKENFOUND"},
      {"\t TokenNotFound\r\n", "TokenNotFound", "TOKENNOTFOUND"},
      {"FILEROWDIVIDE\t-f a.txt", "FILEROWDIVIDE\t-f a.txt", "FILEROWDIVIDE\t-F"},
      {"FILEROWDIVIDE-f data.txt", "FILEROWDIVIDE-f data.txt", "FILEROWDIVIDE-F"},
      {"caf\xc3\xa9 x", "caf\xc3\xa9 x", "CAF\xc3\xa9"},
      {"", "", ""},
      {" \x01\x1f ", "", ""},
  };
  TExecuteCommandList runner({}, FContext);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Line));
    EXPECT_EQ(runner.SetCurrentLine(c.Line), c.Word);
    EXPECT_EQ(runner.TrimmedLine(), c.Trimmed);
  }
  // The last case trims to nothing, so the upper-cased line it leaves is empty too.
  EXPECT_EQ(runner.UpperLine(), "");
}

TEST_F(ExecuteCommandListTest, ParametersAreConsolidatedIntoSwitchEntries) {
  struct TCase {
    std::string Line;
    bool Result;
    Lines Entries;
    Lines Boxes;
  };
  // These cases show the consolidation rules. A switch may carry its value attached ("-fb.txt") or
  // in the next word. A quoted value loses its quotes and surrounding blanks, and an unclosed
  // quote runs to the end of the line. Values before the first switch are dropped without a box. A
  // switch with no value, or followed by another switch, gets an empty value. A dash word the
  // command does not take ("-F" or "-x" for FILEROWDIVIDE) is a plain value, yet the repetition
  // check counts every two-character dash word, even one inside quotes.
  const TCase cases[] = {
      {"FILEROWDIVIDE -f C:/Data/big.txt -c 3", true, {"-f=C:/Data/big.txt", "-c=3"}, {}},
      {"FILEROWDIVIDE", true, {}, {}},
      {"filerowdivide -f data.txt -c 2", true, {"-f=data.txt", "-c=2"}, {}},
      {"FILEROWDIVIDE -f \"C:/My Data/big.txt\" -c 4", true, {"-f=C:/My Data/big.txt", "-c=4"}, {}},
      {"FILEROWDIVIDE -f a.txt -fb.txt -c 2", true, {"-f=a.txt", "-f=b.txt", "-c=2"}, {}},
      {"FILEROWDIVIDE stray -f a.txt -c 2", true, {"-f=a.txt", "-c=2"}, {}},
      {"FILEROWDIVIDE -f -c 2", true, {"-f=", "-c=2"}, {}},
      {"FILEROWDIVIDE -f=a.txt -c 2", true, {"-f==a.txt", "-c=2"}, {}},
      {"FILEROWDIVIDE -f \"\" -c 2", true, {"-f=", "-c=2"}, {}},
      {"FILEROWDIVIDE -c 2 -f \"C:/My Data/x -c", true, {"-c=2", "-f=C:/My Data/x -c"}, {}},
      {"FILEROWDIVIDE -fdata.txt -c4", true, {"-f=data.txt", "-c=4"}, {}},
      {"FILEROWDIVIDE -f\"  x  \" -c 1", true, {"-f=x", "-c=1"}, {}},
      {"FILEROWDIVIDE -F data.txt -c 2", true, {"-c=2"}, {}},
      {"FILEROWDIVIDE -f -F", true, {"-f=-F"}, {}},
      {"FILEROWDIVIDE -f -x", true, {"-f=-x"}, {}},
      {"TOKENFOUND -t a -T b -s *.txt -o out.txt", true, {"-t=a", "-T=b", "-s=*.txt", "-o=out.txt"}, {}},
      {"FILEENCODEBASE64 -i in.bin -o out.txt -e", true, {"-i=in.bin", "-o=out.txt", "-e="}, {}},
      {"FILEROWDIVIDE -f a.txt b.txt -c 2", false, {"-f=a.txt", "-c=2"}, {LooseValueBox("b.txt", 7)}},
      {"FILEROWDIVIDE -c 2 -F data.txt", false, {"-c=2"}, {LooseValueBox("-F", 7), LooseValueBox("data.txt", 7)}},
      {"FILEROWDIVIDE -f a.txt -c 2 3 4", false, {"-f=a.txt", "-c=2"}, {LooseValueBox("3", 7), LooseValueBox("4", 7)}},
      {"TOKENFOUND -t abc -t def -s *.txt -o out.txt", false, {}, {RepetitionBox("t", 7)}},
      {"TOKENFOUND -x 1 -x 2", false, {}, {RepetitionBox("x", 7)}},
      {"TOKENFOUND -t a -t b -t c -s s -s t", false, {}, {RepetitionBox("t", 7), RepetitionBox("t", 7), RepetitionBox("s", 7)}},
      {"TOKENFOUND \" -t\" a -t b", false, {}, {RepetitionBox("t", 7)}},
      {"TOKENFOUND -\xc3\xa9 1 -\xc3\xa9 2", false, {}, {RepetitionBox("\xc3\xa9", 7)}},
      // A character beyond U+FFFF is two 16-bit units: "-" and it make three, so no switch letter.
      {"TOKENFOUND -\xf0\x9f\x98\x80 1 -\xf0\x9f\x98\x80 2", true, {}, {}},
      // A repetition box comes first; consolidation never runs, so the loose value is not reported.
      {"FILEROWDIVIDE -f a b -f c", false, {}, {RepetitionBox("f", 7)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TExecuteCommandList runner({}, FContext);
    FBoxes.Boxes.clear();
    // A fresh runner and a cleared box record for each case keep the boxes of one case out of the
    // next.
    EXPECT_EQ(Parse(runner, c.Line, 6), c.Result);
    EXPECT_EQ(runner.ParametersList().Entries(), c.Entries);
    EXPECT_EQ(FBoxes.Texts(), c.Boxes);
    // Every parse problem is reported as a Warning. Only the closing box is Information.
    for (const TRecordedBox& box : FBoxes.Boxes) EXPECT_EQ(box.Kind, TMessageKind::Warning);
  }
}

// The width of a switch letter is measured in the process code page. Under CP1252 the two-byte
// sequence after "-" makes a three-character word, so it is not a switch letter. The single byte
// "\xe9" makes a two-character word, so it is one.
TEST_F(ExecuteCommandListTest, SwitchLetterIsOneCharacterOfTheProcessCodePage) {
  TExecuteCommandList runner({}, FContext);
  // In UTF-8 "-\xc3\xa9" is two characters; in an 8-bit code page it would be three.
  SetProcessCodePage("CP1252");
  EXPECT_TRUE(Parse(runner, "TOKENFOUND -\xc3\xa9 1 -\xc3\xa9 2"));
  EXPECT_FALSE(Parse(runner, "TOKENFOUND -\xe9 1 -\xe9 2"));
  EXPECT_EQ(FBoxes.Texts(), (Lines{RepetitionBox("\xe9", 1)}));
}

// "-f a.txt" and "-fb.txt" pass the repetition check, because only the two-character word counts.
// Both entries are then kept, and Values returns the first one.
TEST_F(ExecuteCommandListTest, LookupFindsTheFirstEntryOfASwitch) {
  TExecuteCommandList runner({}, FContext);
  ASSERT_TRUE(Parse(runner, "FILEROWDIVIDE -f a.txt -fb.txt -c 2"));
  EXPECT_EQ(runner.ParametersList().Values("-f"), "a.txt");
  EXPECT_EQ(runner.ParametersList().Values("-c"), "2");
}

// The second parse fails its repetition check. The list it leaves empty shows that each parse
// clears the previous entries before it fills the list again.
TEST_F(ExecuteCommandListTest, EachParseStartsFromAnEmptyList) {
  TExecuteCommandList runner({}, FContext);
  ASSERT_TRUE(Parse(runner, "FILEROWDIVIDE -f a.txt -c 2"));
  EXPECT_FALSE(Parse(runner, "FILEROWDIVIDE -c 1 -c 2"));
  EXPECT_TRUE(runner.ParametersList().Entries().empty());
}

// The repetition check traces each switch letter it records. Consolidation then traces every word
// of the line in order, including values.
TEST_F(ExecuteCommandListTest, ParsingTracesItsStepsAndDetailLines) {
  TExecuteCommandList runner({}, FContext);
  runner.SetCurrentLine("FILEROWDIVIDE -f a.txt -c 2");
  FTrace.View.Lines.clear();
  ASSERT_TRUE(runner.ParseParameters());
  EXPECT_EQ(FTrace.View.Lines, (Lines{
                                   "BEG    TExecuteCommandList.ParseParameters",
                                   "\tBEG    TExecuteCommandList.DuplicateParametersValidate",
                                   "TmpParmStr  written to list >f<",
                                   "TmpParmStr  written to list >c<",
                                   "\tEND    TExecuteCommandList.DuplicateParametersValidate",
                                   "\tBEG    TExecuteCommandList.ParametersConsolidate",
                                   "consolidate TmpStr=-f",
                                   "consolidate TmpStr=a.txt",
                                   "consolidate TmpStr=-c",
                                   "consolidate TmpStr=2",
                                   "\tEND    TExecuteCommandList.ParametersConsolidate",
                                   "END    TExecuteCommandList.ParseParameters",
                               }));
}

// After a repetition the check goes on scanning the rest of the line, but it returns false, so
// consolidation is never entered.
TEST_F(ExecuteCommandListTest, RepetitionStopsBeforeConsolidation) {
  TExecuteCommandList runner({}, FContext);
  runner.SetCurrentLine("TOKENFOUND -t abc -t def -s *.txt -o out.txt");
  EXPECT_FALSE(runner.ParseParameters());
  EXPECT_FALSE(TraceHas("\tBEG    TExecuteCommandList.ParametersConsolidate"));
  EXPECT_TRUE(TraceHas("TmpParmStr  written to list >s<")) << "the loop goes on after a repetition";
}

// The second page has blank lines, a note, and keywords joined to a tab or dash or split by a
// space. None of these matches a command word, so the only box is the closing one.
TEST_F(ExecuteCommandListTest, PageWithoutCommandsEndsWithNoValidCommands) {
  const Lines pages[] = {
      {},
      {"", "   ", "a note", "FILEROWDIVIDE\t-f a.txt -c 2", "FILEROWDIVIDE-f data.txt", "TOKEN FOUND -t x"},
  };
  for (const Lines& page : pages) {
    SCOPED_TRACE(testing::PrintToString(page));
    FBoxes.Boxes.clear();
    TExecuteCommandList runner(page, FContext);
    runner.ExecuteProcessBuffer();
    EXPECT_EQ(FBoxes.Boxes, (std::vector<TRecordedBox>{{TMessageKind::Information, kNoValidCommands}}));
    EXPECT_EQ(runner.ValidCommandCount(), 0);
  }
}

// The positions rise by one as each line finishes. The final "P0", "M0" come from the
// ProgressStart that follows the closing box (see the trace test below).
TEST_F(ExecuteCommandListTest, ProgressFollowsTheLinesAndIsResetAfterTheClosingBox) {
  TExecuteCommandList runner({"note", "", "another note"}, FContext);
  runner.ExecuteProcessBuffer();
  EXPECT_EQ(FProgress.Calls, (Lines{"P0", "M3", "P0", "P1", "P2", "P3", "P0", "M0"}));
  EXPECT_EQ(FPump.Count, 3) << "pending messages are processed after every line";
}

TEST_F(ExecuteCommandListTest, OnlyCommandRejectedByTheParserEndsWithNoValidCommands) {
  TExecuteCommandList runner({"", "TOKENFOUND -t abc -t def -s *.txt -o out.txt"}, FContext);
  runner.ExecuteProcessBuffer();
  EXPECT_EQ(FBoxes.Texts(), (Lines{RepetitionBox("t", 2), kNoValidCommands}));
  EXPECT_EQ(FBoxes.Boxes.back().Kind, TMessageKind::Information);
  EXPECT_EQ(runner.ValidCommandCount(), 0);
}

// A bare FILEROWDIVIDE parses successfully with an empty list. It therefore counts as a valid
// command even though its processor then complains, and the run closes with "Process finished.".
TEST_F(ExecuteCommandListTest, CommandRejectedByItsProcessorStillCounts) {
  TExecuteCommandList runner({"FILEROWDIVIDE"}, FContext);
  runner.ExecuteProcessBuffer();
  ASSERT_GE(FBoxes.Boxes.size(), 2u) << "the processor reports the empty list itself";
  EXPECT_EQ(FBoxes.Boxes.back(), (TRecordedBox{TMessageKind::Information, kProcessFinished}));
  EXPECT_EQ(runner.ValidCommandCount(), 1);
  EXPECT_EQ(runner.CurrentCommand(), "FILEROWDIVIDE");
}

// The note in front shows that a command need not be the first line. Each keyword reaches its
// processor whatever its case or leading blanks.
TEST_F(ExecuteCommandListTest, KeywordsInAnyCaseAndWithLeadingBlanksReachTheirProcessor) {
  struct TCase {
    std::string Line;
    std::string Operation;
  };
  const TCase cases[] = {
      {"filerowdivide -c 2", "ProcessCommandFileRowDivide"},
      {"   FileEncodeBase64", "ProcessCommandFileEncodeBase64"},
      {"FILEDECODEBASE64 -x", "ProcessCommandFileDecodeBase64"},
      {"tokennotfound", "ProcessCommandTokenNotFound"},
      {"   TOKENFOUND -t x", "ProcessCommandTokenFound"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    FTrace.View.Lines.clear();
    FBoxes.Boxes.clear();
    TExecuteCommandList runner({"a note", c.Line}, FContext);
    runner.ExecuteProcessBuffer();
    EXPECT_TRUE(TraceHas("\tBEG    TExecuteCommandList." + c.Operation));
    EXPECT_TRUE(TraceHas("\tEND    TExecuteCommandList." + c.Operation));
    EXPECT_EQ(runner.ValidCommandCount(), 1);
    EXPECT_EQ(FBoxes.Texts().back(), kProcessFinished);
  }
}

TEST_F(ExecuteCommandListTest, ParametersOfTheLastParsedLineStayAfterTheRun) {
  TExecuteCommandList runner({"filerowdivide -c 2", "note"}, FContext);
  runner.ExecuteProcessBuffer();
  EXPECT_EQ(runner.ParametersList().Entries(), (Lines{"-c=2"})) << "switches keep the case they were written in";
  EXPECT_EQ(runner.CurrentCommand(), "FILEROWDIVIDE");
}

TEST_F(ExecuteCommandListTest, LineNumbersCountEveryLineOfThePage) {
  TExecuteCommandList runner({"", "note", "", "TOKENFOUND -x 1 -x 2", "", "FILEROWDIVIDE -c 1 2", "trailing note"}, FContext);
  runner.ExecuteProcessBuffer();
  EXPECT_EQ(FBoxes.Texts(), (Lines{RepetitionBox("x", 4), LooseValueBox("2", 6), kNoValidCommands}));
  EXPECT_EQ(runner.CurrentScriptLineNumber(), 6) << "only command lines set the number";
  EXPECT_EQ(ScriptLineNumber, 6);
}

// A single note triggers no per-line operation except the progress update.
TEST_F(ExecuteCommandListTest, RunTracesItsOperationsInOrder) {
  TExecuteCommandList runner({"note"}, FContext);
  FTrace.View.Lines.clear();
  runner.ExecuteProcessBuffer();
  EXPECT_EQ(FTrace.View.Lines, (Lines{
                                   "BEG    TExecuteCommandList.ExecuteProcessBuffer",
                                   "\tBEG    TExecuteCommandList.ProgressStart",
                                   "\tEND    TExecuteCommandList.ProgressStart",
                                   "\tBEG    TExecuteCommandList.ProgressUpdate",
                                   "\tEND    TExecuteCommandList.ProgressUpdate",
                                   "\tBEG    TExecuteCommandList.ProgressFinish",
                                   "\tEND    TExecuteCommandList.ProgressFinish",
                                   "\tBEG    TExecuteCommandList.CommunicateProcessComplete",
                                   "\tEND    TExecuteCommandList.CommunicateProcessComplete",
                                   "\tBEG    TExecuteCommandList.ProgressStart",
                                   "\tEND    TExecuteCommandList.ProgressStart",
                                   "END    TExecuteCommandList.ExecuteProcessBuffer",
                               }));
}

TEST_F(ExecuteCommandListTest, ErrorInAProcessorEndsTheRunWithoutClosingBox) {
  // A source shorter than two bytes cannot be divided: the processor raises an input/output error.
  TTempFolder folder;
  const std::string empty = folder.Write("empty.txt", "");
  {
    TExecuteCommandList runner({"note", "FILEROWDIVIDE -f \"" + empty + "\" -c 2", "TOKENFOUND -x 1 -x 2", "note"},
                               FContext);
    EXPECT_THROW(runner.ExecuteProcessBuffer(), std::exception);
    EXPECT_EQ(runner.ValidCommandCount(), 1);
    EXPECT_EQ(FProgress.Calls, (Lines{"P0", "M4", "P0", "P1"})) << "the indicator keeps its last position";
    EXPECT_EQ(FPump.Count, 1);
    for (const std::string& text : FBoxes.Texts()) {
      EXPECT_NE(text, kProcessFinished);
      EXPECT_EQ(text.find("Script line with error is 3"), std::string::npos) << "later lines never run";
    }
  }
  EXPECT_TRUE(TraceHas("\tBEG    TExecuteCommandList.ProcessCommandFileRowDivide"));
  EXPECT_FALSE(TraceHas("\tEND    TExecuteCommandList.ProcessCommandFileRowDivide"));
  EXPECT_FALSE(TraceHas("END    TExecuteCommandList.ExecuteProcessBuffer"));
  EXPECT_FALSE(TraceHas("\tBEG    TExecuteCommandList.CommunicateProcessComplete"));
  // The exception skips the matching TraceEnd calls of ExecuteProcessBuffer and
  // ProcessCommandFileRowDivide, so their levels stay open.
  EXPECT_GE(DataModule_Debug().Depth(), 2) << "the routines the error passed keep their levels";
}

}  // namespace
}  // namespace scrivet
