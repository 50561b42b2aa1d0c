#include "setup/interpreter/command_call.h"

#include <unordered_map>

#include "setup/interpreter/commands_blocks.h"
#include "setup/interpreter/commands_dialogs.h"
#include "setup/interpreter/commands_ending.h"
#include "setup/interpreter/commands_messages.h"
#include "setup/interpreter/commands_text_files.h"
#include "setup/interpreter/commands_variables.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/number_text.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

using F = TParamForm;

// Dispatch order of the built-in names. Families of other subsystems add their rows here, at
// their place in this order, when they are built. A plain static array: the parameter lists
// live as long as the table.
const TCommandEntry Catalogue[] = {
    {"GoTo Label", CmdGoToLabel, {{1, F::Raw, "label name"}}},
    {"Get Environment", CmdGetEnvironment,
     {{1, F::Expanded, "environment variable name; empty: the whole environment"},
      {2, F::Variable, "result variable"}}},
    {"Get Temporary File", CmdGetTemporaryFile, {{1, F::Variable, "result variable"}}},
    {"Set Variable", CmdSetVariable,
     {{1, F::Raw, "variable name, optionally followed by $DRAV$DRAV$TRUE (persistent)"},
      {2, F::Localized, "value"}}},
    {"Localization Variable", CmdLocalizationVariable,
     {{1, F::Raw, "variable name"}, {2, F::Raw, "value (translated with the variable's key)"}}},
    {"Convert Path", CmdConvertPath,
     {{1, F::Variable, "variable holding a path"}, {2, F::Truth, "TRUE: short form, else long form"}}},
    {"Convert Case", CmdConvertCase,
     {{1, F::Variable, "variable"}, {2, F::Truth, "TRUE: upper case, else lower case"}}},
    {"Replace String", CmdReplaceString,
     {{1, F::Variable, "variable"},
      {2, F::Expanded, "search text"},
      {3, F::Expanded, "replacement"},
      {4, F::Truth, "ignore letter case"},
      {5, F::Truth, "replace all (else the first occurrence)"}}},
    {"Extract Path", CmdExtractPath,
     {{1, F::Variable, "variable holding a path"},
      {2, F::Number,
       "0 name, 1 name without extension, 2 extension, 3 folder, 4 parent folder, 5 root, "
       "6 doubled backslashes reduced"}}},
    {"Get INI File Settings", CmdGetIniFileSettings,
     {{1, F::Variable, "result variable"},
      {2, F::Path, "INI file"},
      {3, F::TextPath, "section"},
      {4, F::TextPath, "key"}}},
    {"Parse String", CmdParseString,
     {{1, F::TextPath, "text"},
      {2, F::TextPath, "pattern, or a character count in modes 2 and 3"},
      {3, F::Variable, "left result variable"},
      {4, F::Variable, "right result variable"},
      {5, F::Number, "0 first occurrence, 1 last occurrence, 2 left count, 3 right count"},
      {6, F::Truth, "trim both results"},
      {7, F::Truth, "ignore letter case"}}},
    {"Read from Text File", CmdReadFromTextFile,
     {{1, F::Expanded, "file; prefix #READALL\\ reads every remaining line"},
      {2, F::Variable, "line variable"},
      {3, F::Variable, "end-of-file variable (optional)"}}},
    {"Write to Text File", CmdWriteToTextFile,
     {{1, F::Path, "file"}, {2, F::Expanded, "line"}, {3, F::ExpandedTruth, "insert at the top"}}},
    {"Mathematics", CmdMathematics,
     {{1, F::Expanded, "operand A"},
      {2, F::Expanded, "operand B"},
      {3, F::Raw, "operation code 0 .. 15"},
      {4, F::Variable, "result variable"}}},
    {"Evaluate Expression", CmdEvaluateExpression,
     {{1, F::Raw, "expression"}, {2, F::Variable, "result variable"}}},
    {"System Tray", CmdSystemTray,
     {{1, F::Raw, "TRUE: minimise to the notification area"},
      {2, F::Raw, "TRUE: show the icon only"},
      {3, F::Raw, "TRUE: restore the window"},
      {4, F::Raw, "TRUE: remove the icon"}}},
    {"MessageBox", CmdMessageBox,
     {{1, F::Localized, "title"},
      {2, F::Localized, "text"},
      {3, F::Number, "icon: 0 information, 1 question, 2 warning, 3 error"},
      {4, F::Number,
       "buttons: 0 Abort/Retry/Ignore, 1 OK, 2 OK/Cancel, 3 Retry/Cancel, 4 Yes/No, "
       "5 Yes/No/Cancel"},
      {5, F::Variable, "answer variable (optional)"}}},
    {"MessageBalloon", CmdMessageBalloon,
     {{1, F::Localized, "title"},
      {2, F::Localized, "text"},
      {3, F::Number, "icon: 0 information, 1 warning, 2 error"},
      {4, F::Expanded, "seconds, 10 .. 30"}}},
    {"Terminate Install", CmdTerminateInstall, {}},
    {"Terminate with Exit Code", CmdTerminateWithExitCode, {{1, F::Expanded, "exit code"}}},
    {"Reboot Computer", CmdRebootComputer, {}},
    {"Reboot and Resume", CmdRebootAndResume, {}},
    {"Display Dialog", CmdDisplayDialog,
     {{1, F::Raw, "dialog name"},
      {2, F::Variable, "result variable (optional)"},
      {3, F::Truth, "modal"},
      {4, F::Variable, "condition variable (optional)"},
      {6, F::Truth, "the condition value for which the dialog is passed over"}}},
    {"Hide Dialog", CmdHideDialog, {}},
};

