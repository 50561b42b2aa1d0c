#include "setup/script/expression_evaluator.h"

#include <gtest/gtest.h>

#include "setup/runtime/setup_error.h"

namespace setup {
namespace {

TEST(ExpressionEvaluatorTest, AnswerTable) {
  const std::pair<const char*, const char*> rows[] = {
      {R"("1" = "1" and "a" < "b")", "TRUE"},
      {R"("10" > "9")", "TRUE"},    // numbers
      {R"("10" > "9x")", "FALSE"},  // texts
      {R"("a" = "a" or "a" = "b" and "a" = "b")", "FALSE"},  // left to right
      {R"("a" AND "b")", "ERROR"},
      {R"("a" == "b")", "ERROR"},
      {R"(("x" = "x"))", "TRUE"},
      {R"(("x" = "x")", "ERROR"},
      {R"("-5" < "+3")", "TRUE"},
      {R"("say ""hi""" = "say ""hi""")", "TRUE"},
      // Each operator, numbers and texts.
      {R"("2" = "02")", "TRUE"},
      {R"("2" <> "3")", "TRUE"},
      {R"("3" <= "3")", "TRUE"},
      {R"("4" <= "3")", "FALSE"},
      {R"("3" >= "4")", "FALSE"},
      {R"("b" >= "a")", "TRUE"},
      {R"("ab" < "abc")", "TRUE"},  // a prefix sorts first
      {R"("B" < "a")", "TRUE"},     // letter case significant, byte order
      {R"("a" = "A")", "FALSE"},
      {R"("" = "")", "TRUE"},
      {R"("+" = "+")", "TRUE"},     // a sign alone is no number
      {R"("-0" = "+0")", "TRUE"},
      {R"("1.5" < "10")", "TRUE"},  // texts, byte by byte: "." sorts before "0"
      // Blanks and brackets.
      {R"(   "a"="a"   )", "TRUE"},
      {R"("a"="b" or ("c"="c" and "d"="d"))", "TRUE"},
      {R"(("a"="b" or "c"="c") and "d"="e")", "FALSE"},
      {R"(((("a"="a"))))", "TRUE"},
      {R"("a"="a") or ("b"="c")", "TRUE"},  // balanced only with the added outer brackets
      // Errors.
      {R"("a"="a" and)", "ERROR"},
      {R"("a"="a" xor "b"="b")", "ERROR"},
      {R"("a"="a" AND "b"="b")", "ERROR"},
      {R"("a"="a" "b"="b")", "ERROR"},
      {R"(a = "a")", "ERROR"},
      {R"("a" = b)", "ERROR"},
      {R"("a" = "b)", "ERROR"},
      {R"("a" "b")", "ERROR"},
      {R"("a"="a"))", "ERROR"},
      {R"("a"="a" and ())", "ERROR"},
      {"\"a\"\t=\t\"a\"", "ERROR"},  // only the space is a blank
      // Empty brackets and an empty text reach no value.
      {"", "ERROR"},
      {"()", "ERROR"},
      {" ( ( ) ) ", "ERROR"},
  };
  for (const auto& [text, answer] : rows) EXPECT_EQ(EvaluateExpression(text), answer) << text;
}

TEST(ExpressionEvaluatorTest, DeepNestingIsAnErrorNotACrash) {
  auto nested = [](int depth) {
    return std::string(depth, '(') + R"("a" = "a")" + std::string(depth, ')');
  };
  EXPECT_EQ(EvaluateExpression(nested(500)), "TRUE");
  EXPECT_EQ(EvaluateExpression(nested(1000000)), "ERROR");
  EXPECT_FALSE(CheckExpressionSyntax(nested(1000000)));
}

TEST(ExpressionEvaluatorTest, NumbersBeyond32BitsRaiseARuntimeError) {
  EXPECT_EQ(EvaluateExpression(R"("2147483647" > "-2147483648")"), "TRUE");
  try {
    EvaluateExpression(R"("2147483648" > "1")");
    FAIL() << "no error";
  } catch (const ESetupError& error) {
    EXPECT_STREQ(error.what(), "'2147483648' is not a valid integer value");
  }
  // A number compared with a text is a text comparison: no error.
  EXPECT_EQ(EvaluateExpression(R"("99999999999" > "x")"), "FALSE");
}

TEST(ExpressionEvaluatorTest, SyntaxCheck) {
  const std::pair<const char*, bool> rows[] = {
      {"$A$ = $B$", true},
      {"$A$ = $B$ and ($C$ <> \"x\")", true},
      {"($A$ = $B$", false},
      {"$A$ == $B$", false},
      {"$A$ = $B$ AND $C$ = $D$", false},
      {"\"99999999999\" = \"1\"", true},  // only the value is out of range
      {"()", true},                     // empty brackets pass
      {"", true},
      {"A = B", false},
  };
  for (const auto& [text, ok] : rows) EXPECT_EQ(CheckExpressionSyntax(text), ok) << text;
}

}  // namespace
}  // namespace setup
