/*
 * Tests TTokenMatcher against hand-written cases and against NaiveContains, which restates the
 * containment rule directly. Contained builds a matcher, scans the text once and returns the
 * flagged tokens in token-list order. The random test compares the matcher with the plain rule
 * under several full-row budgets and with the text fed in blocks.
 */
#include "scrivet/engine/token_matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace scrivet {
namespace {

using Tokens = std::vector<std::string>;

// The names of the tokens that `text` contains.
Tokens Contained(const Tokens& tokens, const std::string& text) {
  TTokenMatcher matcher(tokens);
  std::vector<bool> found;
  // Scan resizes `found` to the token count, so found[i] below is valid even when no token is
  // contained.
  size_t count = matcher.Scan(text, found);
  Tokens result;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (found[i]) result.push_back(tokens[i]);
  }
  // Scan returns every flag set, and `found` starts empty, so the count must equal the number of
  // contained tokens.
  EXPECT_EQ(count, result.size());
  return result;
}

// The rule written out plainly: line by line, TABs as four blanks, A-Z folded to a-z.
bool NaiveContains(const std::string& text, const std::string& token) {
  // The empty token and tokens holding TAB, CR or LF are never contained, as in the matcher.
  if (token.empty() || token.find_first_of("\t\r\n") != std::string::npos) return false;
  auto fold = [](std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
  };
  std::string folded;
  for (char c : text) {
    // TABs are widened before folding and splitting, so a token of blanks can match across a TAB's
    // width.
    if (c == '\t') {
      folded += "    ";
    } else {
      folded += c;
    }
  }
  folded = fold(folded);
  std::string wanted = fold(token);
  size_t start = 0;
  // The `<=` also checks the empty line after a trailing break; a CR LF pair gives an empty line
  // between them, which holds no non-empty token.
  while (start <= folded.size()) {
    size_t end = folded.find_first_of("\r\n", start);
    if (end == std::string::npos) end = folded.size();
    if (folded.substr(start, end - start).find(wanted) != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

TEST(TokenMatcherTest, LettersAToZMatchWithoutRegardToCaseOnly) {
  EXPECT_EQ(Contained({"ERROR", "Occurred", "missing"}, "an error occurred"), (Tokens{"ERROR", "Occurred"}));
  // "é" (C3 A9) and "É" (C3 89) are different characters to the search.
  EXPECT_EQ(Contained({"\xC3\xA9t\xC3\xA9", "CAF\xC3\x89"}, "\xC3\x89T\xC3\x89 caf\xC3\x89"), (Tokens{"CAF\xC3\x89"}));
}

TEST(TokenMatcherTest, TokensNeverSpanALineBreak) {
  EXPECT_EQ(Contained({"ab", "b\nc", "cd", "d e"}, "xab\r\ncd\re"), (Tokens{"ab", "cd"}));
}

TEST(TokenMatcherTest, TabsCountAsFourBlanks) {
  Tokens tokens = {"a    b", "a\tb", "    ", " b", "a  "};
  // The text reads as "a    b"; the token "a\tb" holds a TAB and is never found, although it
  // equals the text.
  EXPECT_EQ(Contained(tokens, "a\tb"), (Tokens{"a    b", "    ", " b", "a  "}));
  EXPECT_EQ(Contained({"    "}, "no tab here"), Tokens{});
}

TEST(TokenMatcherTest, OverlappingAndNestedTokensAreAllFound) {
  EXPECT_EQ(Contained({"he", "she", "his", "hers", "e", "xyz"}, "ushers"), (Tokens{"he", "she", "hers", "e"}));
  // In "aaaab", "aaab" starts at the second byte and "aab" and "ab" end with it; the empty token
  // is never found.
  EXPECT_EQ(Contained({"aaab", "aab", "ab", ""}, "aaaab"), (Tokens{"aaab", "aab", "ab"}));
}

TEST(TokenMatcherTest, FlagsAlreadySetStayAndCount) {
  TTokenMatcher matcher({"one", "two", "three"});
  std::vector<bool> found = {false, true, false};
  // Two: the preset flag for "two" counts, although "two" is not in the text.
  EXPECT_EQ(matcher.Scan("one only", found), 2u);
  EXPECT_EQ(found, (std::vector<bool>{true, true, false}));
}

TEST(TokenMatcherTest, AgreesWithThePlainRuleOnRandomText) {
  std::mt19937 random(42);
  const std::string alphabet = "abAB \t\r\n-";
  auto randomText = [&](size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    Tokens tokens;
    for (int i = 0; i < 12; ++i) tokens.push_back(randomText(1 + random() % 5));
    std::string text = randomText(random() % 400);
    // With full rows for every state, for the root only, and for a few states; the text whole and
    // in blocks cut anywhere (between a CR and its LF too).
    for (size_t dense : {TTokenMatcher::kDefaultDenseEntries, size_t{1}, size_t{40}}) {
      TTokenMatcher matcher(tokens, dense);
      std::vector<bool> found;
      TTokenMatcher::TState state = matcher.Start();
      // One block size is drawn per budget; substr clips the last block at the end of the text.
      for (size_t at = 0, step = 1 + random() % 60; at < text.size(); at += step) {
        matcher.Scan(std::string_view(text).substr(at, step), found, state);
      }
      // An empty text makes no Scan call, so `found` may still be empty here.
      found.resize(tokens.size());
      for (size_t i = 0; i < tokens.size(); ++i) {
        ASSERT_EQ(found[i], NaiveContains(text, tokens[i]))
            << "token " << testing::PrintToString(tokens[i]) << " text " << testing::PrintToString(text)
            << " full rows " << dense << " of " << matcher.StateCount();
      }
    }
  }
}

TEST(TokenMatcherTest, ManyTokensOverALongText) {
  Tokens tokens;
  // The closing ";" keeps "id7;" from matching inside "ID70;"; line i holds "ID" i ";", which
  // folds to token i/7 whenever i is a multiple of 7.
  for (int i = 0; i < 5000; ++i) tokens.push_back("id" + std::to_string(i * 7) + ";");
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " user ID" + std::to_string(i) + ";\n";
  for (size_t dense : {TTokenMatcher::kDefaultDenseEntries, size_t{1000}}) {
    TTokenMatcher matcher(tokens, dense);
    std::vector<bool> found;
    matcher.Scan(text, found);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(found[static_cast<size_t>(i)], i * 7 < 20000) << i;
  }
}

}  // namespace
}  // namespace scrivet
