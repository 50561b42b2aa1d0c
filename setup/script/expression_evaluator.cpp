#include "setup/script/expression_evaluator.h"

#include <charconv>
#include <cstdint>

#include "setup/runtime/setup_error.h"

namespace setup {
namespace {

// Outcome of a term or an expression. `Empty` is a bracket pair with nothing inside: no value and
// no syntax error.
enum class TValue { False, True, Error, Empty };

bool IsSmallInteger(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

std::int32_t ToInt32(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (*first == '+') ++first;
  std::int32_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) throw ESetupError("'" + text + "' is not a valid integer value");
  return value;
}

// Consumes the text from the front, as the grammar reads it.
class TExpressionParser {
public:
  explicit TExpressionParser(std::string text) : FText(std::move(text)) {}

  bool AtEnd() const { return FPos >= FText.size(); }

  TValue Expression() {
    TValue value = Term();
    if (value == TValue::Error) return value;
    while (!AtEnd()) {
      SkipBlanks();
      if (AtEnd() || FText[FPos] == ')') break;
      std::string op = Word();
      TValue right = Term();
      if (right == TValue::Error || value == TValue::Empty || right == TValue::Empty) return TValue::Error;
      if (op == "and")
        value = (value == TValue::True && right == TValue::True) ? TValue::True : TValue::False;
      else if (op == "or")
        value = (value == TValue::True || right == TValue::True) ? TValue::True : TValue::False;
      else
        return TValue::Error;
    }
    return value;
  }

private:
  TValue Term() {
    SkipBlanks();
    if (AtEnd()) return TValue::Error;
    if (FText[FPos] == '(') {
      // Every bracket costs two frames of recursion; a text nested deeper than any expression an
      // author writes (a value full of brackets) is an error instead of a stack overflow.
      if (FDepth >= kMaxNesting) return TValue::Error;
      TNestingLevel level(FDepth);
      ++FPos;
      SkipBlanks();
      if (!AtEnd() && FText[FPos] == ')') {  // empty brackets
        ++FPos;
        return TValue::Empty;
      }
      TValue value = Expression();
      if (value == TValue::Error) return value;
      SkipBlanks();
      if (AtEnd() || FText[FPos] != ')') return TValue::Error;
      ++FPos;
      return value;
    }
    if (FText[FPos] == '"') return Comparison();
    return TValue::Error;
  }

  TValue Comparison() {
    SkipBlanks();
    if (AtEnd() || FText[FPos] != '"') return TValue::Error;
    std::string left = Operand();
    SkipBlanks();
    std::string op = Word();
    SkipBlanks();
    if (AtEnd() || FText[FPos] != '"') return TValue::Error;
    std::string right = Operand();
    SkipBlanks();

    int order;
    if (IsSmallInteger(left) && IsSmallInteger(right)) {
      std::int32_t a = ToInt32(left), b = ToInt32(right);
      order = a < b ? -1 : (a > b ? 1 : 0);
    } else {
      int c = left.compare(right);  // byte order, letter case significant
      order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    bool result;
    if (op == "=")
      result = order == 0;
    else if (op == "<>")
      result = order != 0;
    else if (op == "<=")
      result = order <= 0;
    else if (op == "<")
      result = order < 0;
    else if (op == ">=")
      result = order >= 0;
    else if (op == ">")
      result = order > 0;
    else
      return TValue::Error;
    return result ? TValue::True : TValue::False;
  }

  // A quoted operand starting at the opening quote. Without a closing quote the rest of the text is
  // the operand and nothing is consumed.
  std::string Operand() {
    std::string value;
    std::size_t p = FPos + 1;
    while (p < FText.size()) {
      if (FText[p] == '"') {
        if (p + 1 < FText.size() && FText[p + 1] == '"') {
          value += '"';
          p += 2;
          continue;
        }
        FPos = p + 1;
        return value;
      }
      value += FText[p++];
    }
    return value;
  }

  // The characters up to the next double quote or blank, consumed.
  std::string Word() {
    std::size_t start = FPos;
    while (!AtEnd() && FText[FPos] != '"' && FText[FPos] != ' ') ++FPos;
    return FText.substr(start, FPos - start);
  }

  void SkipBlanks() {
    while (!AtEnd() && FText[FPos] == ' ') ++FPos;
  }

  struct TNestingLevel {
    explicit TNestingLevel(int& depth) : FDepthRef(depth) { ++FDepthRef; }
    ~TNestingLevel() { --FDepthRef; }
    int& FDepthRef;
  };
  static constexpr int kMaxNesting = 1000;  // the outer brackets added around the text included

  std::string FText;
  std::size_t FPos = 0;
  int FDepth = 0;
};

TValue Evaluate(const std::string& text) {
  TExpressionParser parser("(" + text + ")");
  TValue value = parser.Expression();
  if (!parser.AtEnd()) return TValue::Error;
  return value;
}

}  // namespace

std::string EvaluateExpression(const std::string& text) {
  switch (Evaluate(text)) {
    case TValue::True:
      return "TRUE";
    case TValue::False:
      return "FALSE";
    default:
      return "ERROR";
  }
}

bool CheckExpressionSyntax(const std::string& text) {
  std::string checked = text;
  for (char& c : checked)
    if (c == '$') c = '"';
  try {
    return Evaluate(checked) != TValue::Error;
  } catch (const ESetupError&) {
    return true;  // well-formed; only the number is out of range
  }
}

}  // namespace setup
