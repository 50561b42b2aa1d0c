#pragma once

// The conditions of If and Else If and the version comparison they use.

#include <string>

namespace setup {

struct TInterpreterContext;

// True when `left` is a higher version than `right`. Each text is split at "." into up to four
// integers, major first; a missing part is 0 and a last part that is not a number counts as 0.
// Raises ESetupError when a part before a "." is not a number.
bool CompareVersion(const std::string& left, const std::string& right);

// The outcome of operator `code` ("0" .. "4", "6") on prepared operands, before negation. Both
// operands count as integers when both convert to 32-bit integers. Any other code is false.
bool CompareOperands(const std::string& code, const std::string& left, const std::string& right);

// Evaluates the condition of the If or Else If at `index`: parameters left operand, operator
// code, right operand, negation flag.
bool EvaluateCondition(TInterpreterContext& context, int index);

}  // namespace setup
