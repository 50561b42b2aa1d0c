#include "setup/script/script_validation.h"

#include <algorithm>
#include <cstring>

#include "setup/runtime/variable_manager.h"

namespace setup {

namespace {

constexpr const char* Compilation = "Compilation";
constexpr const char* PersistMarker = "$DRAV$DRAV$";

constexpr const char* PredefinedEmpty[] = {
    "DRAV_COMPRESSCACHE", "DRAV_DISABLEROLLBACK", "DRAV_DISABLEVISTARESTARTMANAGER", "IISHOST",
    "OVERRIDECACHE", "DRAVLOGO", "TIME", "DATE", "NEWINSTANCE", "SELECTED", "WINDOWHANDLE", "EXEDIR",
    "EXEFILE", "UNINSTALLLINK", "ENGINECACHE", "COPYWEBLOCK", "ABORT", "SILENT", "LOGGED", "CMDLINE",
    "REBOOTNOW", "SFXPATH", "SFXFILE", "LASTERROR", "PROGRESSMODE", "PROGRESSTEXT", "PROGRESS",
    "LICENSE", "USERNAME", "USERCOMPANY", "REBOOTCOMPUTER", "RUNAPP", "WIZARD", "VERSION", "TARGETDIR",
    "STARTMENU", "ADVERTISE", "ALLUSERS", "COMPLETE", "MINIMUM", "PERSONALIZED", "MODIFY", "REPAIR",
    "REMOVE", "DATADIR", "PRODUCTCODE", "REVISIONCODE", "ROOTDIR", "MAINTENANCE", "NEWLINE",
    "NEEDSUPGRADE", "TITLE", "COMPANY", "TEMPDIR", "SUPPORTDIR", "MSIFILE", "LANGUAGE",
    "ABORTONERROR", "ABORTEDONERROR", "SAVEDATA"};

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool ReadsTrue(const std::string& text) { return Upper(text) == "TRUE" || text == "-1"; }

// NAME of a whole reference "$NAME$" (the second "$" is the last character); else empty.
std::string ReferenceName(const std::string& text) {
  if (text.size() < 2 || text.front() != '$') return std::string();
  const std::size_t next = text.find('$', 1);
  if (next != text.size() - 1) return std::string();
  return text.substr(1, next - 1);
}

// The walk over the commands, with the parameters read safely: a position past the end of the
// parameter block reads as empty, so a short last group cannot stop the validation.
class TValidator {
public:
  TValidator(const TStringList& names, const TStringList& identities, const TStringList& flags,
             const TStringList& block, TVariableManager& variables, TStringList& labels,
             const TExpressionCheck& expressionParses)
      : FNames(names), FIdentities(identities), FFlags(flags), FBlock(block), FVariables(variables),
        FLabels(labels), FExpressionParses(expressionParses) {}

  TValidationResult Run() {
    FLabels.clear();
    FVariables.Clear();
    FVariables.DefineVariable("DRAV_TIMEOUT", "FALSE", Compilation);
    FVariables.DefineVariable("GPOPATH", "FALSE", Compilation);
    for (const char* name : PredefinedEmpty) FVariables.DefineVariable(name, "", Compilation);

    TValidationResult result;
    if (BlockBalance(result) && Labels(result) && PersistentVariables() && Commands(result))
      WizardLoops(result);
    return result;
  }

private:
  int Count() const { return static_cast<int>(FNames.size()); }
  const std::string& Name(int i) const { return FNames[static_cast<std::size_t>(i)]; }
  bool Disabled(int i) const {
    return static_cast<std::size_t>(i) < FFlags.size() && FFlags[static_cast<std::size_t>(i)] == "C";
  }

  std::string Parameter(int i, int k) const {
    if (static_cast<std::size_t>(i) >= FIdentities.size()) return std::string();
    const std::string& identity = FIdentities[static_cast<std::size_t>(i)];
    const auto found = std::find(FBlock.begin(), FBlock.end(), identity);
    if (found == FBlock.end()) return std::string();
    const std::size_t position = static_cast<std::size_t>(found - FBlock.begin()) + static_cast<std::size_t>(k);
    return position < FBlock.size() ? FBlock[position] : std::string();
  }

