#pragma once

// The built-in commands: one static table of {name, handler, parameter rules}. The table drives
// dispatch (exact, case-sensitive names, in the table's order) and the reading of every parameter
// in its form, and lists the commands for the documentation. Block commands ("If", "Else If",
// "Else", "End", "Wizard Loop") are handled by the interpreter core before the table is consulted.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace setup {

struct TInterpreterContext;
struct TInterpreterServices;
class TVariableManager;
class TCommandCall;

// How a parameter is read.
enum class TParamForm {
  Raw,        // the stored text
  Expanded,   // $NAME$ references replaced
  Path,       // expanded, a file-system path: "\" to "/", doubled separators reduced
  TextPath,   // expanded, doubled backslashes reduced to one, a leading pair kept; "\" stays
  Localized,  // translated while a language is active, then expanded
  Truth,      // the stored text: "TRUE" in any letter case or "-1" is true, anything else false
  ExpandedTruth,  // the same, read from the expanded text
  Number,     // expanded, then a 32-bit decimal integer (run-time error otherwise)
  RawNumber,  // the stored text as a 32-bit decimal integer (run-time error otherwise)
  Variable,   // a variable name, written NAME or $NAME$
};

struct TParamRule {
  int Index;            // 1-based parameter number
  TParamForm Form;
  const char* Meaning;  // for the documentation
};

using TCommandHandler = void (*)(TCommandCall& call);

struct TCommandEntry {
  const char* Name;
  TCommandHandler Handler;
  std::initializer_list<TParamRule> Parameters;
};

// The catalogue in dispatch order.
std::span<const TCommandEntry> CommandCatalogue();
// The entry of the exact name; null for a name that is not built in.
const TCommandEntry* FindCommand(const std::string& name);

// One running command: its parameters in their declared forms and the result-variable rule.
class TCommandCall {
public:
  TCommandCall(TInterpreterContext& context, int index, const TCommandEntry* entry);

  TInterpreterContext& Context() const { return FContext; }
  const TInterpreterServices& Services() const;
  TVariableManager& Variables() const;
  int Index() const { return FIndex; }
  const std::string& Name() const;
  bool Silent() const;

  // Parameter k as stored.
  std::string Raw(int k) const;
  // Parameter k in its declared form (text forms; ExpandedTruth and Number read as Expanded;
  // Truth, RawNumber and Variable as Raw). Undeclared parameters read as Raw.
  std::string Text(int k) const;
  bool Truth(int k) const;
  std::int32_t Number(int k) const;
  // The variable named by parameter k: $NAME$ gives NAME, other texts are the name.
  std::string VariableName(int k) const;

  // The result-variable rule: defines the variable named by parameter k (upper case, empty
  // value) when missing, then assigns it. Nothing when parameter k is empty. The reason is the
  // command name and " Action" unless given.
  void StoreResult(int k, const std::string& value) const;
  void StoreResult(int k, const std::string& value, const std::string& reason) const;
  // The same rule for a name given directly.
  void StoreVariable(const std::string& name, const std::string& value,
                     const std::string& reason) const;
  std::string DefaultReason() const;

private:
  const TParamRule* Rule(int k) const;
  int LocalizeNumber(int k) const;

  TInterpreterContext& FContext;
  int FIndex;
  const TCommandEntry* FEntry;
};

// Upper-cases ASCII letters.
std::string UpperText(std::string text);
// The TextPath form of an already expanded text.
std::string ReduceDoubledBackslashes(const std::string& text);

}  // namespace setup
