/*
 * Checks SplitTextLines against a table of cases, where each of CR LF, LF and CR ends a line and a
 * final break adds no empty line.
 */
#include "setup/platform/text_lines.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

// A LF followed by a CR counts as two breaks, so an empty line lies between.
TEST(TextLinesTest, EveryLineBreakEndsALineAndAFinalOneAddsNoEmptyLine) {
  const struct {
    const char* Text;
    std::vector<std::string> Lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
      {"one\r\n", {"one"}},
      {"one\n\n", {"one", ""}},
      {"\r\r\n", {"", ""}},
      {"one\n\rtwo", {"one", "", "two"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.Text), c.Lines) << c.Text;
}

}  // namespace
}  // namespace setup
