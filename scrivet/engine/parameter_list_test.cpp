/*
 * Builds one list with five kinds of entry: an ordinary one, an empty value, a doubled "=", an
 * upper-case switch and one without "=". It then checks each accessor, the case-insensitive
 * lookup, Put and Clear.
 */
#include "scrivet/engine/parameter_list.h"

#include <gtest/gtest.h>

namespace scrivet {
namespace {

TEST(ParameterListTest, NamesValuesAndCaseInsensitiveLookup) {
  TParametersList list;
  list.Add("-f=C:/My Data/big.txt");
  list.Add("-c=");
  list.Add("-f==a.txt");
  list.Add("-T=upper");
  list.Add("noequals");
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Strings(0), "-f=C:/My Data/big.txt");
  EXPECT_EQ(list.Names(0), "-f");
  EXPECT_EQ(list.ValueFromIndex(0), "C:/My Data/big.txt");
  EXPECT_EQ(list.Names(1), "-c");
  EXPECT_EQ(list.ValueFromIndex(1), "");
  // Only the first "=" separates name from value; the second one stays in the value.
  EXPECT_EQ(list.ValueFromIndex(2), "=a.txt");
  EXPECT_EQ(list.Names(4), "noequals");
  EXPECT_EQ(list.ValueFromIndex(4), "");

  EXPECT_EQ(list.Values("-f"), "C:/My Data/big.txt") << "the first entry of that name wins";
  EXPECT_EQ(list.Values("-F"), "C:/My Data/big.txt");
  EXPECT_EQ(list.Values("-t"), "upper");
  EXPECT_EQ(list.Values("-c"), "");
  EXPECT_EQ(list.Values("-x"), "");
  EXPECT_EQ(list.Values("noequals"), "") << "an entry without = has no name";
  EXPECT_EQ(list.IndexOfName("-t"), 3);
  EXPECT_EQ(list.IndexOfName("-x"), -1);

  // Put replaces in place, so the lookup that gave "" now finds "4".
  list.Put(1, "-c=4");
  EXPECT_EQ(list.Values("-c"), "4");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.Entries().empty());
}

}  // namespace
}  // namespace scrivet
