/*
 * Tests the option-line tokenizer through the shared OptionLine variable. Each test assigns a
 * line, then reads it back in one of three ways: by count and index, as the one-pass list, or
 * token by token from a position. The table test fixes the quoting rule and the position test
 * fixes what OptionLineNextToken returns. The last two fix out-of-range indexes and the
 * case-sensitive switch set.
 */
#include "scrivet/engine/option_line_parse.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace scrivet {
namespace {

using Tokens = std::vector<std::string>;

// Every parameter of `line` by OptionLineParamStr, for 1 to OptionLineParamCount; the one-pass
// OptionLineParams must give the same list.
Tokens Parameters(const std::string& line) {
  // OptionLine is global state, so each call replaces whatever the previous case left there.
  OptionLine = line;
  Tokens tokens;
  const int count = OptionLineParamCount();
  for (int i = 1; i <= count; ++i) tokens.push_back(OptionLineParamStr(i));
  EXPECT_EQ(OptionLineParams(), tokens);
  return tokens;
}

TEST(OptionLineParseTest, TokenRule) {
  struct TCase {
    std::string Line;
    Tokens Expected;
  };
  // The first word of each line ("K" here) is the command and is never a parameter. A token made
  // only of paired quotes is dropped, and an unclosed quote runs to the end of the line. A
  // backslash stays as text, control characters separate tokens, and an embedded NUL ends the
  // line.
  const TCase cases[] = {
      {"K -f \"C:\\My Data\\big.txt\"", {"-f", "C:\\My Data\\big.txt"}},
      {"K -f\"a b.txt\"", {"-fa b.txt"}},
      {"K x\"\"y", {"xy"}},
      {"K -c \"\"", {"-c"}},
      {"K -f \"\" -c 2", {"-f", "-c", "2"}},
      {"K -f \"\"\"\" -c 2", {"-f", "-c", "2"}},
      {"K -f \"never closed -c 2", {"-f", "never closed -c 2"}},
      {"K a\"b c\"d e", {"ab cd", "e"}},
      {"K \\\"x\\\"", {"\\x\\"}},
      {"K\t-f\ta.txt\r\n", {"-f", "a.txt"}},
      {"K \x01-f\x1f" "a", {"-f", "a"}},
      {"K", {}},
      {"", {}},
      {"   K    -c    4   ", {"-c", "4"}},
      {"\"\" K -c", {"-c"}},
      {"K -f caf\xc3\xa9.txt", {"-f", "caf\xc3\xa9.txt"}},
      {std::string("K -f a\0b -c 2", 13), {"-f", "a"}},
      // A lone quotation mark at the end gives an empty token, which ends the list.
      {"K -f \" ", {"-f", " "}},
      {"K -f \"", {"-f"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Line));
    EXPECT_EQ(Parameters(c.Line), c.Expected);
  }
}

TEST(OptionLineParseTest, NextTokenReturnsPositionAfterTheToken) {
  OptionLine = "AB  \"c d\"e  ";
  std::string token;
  // From 0 the token "AB" ends at index 2: the returned position is right after the token, and the
  // spaces after it are not yet skipped.
  int p = OptionLineNextToken(0, token);
  EXPECT_EQ(token, "AB");
  EXPECT_EQ(p, 2);
  // Skips the two spaces, joins the quoted "c d" with the e that follows it, and stops at index
  // 10, the space after e.
  p = OptionLineNextToken(p, token);
  EXPECT_EQ(token, "c de");
  EXPECT_EQ(p, 10);
  // Only spaces remain, so the token is empty and the position is the line length, 12.
  p = OptionLineNextToken(p, token);
  EXPECT_EQ(token, "");
  EXPECT_EQ(p, 12);
}

TEST(OptionLineParseTest, ParamStrOutOfRangeIsEmpty) {
  OptionLine = "FILEROWDIVIDE -f a.txt";
  // The count is 2 because the command word FILEROWDIVIDE is not counted; indexes are 1-based.
  EXPECT_EQ(OptionLineParamCount(), 2);
  EXPECT_EQ(OptionLineParamStr(0), "");
  EXPECT_EQ(OptionLineParamStr(-1), "");
  EXPECT_EQ(OptionLineParamStr(1), "-f");
  EXPECT_EQ(OptionLineParamStr(2), "a.txt");
  EXPECT_EQ(OptionLineParamStr(3), "");
  EXPECT_EQ(OptionLineParamStr(100), "");
}

TEST(OptionLineParseTest, SwitchSetIsCaseSensitive) {
  // -T is a switch while -F, -C and the other upper-case forms are not.
  for (const char* yes : {"-c", "-f", "-i", "-o", "-e", "-t", "-s", "-T"}) EXPECT_TRUE(IsParameterSwitch(yes)) << yes;
  for (const char* no : {"-F", "-C", "-I", "-O", "-E", "-S", "-x", "-", "c", "--", "-ff", "", "/f"})
    EXPECT_FALSE(IsParameterSwitch(no)) << no;
}

}  // namespace
}  // namespace scrivet
