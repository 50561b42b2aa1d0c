#pragma once

// Commands on variables and text.

#include <cstdint>
#include <optional>
#include <string>

namespace setup {

class TCommandHandlers;

// Set Variable, Localization Variable, Convert Case, Convert Path, Replace String,
// Extract Path, Parse String, Mathematics, Get Environment, Get Temporary File and
// Evaluate Expression.
void RegisterVariableCommands(TCommandHandlers& handlers);

// The pieces of a path that Extract Path gives for `mode` (see the command); "/" and "\" both
// separate folders. Modes outside 0 .. 6 return the path unchanged.
std::string ExtractPathPart(const std::string& path, int mode);

// State of the Mathematics pseudo-random generator.
struct TGenerator {
  std::int32_t A = 0;
  std::int32_t C = 0;
  std::int32_t X = 0;
};

// The result of Mathematics operation `code` on the operand texts; nothing when the
// computation fails (an operand that is not a number, division by zero, an unknown code).
std::optional<std::string> Calculate(int code, const std::string& operandA,
                                     const std::string& operandB, TGenerator& generator);

// Replaces the first (or every) occurrence of `search` in `text`; an empty search text changes
// nothing.
std::string ReplaceText(const std::string& text, const std::string& search,
                        const std::string& replacement, bool ignoreCase, bool replaceAll);

}  // namespace setup
