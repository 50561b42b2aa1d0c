/*
 * Table-driven checks of the condition operators and of version ordering, including the message
 * raised for a part that is not a number.
 */
#include "setup/interpreter/conditions.h"

#include <gtest/gtest.h>

#include "setup/runtime/setup_error.h"

namespace setup {
namespace {

TEST(Conditions, OperatorCodes) {
  // "007" equals "7", and "7" equals " 7", because both convert to integers. "9x" does not
  // convert, so the text "10" sorts below it. Codes 7 and "" fall through to false.
  const struct {
    const char* Code;
    const char* Left;
    const char* Right;
    bool Holds;
  } cases[] = {
      {"4", "abc", "ABC", true},   {"0", "abc", "ABC", false},  {"0", "abc", "abc", true},
      {"0", "007", "7", true},     {"0", "7", " 7", true},      {"2", "10", "9", true},
      {"2", "b", "a", true},       {"2", "10", "9x", false},    {"2", "a", "a", false},
      {"1", "Program Files", "Files", true}, {"1", "Program Files", "files", false},
      {"3", "Program Files", "FILES", true}, {"1", "12", "2", false},
      {"4", "12", "12", true},     {"6", "1.10", "1.9", true},  {"6", "2.0", "2.0.0.0", false},
      {"6", "2.0.0.1", "2", true}, {"6", "1.2.3.x", "1.2.3.0", false},
      {"7", "a", "a", false},      {"", "a", "a", false},
      {"2", "\xC3\xA9", "z", true},  // byte order: a byte above 127 sorts last
  };
  for (const auto& test : cases) {
    EXPECT_EQ(CompareOperands(test.Code, test.Left, test.Right), test.Holds)
        << test.Code << " '" << test.Left << "' '" << test.Right << "'";
  }
}

TEST(Conditions, CompareVersion) {
  EXPECT_TRUE(CompareVersion("1.10", "1.9"));
  EXPECT_FALSE(CompareVersion("1.9", "1.10"));
  EXPECT_FALSE(CompareVersion("2.0", "2.0.0.0"));
  EXPECT_TRUE(CompareVersion("3", "2.99.99.99"));
  EXPECT_TRUE(CompareVersion("1.0.0.2", "1.0.0.1"));
  // "beta" is the last part, so it counts as 0 and the versions tie, which is not higher.
  EXPECT_FALSE(CompareVersion("1.0.0.beta", "1.0.0.0"));
  // Empty text is all zero parts, equal to 0.0.0.0.
  EXPECT_FALSE(CompareVersion("", "0.0.0.0"));
  // "x" stands before a ".", so this part must be a number and the comparison raises.
  EXPECT_THROW(CompareVersion("1.x.2", "1.0"), ESetupError);
  try {
    CompareVersion("1.x.2", "1.0");
  } catch (const ESetupError& error) {
    EXPECT_STREQ(error.what(), "'x' is not a valid integer value");
  }
}

}  // namespace
}  // namespace setup