  bool Fail(TValidationResult& result, int index, const std::string& message) {
    result.FIndex = index;
    result.FMessage = message;
    return false;
  }

  void Define(const std::string& name) { FVariables.DefineVariable(Upper(name), "", Compilation); }
  void DefineIfSet(const std::string& name) {
    if (!name.empty()) Define(name);
  }

  // True when the text names a defined variable: "$NAME$" with NAME defined, or the text itself.
  bool NamesDefined(const std::string& text) const {
    const std::string reference = ReferenceName(text);
    if (!reference.empty() && FVariables.Exists(reference)) return true;
    return FVariables.Exists(text);
  }

  bool BlockBalance(TValidationResult& result) {
    int opens = 0, ends = 0, depth = 0;
    for (int i = 0; i < Count(); ++i) {
      if (Disabled(i)) continue;
      const std::string& name = Name(i);
      if (name == "If" || name == "Wizard Loop") {
        ++opens;
        ++depth;
      } else if (name == "End") {
        ++ends;
        --depth;
      } else if (name == "Label" && depth != 0) {
        return Fail(result, i, "LABEL statements cannot be nested inside loops/conditionals");
      }
    }
    if (opens == ends) return true;
    return Fail(result, BalanceErrorIndex,
                ends < opens ? "Insufficient END statements" : "Too many END statements");
  }

  bool Labels(TValidationResult& result) {
    for (int i = 0; i < Count(); ++i) {
      if (Name(i) != "Label") continue;
      const std::string label = Parameter(i, 1);
      const std::string upper = Upper(label);
      if (std::find(FLabels.begin(), FLabels.end(), upper) != FLabels.end())
        return Fail(result, i, "LABEL re-defined: " + label);
      FLabels.push_back(upper);
    }
    return true;
  }

  bool PersistentVariables() {
    for (int i = 0; i < Count(); ++i) {
      if (Name(i) != "Set Variable") continue;
      const std::string p1 = Parameter(i, 1);
      const std::size_t marker = p1.find(PersistMarker);
      if (marker == std::string::npos) continue;
      const std::string name = p1.substr(0, marker);
      if (p1.substr(marker + std::strlen(PersistMarker)) == "TRUE" && !FVariables.Exists(name))
        Define(name);
    }
    return true;
  }

  bool Commands(TValidationResult& result) {
    for (int i = 0; i < Count(); ++i)
      if (!Disabled(i) && !Command(i, result)) return false;
    return true;
  }

