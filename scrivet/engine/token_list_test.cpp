#include "scrivet/engine/token_list.h"

#include <gtest/gtest.h>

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

TEST(TokenListTest, RetainKeepsFlaggedTokensInOrder) {
  TTokenList list;
  list.AddAll({"c", "a", "b"});
  list.Retain({true, false, true});
  EXPECT_EQ(list.Items(), (Tokens{"a", "c"}));
}

}  // namespace
}  // namespace scrivet
