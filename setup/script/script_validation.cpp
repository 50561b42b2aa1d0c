/*
 * Validates a setup script before it runs, in five passes over its per-command lists: END balance
 * with label nesting, label collection, persistent variables, the per-command schema checks, and
 * the wizard-loop rule. TValidator holds references to the caller's lists, variable store and
 * label list. It answers the IValidationStep queries that schema hooks make about the command in
 * FCurrent. Each pass stops at its first error by recording an index and a message in FResult, and
 * a later pass runs only if every earlier one succeeded. The two ValidateScript overloads differ
 * only in where the index of parameter groups comes from.
 */
#include "setup/script/script_validation.h"

#include <cstring>
#include <unordered_set>

#include "setup/runtime/variable_manager.h"
#include "setup/script/command_schema.h"

namespace setup {

namespace {

// Source tag given to every variable that the validation defines.
constexpr const char* Compilation = "Compilation";

// Defined with an empty value before the passes, so that a reference such as "$TARGETDIR$" in an
// If validates.
constexpr const char* PredefinedEmpty[] = {"DRAV_COMPRESSCACHE",
                                           "DRAV_DISABLEROLLBACK",
                                           "DRAV_DISABLEVISTARESTARTMANAGER",
                                           "IISHOST",
                                           "OVERRIDECACHE",
                                           "DRAVLOGO",
                                           "TIME",
                                           "DATE",
                                           "NEWINSTANCE",
                                           "SELECTED",
                                           "WINDOWHANDLE",
                                           "EXEDIR",
                                           "EXEFILE",
                                           "UNINSTALLLINK",
                                           "ENGINECACHE",
                                           "COPYWEBLOCK",
                                           "ABORT",
                                           "SILENT",
                                           "LOGGED",
                                           "CMDLINE",
                                           "REBOOTNOW",
                                           "SFXPATH",
                                           "SFXFILE",
                                           "LASTERROR",
                                           "PROGRESSMODE",
                                           "PROGRESSTEXT",
                                           "PROGRESS",
                                           "LICENSE",
                                           "USERNAME",
                                           "USERCOMPANY",
                                           "REBOOTCOMPUTER",
                                           "RUNAPP",
                                           "WIZARD",
                                           "VERSION",
                                           "TARGETDIR",
                                           "STARTMENU",
                                           "ADVERTISE",
                                           "ALLUSERS",
                                           "COMPLETE",
                                           "MINIMUM",
                                           "PERSONALIZED",
                                           "MODIFY",
                                           "REPAIR",
                                           "REMOVE",
                                           "DATADIR",
                                           "PRODUCTCODE",
                                           "REVISIONCODE",
                                           "ROOTDIR",
                                           "MAINTENANCE",
                                           "NEWLINE",
                                           "NEEDSUPGRADE",
                                           "TITLE",
                                           "COMPANY",
                                           "TEMPDIR",
                                           "SUPPORTDIR",
                                           "MSIFILE",
                                           "LANGUAGE",
                                           "ABORTONERROR",
                                           "ABORTEDONERROR",
                                           "SAVEDATA"};

// Upper-cases ASCII letters only; every other byte stays as it is. Labels and defined variable
// names go through this, which makes their comparisons case-insensitive.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The walk over the commands. Parameters are read through the index of the block, and safely: a
// position past the end of the block reads as empty, so a short last group cannot stop the
// validation.
class TValidator : public IValidationStep {
public:
  TValidator(const TStringList& names, std::vector<std::size_t> groupStarts, const TStringList& flags,
             const TStringList& block, TVariableManager& variables, TStringList& labels,
             const TExpressionCheck& expressionParses)
      : FNames(names),
        FFlags(flags),
        FBlock(block),
        FGroupStart(std::move(groupStarts)),
        FVariables(variables),
        FLabels(labels),
        FExpressionParses(expressionParses) {
    // Ids are looked up once here, so every pass compares enum values instead of command names.
    FIds.reserve(names.size());
    for (const std::string& name : names) FIds.push_back(FindCommandId(name));
  }

  TValidationResult Run() {
    // Both outputs are cleared first, so names from an earlier validation with the same store or
    // list do not carry over.
    FLabels.clear();
    FVariables.Clear();
    // These two start as "FALSE"; every name in PredefinedEmpty starts empty.
    FVariables.DefineVariable("DRAV_TIMEOUT", "FALSE", Compilation);
    FVariables.DefineVariable("GPOPATH", "FALSE", Compilation);
    for (const char* name : PredefinedEmpty) FVariables.DefineVariable(name, "", Compilation);

    // The && chain short-circuits: each pass returns false after recording its error, so FResult
    // keeps the first error found. WizardLoops reports only through FResult.
    if (BlockBalance() && Labels() && PersistentVariables() && Commands()) WizardLoops();
    return FResult;
  }

