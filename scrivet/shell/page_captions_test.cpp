#include "scrivet/shell/page_captions.h"

#include <gtest/gtest.h>

namespace scrivet {
namespace {

TEST(UntitledPageCaption, NumbersAfterTheLastMismatchingPosition) {
  struct TCase {
    std::vector<std::string> Captions;  // the new page, still provisional, included
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {{"New Page"}, "ScrivetScript1"},
      {{"ScrivetScript1", "ScrivetScript2", "New Page"}, "ScrivetScript3"},
      // A single page holding a file, then the new page at position 2.
      {{"big.qvs", "New Page"}, "ScrivetScript2"},
      // After closing ScrivetScript1 of two pages: two tabs end up with the same caption.
      {{"ScrivetScript2", "New Page"}, "ScrivetScript2"},
      {{"ScrivetScript1", "a.qvs", "ScrivetScript3", "New Page"}, "ScrivetScript4"},
      // The caption compares exactly: letter case and separators count.
      {{"scrivetscript1", "ScrivetScript 2", "New Page"}, "ScrivetScript3"},
      // Every position matches (only possible without a provisional caption): N stays 1.
      {{"ScrivetScript1", "ScrivetScript2"}, "ScrivetScript1"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(UntitledPageCaption(c.Captions), c.Expected) << ::testing::PrintToString(c.Captions);
  }
}

TEST(FileNamePart, DropsTheFolder) {
  EXPECT_EQ(FileNamePart("/home/ann/scripts/split.qvs"), "split.qvs");
  EXPECT_EQ(FileNamePart("split.qvs"), "split.qvs");
  EXPECT_EQ(FileNamePart("/tmp/"), "");
}

}  // namespace
}  // namespace scrivet
