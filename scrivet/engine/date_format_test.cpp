/*
 * Checks four things: date orders and short date patterns derived from strftime formats, the
 * start-up rule, DateTimeToStr's midnight rule, and FormatDate's pattern letters. Tests that
 * overwrite the process-wide FormatSettings save it first and restore it at the end, because later
 * tests read it.
 */
#include "scrivet/engine/date_format.h"

#include <gtest/gtest.h>

namespace scrivet {
namespace {

TEST(DateFormatTest, DateOrderOfLocaleFormats) {
  // "%Y年%m月%d日" is year-month-day because the CJK characters are only literal text; "%x" gives ""
  // because it is not expanded.
  struct {
    const char* Format;
    const char* Order;
  } cases[] = {
      {"%m/%d/%Y", "0"}, {"%m/%d/%y", "0"}, {"%D", "0"},     {"%d.%m.%Y", "1"}, {"%d/%m/%y", "1"},
      {"%e-%b-%Y", "1"}, {"%Y-%m-%d", "2"}, {"%F", "2"},     {"%Y年%m月%d日", "2"}, {"%y/%d/%m", ""},
      {"%x", ""},        {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DateOrderOfFormat(c.Format), c.Order) << c.Format;
}

TEST(DateFormatTest, ShortDatePatternOfLocaleFormats) {
  std::string pattern;
  char separator = 0;
  ShortDatePatternOf("%d.%m.%Y", pattern, separator);
  EXPECT_EQ(pattern, "dd/mm/yyyy");
  EXPECT_EQ(separator, '.');
  ShortDatePatternOf("%D", pattern, separator);
  EXPECT_EQ(pattern, "mm/dd/yy");
  EXPECT_EQ(separator, '/');
}

TEST(DateFormatTest, StartUpImposesThePatternAndTheSlash) {
  TFormatSettings saved = FormatSettings();
  TFormatSettings settings{"dd.mm.yyyy", '.', "%H:%M:%S"};
  // "7" is no known order, so the pattern stays and only the separator becomes '/'.
  ApplyDateOrder(settings, "7");
  EXPECT_EQ(settings.ShortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(settings.DateSeparator, '/');
  struct {
    const char* Order;
    const char* Date;
  } cases[] = {{"0", "12/25/2012"}, {"1", "25/12/2012"}, {"2", "2012/12/25"}};
  for (const auto& c : cases) {
    // Reset before each case, so the date depends only on the imposed order; the '-' separator is
    // replaced by '/'.
    FormatSettings() = TFormatSettings{"d-m-yy", '-', "%H:%M:%S"};
    ImposeShortDatePattern(c.Order);
    EXPECT_EQ(DateTimeToStr({2012, 12, 25, 0, 0, 0}), c.Date) << c.Order;
  }
  FormatSettings() = saved;
}

TEST(DateFormatTest, TimeIsLeftOutAtMidnight) {
  TFormatSettings saved = FormatSettings();
  FormatSettings() = TFormatSettings{"dd/mm/yyyy", '/', "%H:%M:%S"};
  EXPECT_EQ(DateTimeToStr({2026, 3, 4, 0, 0, 0}), "04/03/2026");
  EXPECT_EQ(DateTimeToStr({2026, 3, 4, 0, 0, 1}), "04/03/2026 00:00:01");
  EXPECT_EQ(DateTimeToStr({2026, 3, 4, 17, 5, 9}), "04/03/2026 17:05:09");
  FormatSettings() = saved;
}

TEST(DateFormatTest, PatternLetters) {
  TLocalDateTime moment{2009, 7, 5, 0, 0, 0};
  // Single letters give the day and month unpadded, "yy" gives "09", and '.' replaces each "/".
  EXPECT_EQ(FormatDate("d/m/yy", '.', moment), "5.7.09");
  // Quoted text is copied without its quotation marks.
  EXPECT_EQ(FormatDate("yyyy\"年\"mm\"月\"", '/', moment), "2009年07月");
}

}  // namespace
}  // namespace scrivet
