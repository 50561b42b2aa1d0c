#pragma once

// The validation pass that runs before the first command: block balance, labels, persistent
// variables, the per-command checks of the command schema (parameter rules, then the row's hook)
// and the wizard-loop rule. It uses the variable store only to know which variables a script
// defines; the interpreter clears the store again afterwards. Time grows in proportion to the
// script.

#include <functional>
#include <string>

#include "setup/script/script_model.h"

namespace setup {

class TVariableManager;

// Index reported for the block-balance errors: not a command index.
inline constexpr int BalanceErrorIndex = 2147483644;

struct TValidationResult {
  int FIndex = -1;                                   // offending command, -1 on success
  std::string FMessage = "Script compiled successfully";
  bool Ok() const { return FIndex == -1; }
};

// True when the text parses as an expression of Evaluate Expression.
using TExpressionCheck = std::function<bool(const std::string& expression)>;

// Validates the script given by its four per-command lists. Clears "labels" and fills it with the
// label names (upper case) in script order; clears "variables" and defines there the predefined
// names and every variable the script defines. The first error ends the validation. A null
// "expressionParses" accepts every expression.
TValidationResult ValidateScript(const TStringList& names, const TStringList& identities,
                                 const TStringList& flags, const TStringList& parameterBlock,
                                 TVariableManager& variables, TStringList& labels,
                                 const TExpressionCheck& expressionParses);
// The same for a loaded script, whose parameter block is indexed already.
TValidationResult ValidateScript(const TSetupScript& script, TVariableManager& variables, TStringList& labels,
                                 const TExpressionCheck& expressionParses);

// True when the name may be used as a file name (and as a folder name) on this platform and on
// Windows: not "." or "..", no "/", "\", control characters or any of <>:"|?*, at most 255
// bytes. An empty name counts as legal.
bool IsLegalFileName(const std::string& name);

}  // namespace setup
