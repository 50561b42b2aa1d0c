#include "scrivet/engine/token_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scrivet/engine/code_page.h"

namespace scrivet {
namespace {

using Tokens = std::vector<std::string>;

TEST(TokenListTest, SortedWithoutRegardToCaseFirstSpellingRemains) {
  SetProcessCodePage("UTF-8");
  TTokenList list;
  list.AddAll({"beta", "Alpha", "alpha", "", "beta", "Gamma", "ALPHA"});
  EXPECT_EQ(list.Items(), (Tokens{"", "Alpha", "beta", "Gamma"}));
  list.RemoveEmpty();
  EXPECT_EQ(list.Items(), (Tokens{"Alpha", "beta", "Gamma"}));
}

TEST(TokenListTest, LettersBeyondAsciiFoldAndSortAsLetters) {
  SetProcessCodePage("UTF-8");
  TTokenList list;
  // "Émile" and "émile" differ only in case; accented letters sort with their base letters.
  list.AddAll({"zebra", "\xC3\x89mile", "\xC3\xA9mile", "eagle", "   ", "Zoo"});
  EXPECT_EQ(list.Items(), (Tokens{"   ", "eagle", "\xC3\x89mile", "zebra", "Zoo"}));
}

TEST(TokenListTest, BytesOutsideTheCodePageKeepTokensApart) {
  // A Latin-1 token file read as UTF-8: "café" and "cafè" are not the same token, "CAFé" is "café"
  // in another letter case.
  SetProcessCodePage("UTF-8");
  TTokenList list;
  list.AddAll({"caf\xE9", "caf\xE8", "CAF\xE9", "cafe"});
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(0), "cafe");
  EXPECT_NE(std::find(list.Items().begin(), list.Items().end(), "caf\xE9"), list.Items().end());
  EXPECT_NE(std::find(list.Items().begin(), list.Items().end(), "caf\xE8"), list.Items().end());
}

TEST(TokenListTest, RetainKeepsFlaggedTokensInOrder) {
  TTokenList list;
  list.AddAll({"c", "a", "b"});
  list.Retain({true, false, true});
  EXPECT_EQ(list.Items(), (Tokens{"a", "c"}));
}

}  // namespace
}  // namespace scrivet
