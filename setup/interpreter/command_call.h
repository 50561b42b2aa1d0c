#pragma once

// One running command as its handler sees it: its parameters read in the forms of its schema row,
// and the result-variable rule.

#include <cstdint>
#include <string>

#include "setup/script/command_schema.h"

namespace setup {

struct TInterpreterContext;
struct TInterpreterServices;
class ICacheRoots;
class IEnvironment;
class IFileVersionRecords;
class IRegistry;
class TSystemFacts;
class TVariableManager;

class TCommandCall {
public:
  // `schema` is the command's row; null for a plug-in command (every parameter reads as Raw).
  TCommandCall(TInterpreterContext& context, int index, const TCommandSchema* schema);

  TInterpreterContext& Context() const { return FContext; }
  const TInterpreterServices& Services() const;
  TVariableManager& Variables() const;
  int Index() const { return FIndex; }
  const std::string& Name() const;
  bool Silent() const;

  // The services of the run.
  IEnvironment& Environment() const;  // raises std::logic_error when the run has none
  IRegistry& Registry() const;
  TSystemFacts& Facts() const;
  ICacheRoots& Cache() const;
  // The installer's records of the versions of the files it installed; null when the run has none.
  IFileVersionRecords* FileVersionRecords() const;
  // Appends "    <command name>: <text>" to the setup log.
  void Log(const std::string& text) const;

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
