/*
 * Tests row splitting, the cut at NUL, decoding by byte-order mark and code page conversion on
 * files in a temporary folder. It also covers the writer's CR LF output, run merging, taking back
 * the final break, errors for missing paths, and code page names. SplitRows is also checked
 * against a plain character-by-character rule on generated text.
 */
#include "scrivet/engine/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scrivet/engine/code_page.h"
#include "scrivet/platform/in_out_error.h"
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"

namespace scrivet {
namespace {

using Rows = std::vector<std::string>;

class TextFileTest : public testing::Test {
 protected:
  // The code page is set in both constructor and destructor, so a test that switches to 1252
  // cannot leak it into the next.
  TextFileTest() { SetProcessCodePage("UTF-8"); }
  ~TextFileTest() override { SetProcessCodePage("UTF-8"); }

  Rows RowsOf(const std::string& bytes) {
    return ReadTextFileLines(FFolder.Write("in.txt", bytes));
  }

  TTempFolder FFolder;
};

TEST_F(TextFileTest, RowsSplitAtCrLfLoneLfAndLoneCr) {
  struct {
    std::string Bytes;
    Rows Expected;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"x\ty  \r\n", {"x\ty  "}},
  };
  // In the mixed cases, CR followed by CR LF gives an empty row between them, and LF followed by
  // CR is two breaks, not one pair.
  for (const auto& c : cases) EXPECT_EQ(RowsOf(c.Bytes), c.Expected) << testing::PrintToString(c.Bytes);
}

TEST(SplitRowsTest, AgreesWithThePlainRuleOnLongRandomText) {
  // Long enough for the block-wise scan, with CR LF pairs straddling block boundaries.
  auto plainRows = [](const std::string& text) {
    Rows rows;
    std::string row;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        rows.push_back(row);
        row.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        row += text[i];
      }
    }
    // As in SplitRows, a trailing break adds no empty last row.
    if (!row.empty()) rows.push_back(row);
    return rows;
  };
  unsigned seed = 7;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // Lengths run from 0 to 497 in steps of 7 modulo 500, covering whole 16-byte blocks and the
    // leftover tail.
    size_t length = round * 7 % 500;
    for (size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      const char pick[] = "ab\r\n\r\nxyz ";
      // CR and LF each appear twice among the ten characters picked, so breaks and CR LF pairs are
      // frequent.
      text += pick[(seed >> 16) % 10];
    }
    std::vector<std::string_view> views;
    SplitRows(text, views);
    ASSERT_EQ(Rows(views.begin(), views.end()), plainRows(text)) << testing::PrintToString(text);
  }
}

TEST_F(TextFileTest, TextEndsAtFirstNul) {
  // A NUL byte in the unmarked file and a NUL unit before "c" in UTF-16 both end the text; what
  // follows is dropped.
  EXPECT_EQ(RowsOf(std::string("a\r\nb\0c\r\nd", 9)), (Rows{"a", "b"}));
  EXPECT_EQ(RowsOf(std::string("\xFF\xFE" "a\0\n\0b\0\0\0c\0", 12)), (Rows{"a", "b"}));
}

TEST_F(TextFileTest, ByteOrderMarksDecideTheEncoding) {
  // "é" and "€" in UTF-16 LE, UTF-16 BE and UTF-8 with their marks.
  EXPECT_EQ(RowsOf(std::string("\xFF\xFE\xE9\x00\r\x00\n\x00\xAC\x20", 10)), (Rows{"\xC3\xA9", "\xE2\x82\xAC"}));
  EXPECT_EQ(RowsOf(std::string("\xFE\xFF\x00\xE9\x00\n\x20\xAC", 8)), (Rows{"\xC3\xA9", "\xE2\x82\xAC"}));
  EXPECT_EQ(RowsOf("\xEF\xBB\xBF\xC3\xA9\r\n\xE2\x82\xAC"), (Rows{"\xC3\xA9", "\xE2\x82\xAC"}));
  // A surrogate pair, and an unpaired surrogate that becomes "?".
  EXPECT_EQ(RowsOf(std::string("\xFF\xFE\x3D\xD8\x00\xDE\x3D\xD8", 8)), (Rows{"\xF0\x9F\x98\x80?"}));
  // A file that holds only a mark has no rows.
  EXPECT_EQ(RowsOf("\xEF\xBB\xBF"), Rows{});
}

