/*
 * Checks the string helpers on fixed inputs: repeated replacement, derived file names over several
 * path and case forms, integer parsing with its accepted prefixes and rejected forms, and
 * trimming.
 */
#include "scrivet/engine/string_util.h"

#include <gtest/gtest.h>

namespace scrivet {
namespace {

TEST(StringUtilTest, ReplaceAllSearchesAgainFromTheStart) {
  EXPECT_EQ(ReplaceAll("A.EXE.EXE", ".EXE", ".ini"), "A.ini.ini");
  // Replacing "aa" by "a" until none is left collapses the whole run.
  EXPECT_EQ(ReplaceAll("aaaa-aa", "aa", "a"), "a-a");
  EXPECT_EQ(ReplaceAll("abc", "x", "y"), "abc");
  EXPECT_EQ(ReplaceAll("abc", "", "y"), "abc");
}

TEST(StringUtilTest, DerivedFileNames) {
  for (const char* program : {"/opt/x/scrivet.exe", "Scrivet.EXE", "SCRIVET.exe"}) {
    EXPECT_EQ(DerivedFileName(program, ".ini"), "SCRIVET.ini") << program;
    EXPECT_EQ(DerivedFileName(program, ".chm"), "SCRIVET.chm") << program;
  }
  // Both ".EXE" occurrences are replaced, not only the one at the end.
  EXPECT_EQ(DerivedFileName("/usr/bin/a.exe.exe", ".ini"), "A.ini.ini");
  EXPECT_EQ(DerivedFileName("/usr/bin/scrivet", ".ini"), "SCRIVET.ini");
}

TEST(StringUtilTest, TryStrToIntTakesDecimalAndHexadecimal) {
  struct {
    const char* Text;
    bool Ok;
    int Value;
  } cases[] = {
      {"3", true, 3},       {"  +12", true, 12},   {"-7", true, -7},      {"$1F", true, 31},
      {"0x10", true, 16},   {"X10", true, 16},     {"-$10", true, -16},   {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},      {"2147483648", false, 0}, {"", false, 0},
      {"two", false, 0},    {"3 ", false, 0},      {"3x", false, 0},      {"$", false, 0},
      {" ", false, 0},      {"1.5", false, 0},
  };
  // The minimum is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
  // Trailing blanks, a bare prefix and a decimal point must all fail.
  for (const auto& c : cases) {
    int value = 0;
    // The value is compared only on success, since a failing call gives no result to check.
    EXPECT_EQ(TryStrToInt(c.Text, value), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
}

TEST(StringUtilTest, TrimControlRemovesCodesUpToBlank) {
  EXPECT_EQ(TrimControl(" \t a b\r\n"), "a b");
  EXPECT_EQ(TrimControl("   "), "");
}

}  // namespace
}  // namespace scrivet