  // IValidationStep, for the command being checked.
  std::string Parameter(int k) const override { return ParameterOf(FCurrent, k); }
  // Names are upper-cased when defined, so defining "later" creates LATER.
  void Define(const std::string& name) override { FVariables.DefineVariable(Upper(name), "", Compilation); }
  bool NamesDefined(const std::string& text) const override {
    // A reference such as "$KEEP$" is first tried by the name that VariableNameOf extracts.
    // Otherwise the text itself must name a variable.
    const std::string reference = VariableNameOf(text);
    if (!reference.empty() && FVariables.Exists(reference)) return true;
    return FVariables.Exists(text);
  }
  bool VariableExists(const std::string& name) const override { return FVariables.Exists(name); }
  bool IsLabel(const std::string& name) const override { return FLabelSet.count(Upper(name)) != 0; }
  bool ExpressionParses(const std::string& expression) const override {
    // An empty std::function means there is no expression checker, so every expression passes.
    return !FExpressionParses || FExpressionParses(expression);
  }
  bool Fail(const std::string& message) override { return FailAt(FCurrent, message); }

private:
  int Count() const { return static_cast<int>(FNames.size()); }
  TCommandId Id(int i) const { return FIds[static_cast<std::size_t>(i)]; }
  // Only the exact flag "C" disables a command. A command beyond the end of the flags list counts
  // as enabled.
  bool Disabled(int i) const {
    return static_cast<std::size_t>(i) < FFlags.size() && FFlags[static_cast<std::size_t>(i)] == "C";
  }
  // Position 0 is the group's identity line, so parameter k lies k lines after the group start. A
  // command without a group (NoGroup), a negative k and a read past the block all yield an empty
  // string. For example, a one-parameter Display Dialog that is the last group reads empty at
  // positions 2 and 3.
  std::string ParameterOf(int i, int k) const {
    if (static_cast<std::size_t>(i) >= FGroupStart.size()) return std::string();
    const std::size_t start = FGroupStart[static_cast<std::size_t>(i)];
    if (start == NoGroup || k < 0 || start + static_cast<std::size_t>(k) >= FBlock.size())
      return std::string();
    return FBlock[start + static_cast<std::size_t>(k)];
  }

  // Always returns false, so a pass can record its error and stop with a single return statement.
  bool FailAt(int index, const std::string& message) {
    FResult.FIndex = index;
    FResult.FMessage = message;
    return false;
  }

  // If and Wizard Loop count as openers and End as a closer, and disabled commands are skipped.
  // The totals are compared only at the end; an If with no End gives opens 1 and ends 0, which
  // reports "Insufficient END statements". A Label is rejected while the depth is not zero.
  bool BlockBalance() {
    int opens = 0, ends = 0, depth = 0;
    for (int i = 0; i < Count(); ++i) {
      if (Disabled(i)) continue;
      const TCommandId id = Id(i);
      if (id == TCommandId::If || id == TCommandId::WizardLoop) {
        ++opens;
        ++depth;
      } else if (id == TCommandId::End) {
        ++ends;
        --depth;
      } else if (id == TCommandId::Label && depth != 0) {
        return FailAt(i, "LABEL statements cannot be nested inside loops/conditionals");
      }
    }
    if (opens == ends) return true;
    // The balance errors do not point at a command, so they use the special index.
    return FailAt(BalanceErrorIndex,
                  ends < opens ? "Insufficient END statements" : "Too many END statements");
  }

  bool Labels() {
    for (int i = 0; i < Count(); ++i) {
      // Disabled labels are not skipped. They are still recorded and still count as duplicates.
      if (Id(i) != TCommandId::Label) continue;
      const std::string label = ParameterOf(i, 1);
      if (IsLabel(label)) return FailAt(i, "LABEL re-defined: " + label);
      // FLabels keeps script order for the caller, while FLabelSet holds the same names for lookup
      // by IsLabel.
      FLabels.push_back(Upper(label));
      FLabelSet.insert(FLabels.back());
    }
    return true;
  }

  // A persistent variable is known before the per-command pass, so a use before its "Set
  // Variable" validates.
  bool PersistentVariables() {
    // Disabled Set Variable commands are scanned too. Parameter 1 holds the name, the marker, then
    // a flag, and only the exact suffix "TRUE" makes the name persistent. For example, "later"
    // followed by the marker and "TRUE" defines LATER, while the suffix "FALSE" defines nothing
    // here.
    for (int i = 0; i < Count(); ++i) {
      if (Id(i) != TCommandId::SetVariable) continue;
      const std::string p1 = ParameterOf(i, 1);
      const std::size_t marker = p1.find(PersistentVariableMarker);
      if (marker == std::string::npos) continue;
      const std::string name = p1.substr(0, marker);
      if (p1.substr(marker + std::strlen(PersistentVariableMarker)) == "TRUE" && !FVariables.Exists(name))
        Define(name);
    }
    return true;
  }

