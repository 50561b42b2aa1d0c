#include "setup/runtime/comma_text.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

using TList = std::vector<std::string>;

TEST(CommaTextTest, WritesItemsQuotingOnlyWhereNeeded) {
  struct TCase {
    TList Items;
    std::string Text;
  } cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a"}, "a"},
      {{"a", "b", "c"}, "a,b,c"},
      {{"a b"}, "\"a b\""},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\there"}, "\"tab\there\""},
      {{"line\r\nbreak"}, "\"line\r\nbreak\""},
      {{"", ""}, ","},
      {{"a", "", "b"}, "a,,b"},
      {{"a", ""}, "a,"},
      {{"C:\\Program Files\\X", "1"}, "\"C:\\Program Files\\X\",1"},
      {{"$NEWLINE$", "\xC3\xA4"}, "$NEWLINE$,\xC3\xA4"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CommaTextOf(c.Items), c.Text) << "text " << c.Text;
    EXPECT_EQ(ParseCommaText(c.Text), c.Items) << "text " << c.Text;
  }
}

TEST(CommaTextTest, ReadingRules) {
  struct TCase {
    std::string Text;
    TList Items;
  } cases[] = {
      {"  a,b", {"a", "b"}},               // blanks before an item are skipped
      {"\t\r\na", {"a"}},                  // and control characters
      {"a b", {"a", "b"}},                 // a blank ends an unquoted item
      {"a , b", {"a", "b"}},               // blanks around the comma
      {"a\tb", {"a", "b"}},                // a control character ends it too
      {"a,", {"a", ""}},                   // a comma at the very end adds an empty item
      {"a, ", {"a"}},                      // but not when blanks follow it
      {",", {"", ""}},
      {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}},
      {"\"x\"\"y\"", {"x\"y"}},            // a doubled quote reads as one
      {"\"open", {"open"}},                // a missing closing quote takes the rest
      {"\"ab\"cd", {"ab", "cd"}},          // text after a closing quote starts a new item
      {"\"\",\"\"", {"", ""}},
      {"a\0b", {"a"}},                     // NUL ends the text (std::string literal stops there)
      {std::string("a,b\0,c", 6), {"a", "b"}},
      {"", {}},
      {"   ", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseCommaText(c.Text), c.Items) << "text [" << c.Text << "]";
}

TEST(CommaTextTest, AwkwardItemsRoundTrip) {
  const TList lists[] = {
      {"", "", ""},
      {" lead", "trail ", "\"", "\"\"", ","},
      {"NAME", "", "OTHER", "value with $NEWLINE$ token"},
      {"\x7f", "\x01"},
  };
  for (const TList& list : lists) EXPECT_EQ(ParseCommaText(CommaTextOf(list)), list) << CommaTextOf(list);
}

}  // namespace
}  // namespace setup
