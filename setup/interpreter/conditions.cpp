/*
 * Evaluates the condition of an If or Else If. It reads the left operand, the operator code, the
 * right operand and the negation flag from the script, and it localizes both operands first while
 * a language is active. The left operand names a variable whose expanded value is compared with
 * the expanded right operand, through CompareOperands or, for code 5, an existence check.
 * CompareVersion splits both texts into four integers and compares them part by part.
 */
#include "setup/interpreter/conditions.h"

#include <algorithm>
#include <array>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/number_text.h"
#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

// Every part before a "." must be an integer, and TextToInt32 raises otherwise; the last part
// falls back to 0. "1.2.3.x" gives {1,2,3,0}, "2" gives {2,0,0,0}, and "1.2.3.4.5" tries "4.5" as
// the fourth part and so gets 0.
std::array<std::int32_t, 4> VersionParts(const std::string& version) {
  std::array<std::int32_t, 4> parts{0, 0, 0, 0};
  std::string rest = version;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t dot = rest.find('.');
    if (i + 1 < parts.size() && dot != std::string::npos) {
      parts[i] = TextToInt32(rest.substr(0, dot));
      rest.erase(0, dot + 1);
    } else {
      parts[i] = TryTextToInt32(rest).value_or(0);
      break;
    }
  }
  return parts;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// The first differing part decides, major first, so 1.10 beats 1.9 because 10 > 9. Equal versions
// are not higher and give false.
bool CompareVersion(const std::string& left, const std::string& right) {
  const auto a = VersionParts(left);
  const auto b = VersionParts(right);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return false;
}

bool CompareOperands(const std::string& code, const std::string& left, const std::string& right) {
  // Versions are tested before the integer conversion, since "1.10" is not an integer.
  if (code == "6") return CompareVersion(left, right);
  const auto leftNumber = TryTextToInt32(left);
  const auto rightNumber = TryTextToInt32(right);
  const bool numbers = leftNumber && rightNumber;
  if (code == "0") return numbers ? *leftNumber == *rightNumber : left == right;
  // Containment is case-sensitive, but two numbers are only tested for equality, so "12" does not
  // contain "2" here.
  if (code == "1") return numbers ? *leftNumber == *rightNumber : Contains(left, right);
  if (code == "2") return numbers ? *leftNumber > *rightNumber : left.compare(right) > 0;
  if (code == "3") {
    return numbers ? *leftNumber == *rightNumber : Contains(UpperText(left), UpperText(right));
  }
  if (code == "4") return numbers ? *leftNumber == *rightNumber : UpperText(left) == UpperText(right);
  return false;
}

bool EvaluateCondition(TInterpreterContext& context, int index) {
  const TSetupScript& script = context.Script;
  TVariableManager& variables = context.Run.Variables;
  const TScriptCommand& command = script.Command(index);
  std::string left = script.GetParameter(index, 1);
  const std::string code = script.GetParameter(index, 2);
  std::string right = script.GetParameter(index, 3);
  const bool negate = TextToBool(script.GetParameter(index, 4));
  // Operands are localized only while LANGUAGE is set. The right operand is parameter 3 but is
  // localized at position 2.
  if (!variables.GetValue("LANGUAGE").empty()) {
    left = script.LocalizeParameter(left, command.FIdentity, 1);
    right = script.LocalizeParameter(right, command.FIdentity, 2);
  }
  const std::string referenced = VariableNameOf(left);
  // A reference such as "$NAME$" and a bare name both select the variable NAME.
  const std::string name = referenced.empty() ? left : referenced;
  bool outcome;
  if (code == "5") {
    outcome = variables.Exists(name);
  } else {
    // An undefined variable compares as empty text. The right operand is expanded as text, not
    // looked up by name.
    const std::string leftValue = variables.Exists(name) ? variables.Expand(variables.GetValue(name))
                                                         : std::string();
    outcome = CompareOperands(code, leftValue, variables.Expand(right));
  }
  // Comparing the two flags with != inverts the outcome exactly when negation is set.
  return outcome != negate;
}

}  // namespace setup