  bool Command(int i, TValidationResult& result) {
    const std::string& name = Name(i);
    auto p = [&](int k) { return Parameter(i, k); };
    auto requireDefined = [&](int k) {
      const std::string text = p(k);
      return NamesDefined(text) || Fail(result, i, "Variable not defined: " + text);
    };
    auto requireSet = [&](int k, const char* message) { return !p(k).empty() || Fail(result, i, message); };

    static const char* const DefinesP1[] = {
        "Get Folder Location", "Get INI File Settings", "Check File Version", "Get System Settings",
        "Get OS or SP Level", "Read Registry", "Check Registry", "Does File/Folder Exist",
        "Localization Variable", "Get Temporary File", "Get IIS Site List"};
    static const char* const DefinesP2[] = {"Run Light Mode Setup", "Get File Version", "Get Environment",
                                            "Get IIS Site Index"};
    static const char* const MustDefineP1[] = {"Convert Path", "Convert Case", "Extract Path", "Replace String"};
    static const char* const DefinesP2IfSet[] = {"Check Process", "Apply Changes", "Get Component State",
                                                 "Get Component Space"};
    auto in = [&](const auto& table) {
      return std::any_of(std::begin(table), std::end(table), [&](const char* entry) { return name == entry; });
    };

    if (name == "Web Media Block") {
      if (!IsLegalFileName(p(1))) return Fail(result, i, "Web Media Block name must be a legal file name");
      if (!p(1).empty() && p(2).empty())
        return Fail(result, i, "Web Media Block must have at least one download URL");
    } else if (name == "Comment") {
    } else if (in(DefinesP1)) {
      Define(p(1));
    } else if (name == "Get IIS Property") {
      Define(p(6));
    } else if (name == "Mathematics") {
      Define(p(4));
    } else if (name == "Is MSI Setup Installed") {
      if (!requireSet(2, "Variable required")) return false;
      Define(p(2));
    } else if (name == "Extract 7Zip Archive") {
      Define(p(3));
    } else if (in(DefinesP2)) {
      Define(p(2));
    } else if (name == "Read from Text File") {
      Define(p(2));
      Define(p(3));
    } else if (name == "Parse String") {
      Define(p(3));
      Define(p(4));
    } else if (name == "Delete Files") {
      if (!ReadsTrue(p(3)) && !ReadsTrue(p(4)))
        return Fail(result, i, "At least one delete mode must be selected");
    } else if (name == "Install Files") {
      if (!requireSet(3, "A target folder must be specified for files that are being installed.\r"
                         "The value $TARGETDIR$ represents the destination folder chosen by the user."))
        return false;
    } else if (in(MustDefineP1)) {
      if (!requireDefined(1)) return false;
    } else if (name == "Evaluate Expression") {
      Define(p(2));
      if (FExpressionParses && !FExpressionParses(p(1)))
        return Fail(result, i,
                    "Syntax error in expression. Please review the help topic \"Evaluate Expression\" "
                    "for the correct syntax.");
    } else if (name == "Run Program") {
      DefineIfSet(p(5));
    } else if (name == "Run Program As") {
      DefineIfSet(p(8));
    } else if (name == "Set Variable") {
      const std::string p1 = p(1);
      Define(p1.substr(0, p1.find(PersistMarker)));
    } else if (name == "GoTo Label") {
      if (std::find(FLabels.begin(), FLabels.end(), Upper(p(1))) == FLabels.end())
        return Fail(result, i, "LABEL undefined: " + p(1));
    } else if (name == "Find All Files") {
      if (!requireSet(4, "Variable required")) return false;
      Define(p(4));
    } else if (name == "Check Disk Space") {
      if (!requireSet(1, "Variable required")) return false;
      Define(p(1));
    } else if (name == "If" || name == "Else If") {
      if (!requireSet(1, "Variable required")) return false;
      if (p(2) != "5") {
        const bool leftOk = NamesDefined(p(1));
        const std::string right = ReferenceName(p(3));
        const bool rightOk = right.empty() || FVariables.Exists(right);
        if (!rightOk) return Fail(result, i, "Variable not defined: " + p(3));
        if (!leftOk) return Fail(result, i, "Variable not defined: " + p(1));
      }
    } else if (name == "MessageBox") {
      DefineIfSet(p(5));
    } else if (name == "Check Service" || name == "Register Library") {
      DefineIfSet(p(3));
    } else if (in(DefinesP2IfSet)) {
      DefineIfSet(p(2));
    } else if (name == "Apply Patch" || name == "IIS Anonymous User") {
      DefineIfSet(p(1));
    } else if (name == "Display Dialog") {
      if (!requireSet(1, "Dialog name not specified")) return false;
      DefineIfSet(p(2));
      if (!p(4).empty() && !requireDefined(4)) return false;
    }
    return true;
  }

  void WizardLoops(TValidationResult& result) {
    for (int i = 0; i < Count(); ++i) {
      if (Disabled(i) || Name(i) != "Wizard Loop") continue;
      for (int j = i + 1; j < Count(); ++j) {
        if (Disabled(j)) continue;
        const std::string& name = Name(j);
        if (name == "End") break;
        if (name == "Display Dialog" || name == "Comment" || name == "Ignore") continue;
        Fail(result, j, "Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP");
        return;
      }
    }
  }

  const TStringList& FNames;
  const TStringList& FIdentities;
  const TStringList& FFlags;
  const TStringList& FBlock;
  TVariableManager& FVariables;
  TStringList& FLabels;
  const TExpressionCheck& FExpressionParses;
};

}  // namespace

bool IsLegalFileName(const std::string& name) {
  if (name.empty()) return true;
  if (name == "." || name == ".." || name.size() > 255) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr) return false;
  }
  return true;
}

TValidationResult ValidateScript(const TStringList& names, const TStringList& identities,
                                 const TStringList& flags, const TStringList& parameterBlock,
                                 TVariableManager& variables, TStringList& labels,
                                 const TExpressionCheck& expressionParses) {
  return TValidator(names, identities, flags, parameterBlock, variables, labels, expressionParses).Run();
}

}  // namespace setup
