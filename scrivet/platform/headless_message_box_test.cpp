/*
 * Checks the printed form of headless message boxes and checks that the terminal progress
 * indicator stays silent on a stream that is not a terminal.
 */
#include "scrivet/platform/headless_message_box.h"

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

#include "scrivet/platform/terminal_progress_indicator.h"

namespace scrivet {
namespace {

TEST(HeadlessMessageBoxTest, BoxesPrintKindAndTextSeparatedByOneEmptyLine) {
  std::ostringstream out;
  THeadlessMessageBox box(out);
  box.Show(TMessageKind::Warning, "Parameter value \"b\" is wrong.\r\nA parameter switch is required.\r\nScript line with error is 3");
  box.Show(TMessageKind::Information, "Process finished.");
  // A listing box ends with a line break: it ends the last line and adds no second empty line.
  box.Show(TMessageKind::Information, "-f=a.txt\r\n-c=2\r\n");
  // Lone CR and lone LF each become one newline. Of the two CR LF at the end, the first ends the
  // line and the second leaves one empty line, which is why "\n\n" is expected.
  box.Show(TMessageKind::Error, "lone\rCR and lone\nLF\r\n\r\n");
  // Empty text still prints its kind and one line break.
  box.Show(TMessageKind::Information, "");
  EXPECT_EQ(out.str(),
            "[Warning] Parameter value \"b\" is wrong.\nA parameter switch is required.\nScript line with error is 3\n"
            "\n"
            "[Information] Process finished.\n"
            "\n"
            "[Information] -f=a.txt\n-c=2\n"
            "\n"
            "[Error] lone\nCR and lone\nLF\n\n"
            "\n"
            "[Information] \n");
  EXPECT_EQ(box.ShownCount(), 5);
}

// A tmpfile is not a terminal, so nothing may be written even though the position and maximum are
// kept.
TEST(TerminalProgressIndicatorTest, WritesNothingWhenTheStreamIsNoTerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // The inner scope destroys the indicator before ftell, so anything written at destruction
    // would also be seen.
    TTerminalProgressIndicator progress(file);
    progress.SetPosition(0);
    progress.SetMaximum(10);
    progress.SetPosition(5);
    EXPECT_EQ(progress.Position(), 5);
    EXPECT_EQ(progress.Maximum(), 10);
  }
  EXPECT_EQ(std::ftell(file), 0L);
  std::fclose(file);
}

}  // namespace
}  // namespace scrivet