  bool Commands() {
    for (int i = 0; i < Count(); ++i) {
      // Disabled commands and commands with the None id get no checks at all.
      if (Disabled(i) || Id(i) == TCommandId::None) continue;
      // Must be set before the rules run, because Parameter and Fail, also when called from the
      // hooks, read it.
      FCurrent = i;
      if (!Command(CommandSchema(Id(i)))) return false;
    }
    return true;
  }

  // The rules of the command's parameters in their order (required, then the variable it names),
  // then its hook.
  bool Command(const TCommandSchema& schema) {
    // Required is checked before the role. An empty required parameter therefore fails with the
    // rule's own message rather than "Variable not defined".
    for (const TParamRule& rule : schema.Parameters) {
      const std::string text = Parameter(rule.Index);
      if (rule.Required != nullptr && text.empty()) return Fail(rule.Required);
      switch (rule.Role) {
        case TParamRole::Plain:
          break;
        case TParamRole::Result:
          // A result variable becomes known from this command onward, in script order. An earlier
          // use fails unless the persistent pass already defined the name.
          Define(text);
          break;
        case TParamRole::OptionalResult:
          if (!text.empty()) Define(text);
          break;
        case TParamRole::ExistingVariable:
          if (!NamesDefined(text)) return Fail("Variable not defined: " + text);
          break;
        case TParamRole::OptionalExistingVariable:
          if (!text.empty() && !NamesDefined(text)) return Fail("Variable not defined: " + text);
          break;
      }
    }
    // The hook runs only after every parameter rule has passed. A null hook means the command has
    // no further checks.
    return schema.Validate == nullptr || schema.Validate(*this);
  }

  // Between a Wizard Loop and the next End stand only wizard pages and disabled commands.
  void WizardLoops() {
    // For each enabled Wizard Loop, the commands up to the next enabled End must have schemas that
    // carry WizardPage. Disabled commands are skipped, and a None id fails. Only the first
    // offending command is recorded, and the function returns at once.
    for (int i = 0; i < Count(); ++i) {
      if (Disabled(i) || Id(i) != TCommandId::WizardLoop) continue;
      for (int j = i + 1; j < Count(); ++j) {
        if (Disabled(j)) continue;
        const TCommandId id = Id(j);
        if (id == TCommandId::End) break;
        if (id != TCommandId::None && CommandSchema(id).Has(WizardPage)) continue;
        FailAt(j, "Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP");
        return;
      }
    }
  }

  // References into the caller's lists. The validator must not outlive them, and it does not,
  // because each ValidateScript uses a temporary.
  const TStringList& FNames;
  const TStringList& FFlags;
  const TStringList& FBlock;
  // Where each command's group starts in FBlock, or NoGroup.
  std::vector<std::size_t> FGroupStart;
  std::vector<TCommandId> FIds;
  TVariableManager& FVariables;
  TStringList& FLabels;
  std::unordered_set<std::string> FLabelSet;
  const TExpressionCheck& FExpressionParses;
  TValidationResult FResult;
  // Stays -1 until Commands selects a command.
  int FCurrent = -1;
};

}  // namespace

bool IsLegalFileName(const std::string& name) {
  // An empty name is accepted.
  if (name.empty()) return true;
  if (name == "." || name == ".." || name.size() > 255) return false;
  for (unsigned char c : name) {
    // Bytes are read as unsigned, so bytes of 0x80 and above pass while control bytes below 0x20
    // fail.
    if (c < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr) return false;
  }
  return true;
}

TValidationResult ValidateScript(const TStringList& names, const TStringList& identities,
                                 const TStringList& flags, const TStringList& parameterBlock,
                                 TVariableManager& variables, TStringList& labels,
                                 const TExpressionCheck& expressionParses) {
  // Builds the group index from the identities and the block on every call.
  return TValidator(names, IndexParameterGroups(identities, parameterBlock), flags, parameterBlock, variables,
                    labels, expressionParses)
      .Run();
}

TValidationResult ValidateScript(const TSetupScript& script, TVariableManager& variables, TStringList& labels,
                                 const TExpressionCheck& expressionParses) {
  const TScriptLists& lists = script.Lists();
  // Reuses the group starts that the loaded script has already indexed, so the block is not
  // scanned again.
  return TValidator(lists.FCommandNames, script.GroupStarts(), lists.FFlags, lists.FParameterBlock, variables,
                    labels, expressionParses)
      .Run();
}

}  // namespace setup
