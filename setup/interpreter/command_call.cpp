/*
 * Implements the view of one command that handlers use. It forwards accessors into the interpreter
 * context, reads parameters by the form in the schema row, and applies the result-variable rule.
 * Text chooses the expansion for each parameter, and Truth and Number convert that text.
 * StoreResult and StoreVariable define a missing variable before assigning it.
 */
#include "setup/interpreter/command_call.h"

#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/number_text.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

std::string UpperText(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string ReduceDoubledBackslashes(const std::string& text) {
  // A leading pair marks a network path, which collapsing would cut to one backslash. For
  // \\server\share the loop gives \server\share, whose second character is no backslash, so one is
  // put back. Four leading backslashes collapse to two and get none.
  const bool network = text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Pairs are taken left to right without overlap, so three backslashes become two.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      result += '\\';
      ++i;
    } else {
      result += text[i];
    }
  }
  if (network && !(result.size() >= 2 && result[1] == '\\')) result.insert(0, 1, '\\');
  return result;
}

TCommandCall::TCommandCall(TInterpreterContext& context, int index, const TCommandSchema* schema)
    : FContext(context), FIndex(index), FSchema(schema) {}

const TRunContext& TCommandCall::Run() const { return FContext.Run; }
IEnvironment& TCommandCall::Environment() const { return FContext.Run.Environment; }
TSetupState& TCommandCall::State() const { return FContext.Run.State; }
TVariableManager& TCommandCall::Variables() const { return FContext.Run.Variables; }
TSetupLog& TCommandCall::Log() const { return FContext.Run.Log; }
const std::string& TCommandCall::Name() const { return FContext.Script.Command(FIndex).FName; }
bool TCommandCall::Silent() const { return FContext.Run.State.Silent.load(); }

std::string TCommandCall::Raw(int k) const { return FContext.Script.GetParameter(FIndex, k); }

std::string TCommandCall::Text(int k) const {
  // A plug-in call has no schema, and a schema row may have no rule for k. In both cases the
  // stored text is read unchanged.
  const TParamRule* rule = FSchema != nullptr ? FSchema->Rule(k) : nullptr;
  const std::string raw = Raw(k);
  if (rule == nullptr) return raw;
  TVariableManager& variables = Variables();
  switch (rule->Form) {
    case TParamForm::Raw:
    case TParamForm::Truth:
    case TParamForm::RawNumber:
    case TParamForm::Variable:
      return raw;
    case TParamForm::Expanded:
    case TParamForm::ExpandedTruth:
    case TParamForm::Number:
      return variables.Expand(raw);
    case TParamForm::Path:
      return variables.ExpandPath(raw);
    case TParamForm::TextPath:
      return ReduceDoubledBackslashes(variables.Expand(raw));
    case TParamForm::Expression:
      return variables.ExpandQuoted(raw);
    case TParamForm::Localized:
    case TParamForm::LocalizedTextPath: {
      std::string text = raw;
      // The localized text is looked up only when LANGUAGE is set. Otherwise the stored text is
      // expanded as it is.
      if (!variables.GetValue("LANGUAGE").empty()) {
        text = FContext.Script.LocalizeParameter(raw, FContext.Script.Command(FIndex).FIdentity,
                                                 FSchema->LocalizeNumber(k));
      }
      text = variables.Expand(text);
      return rule->Form == TParamForm::Localized ? text : ReduceDoubledBackslashes(text);
    }
  }
  return raw;
}

bool TCommandCall::Truth(int k) const { return TextToBool(Text(k)); }

// A Number parameter is expanded first, so "$COUNT$" converts the variable's value. RawNumber
// converts the stored text itself.
std::int32_t TCommandCall::Number(int k) const { return TextToInt32(Text(k)); }

std::string TCommandCall::VariableName(int k) const {
  const std::string raw = Raw(k);
  const std::string name = VariableNameOf(raw);
  return name.empty() ? raw : name;
}

std::string TCommandCall::DefaultReason() const { return Name() + " Action"; }

void TCommandCall::StoreVariable(const std::string& name, const std::string& value,
                                 const std::string& reason) const {
  if (name.empty()) return;
  TVariableManager& variables = Variables();
  // A missing variable is first defined under the upper-cased name, with an empty value and the
  // same reason. It is then assigned by the name as given.
  if (!variables.Exists(name)) variables.DefineVariable(UpperText(name), std::string(), reason);
  variables.SetVariable(name, value, reason);
}

void TCommandCall::StoreResult(int k, const std::string& value) const {
  StoreResult(k, value, DefaultReason());
}

void TCommandCall::StoreResult(int k, const std::string& value, const std::string& reason) const {
  // An empty parameter means the command names no result variable, so nothing is stored.
  if (Raw(k).empty()) return;
  StoreVariable(VariableName(k), value, reason);
}

}  // namespace setup
