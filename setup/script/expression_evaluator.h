// The expression evaluator of Evaluate Expression: comparisons of quoted operands combined with
// "and" and "or" and brackets, evaluated left to right without precedence.
#pragma once

#include <string>

namespace setup {

// "TRUE", "FALSE" or "ERROR". A malformed text gives "ERROR"; so does a text that is nothing but
// empty brackets (or empty), which nevertheless passes CheckExpressionSyntax.
// Throws ESetupError when a numeric comparison meets a number beyond 32 bits.
std::string EvaluateExpression(const std::string& text);

// Replaces every "$" by a double quote and tells whether the evaluation does not give a syntax
// error. Empty brackets pass. Never throws.
bool CheckExpressionSyntax(const std::string& text);

}  // namespace setup
