/*
 * Drives FILEROWDIVIDE end to end through a fixture that writes sources into a temporary folder,
 * records every message box and trace line, and reads pieces back as raw bytes. Each test builds a
 * parameter list, runs one processor to completion, then checks the pieces' exact bytes, the boxes
 * shown, the text of a raised EInOutError or the trace.
 */
#include "scrivet/engine/process_file_row_divide.h"
#include "scrivet/engine/text_file.h"

#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scrivet/engine/code_page.h"
#include "scrivet/platform/in_out_error.h"
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"
#include "scrivet/testing/recording_message_box.h"
#include "scrivet/testing/recording_progress_indicator.h"
#include "scrivet/testing/scoped_trace_recording.h"

namespace scrivet {
namespace {

using Texts = std::vector<std::string>;

// Exact warning text of ValidateFileDivideParameters; the tests append the listing of entries
// after it.
const std::string kTwoParameters =
    "The \"FileRowDivide\" command must only contain two parameters; \r\n"
    "    1) File(s) to divide\r\n"
    "    2) The number of files to divide into\r\n"
    "\r\n"
    "The following are all the parameters found...\r\n";
// Prefix of the AuthenticateFileDivideParameters warning; the file report, then the count report,
// follow it.
const std::string kInvalid = "The \"FileRowDivide\" command has invalid parameter(s)...\r\n\r\n";

std::string CountReport(const std::string& value) {
  return "The number of files to divide into is not valid.  It must be an integer.  Value given: \"" + value +
         "\"\r\n";
}

class RowDivideTest : public testing::Test {
 protected:
  // The UTF-16 test expects its decoded "é" written as the UTF-8 bytes C3 A9, which rests on this
  // code page.
  RowDivideTest() { SetProcessCodePage("UTF-8"); }

  // Runs FILEROWDIVIDE with the given entries.
  void Run(const Texts& entries) {
    TParametersList parameters;
    for (const std::string& entry : entries) parameters.Add(entry);
    // The processor is destroyed before Run returns, so its Destroy trace is the last line the
    // trace test sees.
    TProcessFileRowDivide processor(parameters, FContext);
    processor.Execute();
  }
  std::string Piece(const std::string& name) const { return ReadBytes(FFolder / name); }