const std::unordered_map<std::string, const TCommandEntry*>& CatalogueIndex() {
  static const std::unordered_map<std::string, const TCommandEntry*> index = [] {
    std::unordered_map<std::string, const TCommandEntry*> map;
    for (const TCommandEntry& entry : Catalogue) map.emplace(entry.Name, &entry);
    return map;
  }();
  return index;
}

}  // namespace

std::span<const TCommandEntry> CommandCatalogue() { return Catalogue; }

const TCommandEntry* FindCommand(const std::string& name) {
  const auto& index = CatalogueIndex();
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

std::string UpperText(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string ReduceDoubledBackslashes(const std::string& text) {
  const bool network = text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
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

TCommandCall::TCommandCall(TInterpreterContext& context, int index, const TCommandEntry* entry)
    : FContext(context), FIndex(index), FEntry(entry) {}

const TInterpreterServices& TCommandCall::Services() const { return FContext.Services; }
TVariableManager& TCommandCall::Variables() const { return FContext.Services.Variables; }
const std::string& TCommandCall::Name() const { return FContext.Script.Command(FIndex).FName; }
bool TCommandCall::Silent() const { return FContext.Services.State.Silent.load(); }

const TParamRule* TCommandCall::Rule(int k) const {
  if (FEntry == nullptr) return nullptr;
  for (const TParamRule& rule : FEntry->Parameters) {
    if (rule.Index == k) return &rule;
  }
  return nullptr;
}

int TCommandCall::LocalizeNumber(int k) const {
  int n = 0;
  for (const TParamRule& rule : FEntry->Parameters) {
    if (rule.Form == TParamForm::Localized) ++n;
    if (rule.Index == k) break;
  }
  return n;
}

std::string TCommandCall::Raw(int k) const { return FContext.Script.GetParameter(FIndex, k); }

std::string TCommandCall::Text(int k) const {
  const TParamRule* rule = Rule(k);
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
    case TParamForm::Localized: {
      std::string text = raw;
      if (!variables.GetValue("LANGUAGE").empty()) {
        text = FContext.Script.LocalizeParameter(raw, FContext.Script.Command(FIndex).FIdentity,
                                                 LocalizeNumber(k));
      }
      return variables.Expand(text);
    }
  }
  return raw;
}

bool TCommandCall::Truth(int k) const { return TextToBool(Text(k)); }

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
  if (!variables.Exists(name)) variables.DefineVariable(UpperText(name), std::string(), reason);
  variables.SetVariable(name, value, reason);
}

void TCommandCall::StoreResult(int k, const std::string& value) const {
  StoreResult(k, value, DefaultReason());
}

void TCommandCall::StoreResult(int k, const std::string& value, const std::string& reason) const {
  if (Raw(k).empty()) return;
  StoreVariable(VariableName(k), value, reason);
}

}  // namespace setup
