#include "scrivet/engine/line_breaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scrivet/engine/text_file.h"

namespace scrivet {
namespace {

// Text of CR, LF and letters cut into blocks anywhere, a CR LF pair too: the scanner finds the rows
// that SplitRows finds in the whole text, and writing them with CR LF gives the rows joined by CR LF.
TEST(LineBreaksTest, BlocksCutAnywhereGiveTheRowsOfTheWholeText) {
  std::mt19937 random(7);
  const std::string alphabet = "ab\r\n\n\r";
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const size_t length = random() % 120;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    std::vector<std::string_view> rows;
    SplitRows(text, rows);
    std::string expected;
    for (std::string_view row : rows) expected.append(row).append("\r\n");

    std::vector<std::string_view> blocks;
    for (size_t at = 0; at < text.size();) {
      size_t size = 1 + random() % 40;
      blocks.push_back(std::string_view(text).substr(at, size));
      at += size;
    }
    TLineBreakScanner counter;
    uint64_t breaks = 0;
    for (std::string_view block : blocks) breaks += counter.Count(block.substr(counter.StartBlock(block)));
    const bool partial = !text.empty() && text.back() != '\r' && text.back() != '\n';
    ASSERT_EQ(breaks + (partial ? 1 : 0), rows.size()) << testing::PrintToString(text);

    // Rows taken a few at a time, as pieces take them.
    TLineBreakScanner scanner;
    std::string written;
    uint64_t takenInAll = 0;
    for (std::string_view block : blocks) {
      size_t at = scanner.StartBlock(block);
      while (at < block.size()) {
        uint64_t taken = 0;
        size_t end = scanner.Advance(block, at, 1 + random() % 3, taken);
        std::string out(2 * (end - at), '\0');
        out.resize(static_cast<size_t>(AppendWithCrLf(block.substr(at, end - at), out.data()) - out.data()));
        written += out;
        takenInAll += taken;
        at = end;
      }
    }
    if (partial) written += "\r\n";
    ASSERT_EQ(takenInAll, breaks) << testing::PrintToString(text);
    ASSERT_EQ(written, expected) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace scrivet