TEST_F(TextFileTest, UnmarkedTextIsTakenByteForByte) {
  // E9 and FF are not valid UTF-8 but pass through unchanged because there is no mark.
  EXPECT_EQ(RowsOf("caf\xE9\n\xFF"), (Rows{"caf\xE9", "\xFF"}));
}

TEST_F(TextFileTest, MarkedTextIsConvertedToTheProcessCodePage) {
  SetProcessCodePage("1252");
  // "é€" fits code page 1252; the Greek alpha does not and becomes "?".
  EXPECT_EQ(RowsOf("\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\xCE\xB1!"), (Rows{"\xE9\x80?!"}));
  // U+03B1 in UTF-16 LE has no place in 1252 and becomes "?"; the x after it survives.
  EXPECT_EQ(RowsOf(std::string("\xFF\xFE\xB1\x03x\x00", 6)), (Rows{"?x"}));
}

TEST_F(TextFileTest, WriterEndsEveryLineWithCrLf) {
  std::string name = FFolder / "out.txt";
  WriteTextFileLines(name, {"a", "", "b\tc"});
  EXPECT_EQ(ReadBytes(name), "a\r\n\r\nb\tc\r\n");
  // An empty list gives a file of no bytes.
  WriteTextFileLines(name, {});
  EXPECT_EQ(ReadBytes(name), "");
}

TEST_F(TextFileTest, WriteLinesKeepsRowsOfABufferWhetherAdjacentOrNot) {
  std::string source = "one\r\ntwo\r\nthree\nfour\rfive";
  std::vector<std::string_view> rows;
  SplitRows(source, rows);
  std::string big(200000, 'x');
  // A 200000-byte row from another buffer breaks the run and, being over 64 KiB, is written
  // directly; the source's LF and CR breaks still come out as CR LF.
  rows.insert(rows.begin() + 2, big);
  std::string name = FFolder / "out.txt";
  TTextFileWriter writer(name);
  writer.WriteLines(rows);
  writer.Close();
  EXPECT_TRUE(ReadBytes(name) == "one\r\ntwo\r\n" + big + "\r\nthree\r\nfour\r\nfive\r\n");
}

TEST_F(TextFileTest, CutLastLineBreakTakesBackOnlyTheFinalCrLf) {
  std::string name = FFolder / "out.txt";
  std::string big(100000, 'y');
  struct {
    std::vector<std::string> Lines;
    std::string Expected;
  } cases[] = {
      {{"a", "b"}, "a\r\nb"},
      {{""}, ""},
      {{}, ""},
      {{"a", big}, "a\r\n" + big},  // the long last line goes out directly, its CR LF stays buffered
  };
  for (const auto& c : cases) {
    TTextFileWriter writer(name);
    for (const std::string& line : c.Lines) writer.WriteLine(line);
    // The second call finds no break left and must change nothing.
    writer.CutLastLineBreak();
    writer.CutLastLineBreak();
    writer.Close();
    EXPECT_TRUE(ReadBytes(name) == c.Expected) << c.Lines.size();
  }
}

TEST_F(TextFileTest, MissingFilesAndFoldersRaiseInOutErrorsNamingThem) {
  std::string missing = FFolder / "missing.txt";
  try {
    ReadTextFileLines(missing);
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    // The message names the file in quotes and adds the system's error text.
    EXPECT_EQ(std::string(error.what()), "Cannot open the file \"" + missing + "\": No such file or directory");
  }
  // Opening a folder as a file raises EInOutError, and so does creating a file in a missing
  // folder.
  EXPECT_THROW(ReadTextFileLines(FFolder.Path()), EInOutError);
  EXPECT_THROW(WriteTextFileLines(FFolder / "no/such/folder.txt", {"a"}), EInOutError);
}

TEST(CodePageTest, NumbersNameWindowsCodePages) {
  EXPECT_EQ(CodePageIconvName("1252"), "CP1252");
  EXPECT_EQ(CodePageIconvName("65001"), "UTF-8");
  EXPECT_EQ(CodePageIconvName("ISO-8859-15"), "ISO-8859-15");
}

}  // namespace
}  // namespace scrivet