  TScopedTraceRecording FTrace;
  TTempFolder FFolder;
  TRecordingMessageBox FBoxes;
  TRecordingProgressIndicator FProgress;
  TNullMessagePump FPump;
  // Declared after the recorders it borrows, so they are constructed first.
  TEngineContext FContext{FBoxes, FProgress, FPump};
};

// Seven rows over three pieces: 7 / 3 gives 2 rows each, and remainder 1 gives piece 1 a third
// row.
TEST_F(RowDivideTest, OnlyTheLastPieceKeepsTheFinalCrLf) {
  std::string source = FFolder.Write("big.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  Run({"-f=" + source, "-c=3"});
  // A single information box: valid parameters raise no warning.
  EXPECT_EQ(FBoxes.Boxes, (std::vector<TRecordedBox>{{TMessageKind::Information, "-f=" + source + "\r\n-c=3\r\n"}}));
  // Seven rows in three pieces: the first piece takes the remaining row.
  EXPECT_EQ(Piece("big1.txt"), "1\r\n2\r\n3");
  EXPECT_EQ(Piece("big2.txt"), "4\r\n5");
  EXPECT_EQ(Piece("big3.txt"), "6\r\n7\r\n");
  EXPECT_FALSE(PathExists(FFolder / "big4.txt"));
}

// The seed is fixed, so every run divides the same text.
TEST_F(RowDivideTest, ASourceOfManyBlocksGivesTheRowsOfTheWholeText) {
  // Several megabytes of rows of every length with every kind of break, so that rows, CR LF pairs
  // and piece boundaries fall across the blocks in which the source is read.
  std::mt19937 random(3);
  const char* const breaks[] = {"\r\n", "\n", "\r"};
  std::string text;
  // At 3 MiB the text spans at least six of the 512 KiB blocks the processor reads.
  while (text.size() < (3u << 20)) {
    const size_t length = random() % 4 == 0 ? random() % 3000 : random() % 40;
    text.append(length, static_cast<char>('a' + random() % 26));
    text += breaks[random() % 3];
  }
  text += "last row without break";
  const std::string source = FFolder.Write("big.txt", text);
  Run({"-f=" + source, "-c=7"});

  std::vector<std::string_view> rows;
  SplitRows(text, rows);
  size_t row = 0;
  for (size_t piece = 1; piece <= 7; ++piece) {
    // The same quotient-plus-remainder share-out as RowsForPiece.
    const size_t count = rows.size() / 7 + (piece <= rows.size() % 7 ? 1 : 0);
    std::string expected;
    for (size_t i = 0; i < count; ++i) expected.append(rows[row++]).append("\r\n");
    // The source ends without a break, so even piece 7, numbered with the count, loses its final
    // CR LF.
    expected.resize(expected.size() - 2);
    const std::string written = Piece("big" + std::to_string(piece) + ".txt");
    // Sizes are checked first so std::mismatch never reads past the end of expected.
    ASSERT_EQ(written.size(), expected.size()) << "piece " << piece;
    ASSERT_TRUE(written == expected) << "piece " << piece << " differs from byte "
                                     << std::mismatch(written.begin(), written.end(), expected.begin()).first -
                                            written.begin();
  }
}

// With count 1 the only piece is numbered with the count; "a\nb\n" ends in "LF", not "CRLF", so
// its break is cut, and "a\r\n\r\n" keeps both of its rows' breaks.
TEST_F(RowDivideTest, CountOfOneGivesOnePieceThatKeepsOnlyACrLfEnding) {
  struct {
    std::string Source;
    std::string Piece;
  } cases[] = {
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\nb\n", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\r\n\r\n", "a\r\n\r\n"},
  };
  for (const auto& c : cases) {
    std::string source = FFolder.Write("one.log", c.Source);
    Run({"-f=" + source, "-c=1"});
    EXPECT_EQ(Piece("one1.log"), c.Piece) << testing::PrintToString(c.Source);
  }
}

TEST_F(RowDivideTest, Utf16SourceEndsInLfAndLosesItsFinalBreak) {
  // "é\r\nx\r\n" in UTF-16 LE: the last two bytes are 0A 00.
  std::string source = FFolder.Write("u.txt", std::string("\xFF\xFE\xE9\x00\r\x00\n\x00x\x00\r\x00\n\x00", 14));
  Run({"-f=" + source, "-c=2"});
  EXPECT_EQ(Piece("u1.txt"), "\xC3\xA9");
  EXPECT_EQ(Piece("u2.txt"), "x");
}

TEST_F(RowDivideTest, EmptyRowsAndRowsFewerThanPieces) {
  // Three rows, "", "" and "x", one per piece; the source ends in "x", so piece 3 is cut too.
  std::string source = FFolder.Write("e.txt", "\r\n\r\nx");
  Run({"-f=" + source, "-c=3"});
  EXPECT_EQ(Piece("e1.txt"), "");
  EXPECT_EQ(Piece("e2.txt"), "");
  EXPECT_EQ(Piece("e3.txt"), "x");
  // Two rows cannot fill five pieces: two pieces are written; neither is numbered 5, so neither
  // keeps the source's CR LF.
  source = FFolder.Write("few.txt", "a\r\nb\r\n");
  Run({"-f=" + source, "-c=5"});
  EXPECT_EQ(Piece("few1.txt"), "a");
  EXPECT_EQ(Piece("few2.txt"), "b");
  // Piece 3 is never opened: a piece starts only when rows remain to write.
  EXPECT_FALSE(PathExists(FFolder / "few3.txt"));
}

TEST_F(RowDivideTest, NamesWithoutExtensionAndRelativeNames) {
  FFolder.Write("data", "a\nb\n");
  // Makes the relative name "data" resolve inside the temporary folder.
  TCurrentFolder current(FFolder.Path());
  // An existing piece of the same name is replaced, not appended to.
  FFolder.Write("data1", "old content that is replaced");
  Run({"-f=data", "-c=2"});
  EXPECT_EQ(Piece("data1"), "a");
  EXPECT_EQ(Piece("data2"), "b");
}

TEST_F(RowDivideTest, WrongSwitchesShowTheListingThenTheUsage) {
  std::string source = FFolder.Write("big.txt", "a\r\n");
  struct {
    Texts Entries;
  } cases[] = {{{"-f=" + source}}, {{"-f=" + source, "-c=2", "-T=x"}}, {{}}};
  for (const auto& c : cases) {
    FBoxes.Boxes.clear();
    Run(c.Entries);
    std::string listing;
    for (const std::string& entry : c.Entries) listing += entry + "\r\n";
    EXPECT_EQ(FBoxes.Boxes, (std::vector<TRecordedBox>{{TMessageKind::Information, listing},
                                                       {TMessageKind::Warning, kTwoParameters + listing}}));
  }
  // Refusal happens before the source is opened, so no piece is written.
  EXPECT_FALSE(PathExists(FFolder / "big1.txt"));
}

TEST_F(RowDivideTest, BadValuesAreReportedTogether) {
  std::string source = FFolder.Write("big.txt", "a\r\nb\r\n");
  std::string missing = FFolder / "missing.txt";
  struct {
    Texts Entries;
    std::string Reports;
  } cases[] = {
      {{"-f=" + source, "-c=two"}, CountReport("two")},
      {{"-c=0", "-f=" + source}, CountReport("0")},
      {{"-f=" + source, "-c=-2"}, CountReport("-2")},
      {{"-f=" + missing, "-c=x"},
       "The file to divide does not exist.  Value given: \"" + missing + "\"\r\n" + CountReport("x")},
      {{"-f=" + FFolder.Path(), "-c=2"},
       "The file to divide does not exist.  Value given: \"" + FFolder.Path() + "\"\r\n"},
      // Two "-f" entries pass the presence test but bring no count.
      {{"-f=" + source, "-f=" + source}, CountReport("")},
  };
  for (const auto& c : cases) {
    FBoxes.Boxes.clear();
    Run(c.Entries);
    // Box 0 is the information listing; the first entry identifies the failing case.
    ASSERT_EQ(FBoxes.Boxes.size(), 2u) << c.Entries[0];
    EXPECT_EQ(FBoxes.Boxes[1], (TRecordedBox{TMessageKind::Warning, kInvalid + c.Reports})) << c.Entries[0];
  }
  EXPECT_FALSE(PathExists(FFolder / "big1.txt"));
}

TEST_F(RowDivideTest, HexadecimalCountsAreIntegersToo) {
  std::string source = FFolder.Write("h.txt", "a\nb\nc\n");
  Run({"-f=" + source, "-c=$3"});
  // A count of 3 puts the third row alone in h3.txt.
  EXPECT_EQ(Piece("h3.txt"), "c");
}

TEST_F(RowDivideTest, SourceShorterThanTwoBytesRaisesAndWritesNothing) {
  std::string source = FFolder.Write("tiny.txt", "a");
  // One byte fails the two-byte check in SetOriginalFileEnding, before any writer exists.
  EXPECT_THROW(Run({"-f=" + source, "-c=2"}), EInOutError);
  EXPECT_FALSE(PathExists(FFolder / "tiny1.txt"));
  source = FFolder.Write("bom.txt", "\xEF\xBB\xBF");
  // Three bytes pass that check but decode to no rows: zero rows, zero pieces, no error and
  // nothing written.
  Run({"-f=" + source, "-c=2"});
  EXPECT_FALSE(PathExists(FFolder / "bom1.txt"));
}

TEST_F(RowDivideTest, PieceNameThatLeadsToTheSourceRaisesAndLeavesTheSourceWhole) {
  const std::string content = "a\r\nb\r\nc\r\nd\r\n";
  struct {
    const char* Kind;
    bool Symbolic;
  } cases[] = {{"symbolic link", true}, {"hard link", false}};
  for (const auto& c : cases) {
    std::string source = FFolder.Write("src.txt", content);
    // Clears the link left by the previous case, which would make its creation fail.
    std::filesystem::remove(FFolder / "src2.txt");
    if (c.Symbolic) {
      // The relative target resolves beside the link; stat follows it, so both kinds share the
      // source's device and inode.
      std::filesystem::create_symlink("src.txt", FFolder / "src2.txt");
    } else {
      std::filesystem::create_hard_link(source, FFolder / "src2.txt");
    }
    try {
      Run({"-f=" + source, "-c=2"});
      ADD_FAILURE() << c.Kind << ": no error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot write the piece \"" + FFolder / "src2.txt" +
                                               "\": it is the file being divided, \"" + source +
                                               "\", under another name.")
          << c.Kind;
    }
    EXPECT_EQ(Piece("src.txt"), content) << c.Kind;
    // The refusal comes before traversal, so not even piece 1 is written.
    EXPECT_FALSE(PathExists(FFolder / "src1.txt")) << c.Kind;
  }
}

TEST_F(RowDivideTest, TracesItsStepsAndValues) {
  std::string source = FFolder.Write("t.txt", "a\r\nb\r\n");
  // Two rows over two pieces: WriteOutput runs twice, and piece 1, numbered below the count, is
  // cut.
  Run({"-f=" + source, "-c=2"});
  const Texts& lines = FTrace.View.Lines;
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_EQ(lines.front(), "BEG    TProcessFileRowDivide.Create");
  EXPECT_EQ(lines.back(), "END    TProcessFileRowDivide.Destroy");
  EXPECT_TRUE(has("FParametersList.Count=2"));
  EXPECT_TRUE(has("Input Value =>" + source + "<"));
  EXPECT_TRUE(has("Output Value =>2<"));
  // The tabs give nesting depth: FixLastBytesOfFile runs inside WriteOutput, inside TraverseInput.
  EXPECT_TRUE(has("\t\t\tBEG    TProcessFileRowDivide.FixLastBytesOfFile"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "\t\tBEG    TProcessFileRowDivide.WriteOutput"), 2);
}

}  // namespace
}  // namespace scrivet
