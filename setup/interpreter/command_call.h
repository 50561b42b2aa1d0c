#pragma once

// One running command as its handler sees it: its parameters read in the forms of its schema row,
// the result-variable rule, and what the run works with (the environment, the run's services and
// state, the interpreter's context).

#include <cstdint>
#include <string>

#include "setup/script/command_schema.h"

namespace setup {

class IEnvironment;
class TSetupLog;
class TVariableManager;
struct TInterpreterContext;
struct TRunContext;
struct TSetupState;

class TCommandCall {
public:
  // `schema` is the command's row; null for a plug-in command (every parameter reads as Raw).
  TCommandCall(TInterpreterContext& context, int index, const TCommandSchema* schema);

  TInterpreterContext& Context() const { return FContext; }
  // The run's services (user interface, host window, dialogs, ...), and its most used parts.
  const TRunContext& Run() const;
  IEnvironment& Environment() const;
  TSetupState& State() const;
  TVariableManager& Variables() const;
  TSetupLog& Log() const;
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
  void StoreVariable(const std::string& name, const std::string& value, const std::string& reason) const;
  std::string DefaultReason() const;

private:
  TInterpreterContext& FContext;
  int FIndex;
  const TCommandSchema* FSchema;
};

// Upper-cases ASCII letters.
std::string UpperText(std::string text);
// The TextPath form of an already expanded text.
std::string ReduceDoubledBackslashes(const std::string& text);

}  // namespace setup
