// The expression evaluator of "Evaluate Expression" on any text: one of its three answers or the
// run-time error for a number beyond 32 bits, and the syntax check agrees with the evaluation of
// the same text with its "$" turned into double quotes.

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "setup/runtime/setup_error.h"
#include "setup/script/expression_evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string answer;
  try {
    answer = setup::EvaluateExpression(text);
  } catch (const setup::ESetupError&) {
    return 0;
  }
  fuzz::Check(answer == "TRUE" || answer == "FALSE" || answer == "ERROR", "an answer that is none of the three");
  std::string quoted = text;
  std::replace(quoted.begin(), quoted.end(), '$', '"');
  const bool syntaxOk = setup::CheckExpressionSyntax(text);
  try {
    if (setup::EvaluateExpression(quoted) != "ERROR") fuzz::Check(syntaxOk, "the syntax check refuses a text that evaluates");
  } catch (const setup::ESetupError&) {
  }
  return 0;
}
