/*
 * Describes every script command in one constant table, one row per TCommandId in identifier
 * order. Each row gives the display name, family, description, parameter rules, flags and an
 * optional validation function, and the static_assert keeps the row count equal to CommandCount.
 * Lookups by identifier index the array by position; lookups by name go through a hash map built
 * on first use. NearestCommandName proposes a spelling by a weighted edit distance over the table
 * names and any extra names given. The validation functions get an IValidationStep, read
 * parameters by number, may define variables, and report a problem through Fail.
 */
#include "setup/script/command_schema.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "setup/runtime/variable_manager.h"
#include "setup/script/script_validation.h"

namespace setup {
namespace {

using F = TParamForm;
using R = TParamRole;

// Message attached to the left operand of "If" and "Else If", and to the result parameters of
// "Find All Files", "Check Disk Space" and "Is MSI Setup Installed".
constexpr const char* VariableRequired = "Variable required";

// Rule builders, so that a row reads as a list of its parameters.
constexpr TParamRule P(int k, TParamForm form, const char* meaning) { return {k, form, meaning}; }
// A rule is brace-initialised in this order: parameter number, form, meaning, role, message, two
// bounds, choice list; each builder fills members only as far as it needs. Result gives a variable
// parameter with the result role and no message.
constexpr TParamRule Result(int k, const char* meaning) { return {k, F::Variable, meaning, R::Result}; }
// Differs from Result only in its role; the table uses it where the meaning says the variable may
// be left out, such as the answer variable of "MessageBox".
constexpr TParamRule OptionalResult(int k, const char* meaning) {
  return {k, F::Variable, meaning, R::OptionalResult};
}
// Has the same role as Result but adds a message; "Find All Files", "Check Disk Space" and "Is MSI
// Setup Installed" pass VariableRequired.
constexpr TParamRule RequiredResult(int k, const char* meaning, const char* message) {
  return {k, F::Variable, meaning, R::Result, message};
}
// Used by commands that rework a variable's current value, such as "Convert Case", "Convert Path",
// "Replace String" and "Extract Path".
constexpr TParamRule Existing(int k, const char* meaning) {
  return {k, F::Variable, meaning, R::ExistingVariable};
}
// Keeps the caller's form with the plain role and attaches a message, as for the dialog name of
// "Display Dialog" or the target folder of "Install Files".
constexpr TParamRule Required(int k, TParamForm form, const char* meaning, const char* message) {
  return {k, form, meaning, R::Plain, message};
}
// Always a number parameter with a minimum and a maximum; "Control Service" passes 0 .. 1 for its
// action and 0 .. 2 for when it acts.
constexpr TParamRule Range(int k, const char* meaning, std::int32_t minimum, std::int32_t maximum) {
  return {k, F::Number, meaning, R::Plain, nullptr, minimum, maximum};
}
// The choices travel as one text separated by "|", as the value types of "Write Registry" show;
// the bounds are set to 0 and -1.
constexpr TParamRule Choice(int k, TParamForm form, const char* meaning, const char* choices) {
  return {k, form, meaning, R::Plain, nullptr, 0, -1, choices};
}

// The operator is compared as exact text, so "05" or " 5" do not take the early exit, and both
// operands are then checked.
bool ValidateCondition(IValidationStep& step) {
  // Operator 5 asks whether the variable is defined: its operands need not name anything.
  if (step.Parameter(2) == "5") return true;
  const std::string left = step.Parameter(1);
  // Parameter 1 is the left operand and parameter 3 the right one; parameter 4, the negation, is
  // not checked.
  const std::string right = step.Parameter(3);
  // NamesDefined is asked here, but its answer is used only after the right operand has been
  // checked, so when both operands are undefined the message names the right one.
  const bool leftDefined = step.NamesDefined(left);
  const std::string rightName = VariableNameOf(right);
  // When VariableNameOf gives an empty name, the right operand is not checked at all.
  if (!rightName.empty() && !step.VariableExists(rightName))
    return step.Fail("Variable not defined: " + right);
  if (!leftDefined) return step.Fail("Variable not defined: " + left);
  return true;
}

bool ValidateGoToLabel(IValidationStep& step) {
  const std::string label = step.Parameter(1);
  // Thanks to the short-circuit of "||", Fail is reached only when IsLabel rejects the label, and
  // the result is whatever Fail returns.
  return step.IsLabel(label) || step.Fail("LABEL undefined: " + label);
}

bool ValidateSetVariable(IValidationStep& step) {
  // The variable is the name in front of the persistence marker.
  const std::string name = step.Parameter(1);
  // With no marker, find gives npos and substr(0, npos) keeps the whole name; otherwise everything
  // from the marker's first occurrence on is dropped before Define.
  step.Define(name.substr(0, name.find(PersistentVariableMarker)));
  return true;
}

bool ValidateEvaluateExpression(IValidationStep& step) {
  if (step.ExpressionParses(step.Parameter(1))) return true;
  // The help topic named in the message is the command's name from the table, so renaming its row
  // renames the topic in the message too.
  return step.Fail(std::string("Syntax error in expression. Please review the help topic \"") +
                   CommandName(TCommandId::EvaluateExpression) + "\" for the correct syntax.");
}

bool ValidateDeleteFiles(IValidationStep& step) {
  // In the table, parameters 3 and 4 are "delete at installation" and "delete at removal"; when
  // neither reads as true, the step fails.
  if (TextToBool(step.Parameter(3)) || TextToBool(step.Parameter(4))) return true;
  return step.Fail("At least one delete mode must be selected");
}

bool ValidateWebMediaBlock(IValidationStep& step) {
  const std::string name = step.Parameter(1);
  // The file-name check comes first and runs for an empty name as well; only a non-empty name then
  // needs parameter 2, the download addresses.
  if (!IsLegalFileName(name)) return step.Fail("Web Media Block name must be a legal file name");
  // Parameter 2 is checked only for being empty, not for the form of the addresses it holds.
  if (!name.empty() && step.Parameter(2).empty())
    return step.Fail("Web Media Block must have at least one download URL");
  return true;
}

// Shared meaning of the registry root parameter: "Write Registry" bounds it to 0 .. 4 through
// Range, while "Delete Registry", "Read Registry" and "Check Registry" take it as a plain number.
constexpr const char* RegistryRoot =
    "registry root: 0 classes root, 1 current user, 2 machine, 3 users, 4 current hardware configuration";

// One row per command, in the order of TCommandId.
// clang-format off
const TCommandSchema Schema[] = {
    // Blocks and jumps
    {TCommandId::If, "If", TCommandFamily::Blocks,
     "Runs the commands up to the next \"Else If\", \"Else\" or \"End\" when the condition holds.",
     {Required(1, F::Localized, "left operand: a variable, NAME or $NAME$", VariableRequired),
      P(2, F::Raw,
        "operator: 0 equal, 1 contains, 2 greater, 3 contains ignoring case, 4 equal ignoring case, "
        "5 the variable is defined, 6 higher version"),
      P(3, F::Localized, "right operand"), P(4, F::Truth, "negate the outcome")},
     NoFlags, ValidateCondition},
    {TCommandId::ElseIf, "Else If", TCommandFamily::Blocks,
     "Ends the branch that ran; otherwise tests its own condition as \"If\" does.",
     {Required(1, F::Localized, "left operand: a variable, NAME or $NAME$", VariableRequired),
      P(2, F::Raw, "operator, as for \"If\""), P(3, F::Localized, "right operand"),
      P(4, F::Truth, "negate the outcome")},
     NoFlags, ValidateCondition},
    {TCommandId::Else, "Else", TCommandFamily::Blocks,
     "Starts the branch that runs when no condition of the chain held.", {}},
    {TCommandId::End, "End", TCommandFamily::Blocks, "Closes an \"If\" chain or a \"Wizard Loop\".", {}},
    {TCommandId::WizardLoop, "Wizard Loop", TCommandFamily::Blocks,
     "Shows the dialogs up to its \"End\" as wizard pages: NEXT moves forward, BACK backward, CANCEL leaves.",
     {}},
    {TCommandId::GoToLabel, "GoTo Label", TCommandFamily::Blocks,
     "Continues at the label (letter case ignored), leaving every open block.", {P(1, F::Raw, "label name")},
     NoFlags, ValidateGoToLabel},
    {TCommandId::Label, "Label", TCommandFamily::Blocks,
     "A jump target; stands outside blocks and does nothing.", {P(1, F::Raw, "label name")}},
    {TCommandId::Comment, "Comment", TCommandFamily::Blocks,
     "A note; does nothing. Disabled commands are stored under this name.",
     {P(1, F::Raw, "note")}, WizardPage},
    {TCommandId::Ignore, "Ignore", TCommandFamily::Blocks,
     "Does nothing and is passed over by block matching.", {}, WizardPage},
    {TCommandId::CodeFoldingRegion, "Code Folding Region", TCommandFamily::Blocks,
     "Marks a region for editors; does nothing.", {}},

    // Variables and text
    {TCommandId::SetVariable, "Set Variable", TCommandFamily::Variables,
     "Assigns a value; ABORT, DRAV_TIMEOUT, PROGRESS and PROGRESSTEXT also act on the run.",
     {P(1, F::Raw, "variable name, optionally followed by $DRAV$DRAV$TRUE (persistent)"),
      P(2, F::Localized, "value")},
     NoFlags, ValidateSetVariable},
    {TCommandId::LocalizationVariable, "Localization Variable", TCommandFamily::Variables,
     "Assigns a value translated with the variable's own key.",
     {Result(1, "variable"), P(2, F::Raw, "value (translated with the key XLATEKEY$name$XLATEKEY)")}},
    {TCommandId::ConvertCase, "Convert Case", TCommandFamily::Variables,
     "Turns a variable's value into upper or lower case.",
     {Existing(1, "variable"), P(2, F::Truth, "TRUE: upper case, else lower case")}},
    {TCommandId::ConvertPath, "Convert Path", TCommandFamily::Variables,
     "Turns a variable's path into its short or long form.",
     {Existing(1, "variable holding a path"), P(2, F::Truth, "TRUE: short form, else long form")}},
    {TCommandId::ReplaceString, "Replace String", TCommandFamily::Variables,
     "Replaces text in a variable's value.",
     {Existing(1, "variable"), P(2, F::Expanded, "search text"), P(3, F::Expanded, "replacement"),
      P(4, F::Truth, "ignore letter case"), P(5, F::Truth, "replace all (else the first occurrence)")}},
    {TCommandId::ExtractPath, "Extract Path", TCommandFamily::Variables,
     "Replaces a variable's path by one of its parts.",
     {Existing(1, "variable holding a path"),
      P(2, F::Number,
        "0 name, 1 name without extension, 2 extension, 3 folder, 4 parent folder, 5 root, "
        "6 doubled backslashes reduced")}},
    {TCommandId::ParseString, "Parse String", TCommandFamily::Variables,
     "Splits a text at a pattern or a character count into two variables.",
     {P(1, F::TextPath, "text"), P(2, F::TextPath, "pattern, or a character count in modes 2 and 3"),
      Result(3, "left result variable"), Result(4, "right result variable"),
      P(5, F::Number, "0 first occurrence, 1 last occurrence, 2 left count, 3 right count"),
      P(6, F::Truth, "trim both results"), P(7, F::Truth, "ignore letter case")}},
    {TCommandId::Mathematics, "Mathematics", TCommandFamily::Variables,
     "Integer arithmetic, bit operations, character codes and a pseudo-random generator.",
     {P(1, F::Expanded, "operand A"), P(2, F::Expanded, "operand B"),
      P(3, F::RawNumber, "operation code 0 .. 15 (another text gives an empty result)"),
      Result(4, "result variable")}},
    {TCommandId::GetEnvironment, "Get Environment", TCommandFamily::Variables,
     "Reads an environment variable, or the whole environment.",
     {P(1, F::Expanded, "environment variable name; empty: the whole environment"),
      Result(2, "result variable")}},
    {TCommandId::GetTemporaryFile, "Get Temporary File", TCommandFamily::Variables,
     "Creates an empty temporary file in TEMPDIR and stores its path.", {Result(1, "result variable")}},

    // Expressions
    {TCommandId::EvaluateExpression, "Evaluate Expression", TCommandFamily::Expressions,
     "Evaluates comparisons joined by \"and\", \"or\" and brackets: TRUE, FALSE or ERROR.",
     {P(1, F::Expression, "expression"), Result(2, "result variable")}, NoFlags, ValidateEvaluateExpression},

    // Text and INI files
    {TCommandId::ReadFromTextFile, "Read from Text File", TCommandFamily::TextFiles,
     "Reads the next line (or, with #READALL\\, every remaining line) of a text file.",
     {P(1, F::Expanded, "file; prefix #READALL\\ reads every remaining line"), Result(2, "line variable"),
      Result(3, "end-of-file variable (optional)")}},
    {TCommandId::WriteToTextFile, "Write to Text File", TCommandFamily::TextFiles,
     "Appends a line to a text file, or inserts it at the top.",
     {P(1, F::Path, "file"), P(2, F::Expanded, "line"), P(3, F::ExpandedTruth, "insert at the top")}},
    {TCommandId::GetIniFileSettings, "Get INI File Settings", TCommandFamily::TextFiles,
     "Reads a value of an INI file.",
     {Result(1, "result variable"), P(2, F::Path, "INI file"), P(3, F::TextPath, "section"),
      P(4, F::TextPath, "key")}},

    // Messages and notification area
    {TCommandId::MessageBox, "MessageBox", TCommandFamily::Messages,
     "Shows a message box (not in silent runs) and stores the answer.",
     {P(1, F::Localized, "title"), P(2, F::Localized, "text"),
      P(3, F::Number, "icon: 0 information, 1 question, 2 warning, 3 error"),
      P(4, F::Number,
        "buttons: 0 Abort/Retry/Ignore, 1 OK, 2 OK/Cancel, 3 Retry/Cancel, 4 Yes/No, 5 Yes/No/Cancel"),
      OptionalResult(5, "answer variable (optional)")}},
    {TCommandId::MessageBalloon, "MessageBalloon", TCommandFamily::Messages,
     "Shows a balloon at the notification-area icon (not in silent runs).",
     {P(1, F::Localized, "title"), P(2, F::Localized, "text"),
      P(3, F::Number, "icon: 0 information, 1 warning, 2 error"), P(4, F::Expanded, "seconds, 10 .. 30")}},
    {TCommandId::SystemTray, "System Tray", TCommandFamily::Messages,
     "Minimises to the notification area, shows or removes the icon, restores the window.",
     {P(1, F::Raw, "TRUE: minimise to the notification area"), P(2, F::Raw, "TRUE: show the icon only"),
      P(3, F::Raw, "TRUE: restore the window"), P(4, F::Raw, "TRUE: remove the icon")}},

    // Ending the run
    {TCommandId::TerminateInstall, "Terminate Install", TCommandFamily::Ending,
     "Ends the run; the exit code stays as it is.", {}},
    {TCommandId::TerminateWithExitCode, "Terminate with Exit Code", TCommandFamily::Ending,
     "Ends the run with an exit code.", {P(1, F::Expanded, "exit code (0 when not a number)")}},
    {TCommandId::RebootComputer, "Reboot Computer", TCommandFamily::Ending,
     "Restarts the machine and ends the run.", {}},
    {TCommandId::RebootAndResume, "Reboot and Resume", TCommandFamily::Ending,
     "Registers the setup to run again after the restart, then restarts the machine.", {}},

    // Dialogs
    {TCommandId::DisplayDialog, "Display Dialog", TCommandFamily::Dialogs,
     "Shows one of the author's dialogs, modal or modeless, and stores how it was left.",
     {Required(1, F::Raw, "dialog name", "Dialog name not specified"),
      OptionalResult(2, "result variable (optional): NEXT, BACK, CANCEL, NOTMODAL or a control name"),
      P(3, F::Truth, "modal"),
      {4, F::Variable, "condition variable (optional)", R::OptionalExistingVariable},
      P(6, F::Truth, "the condition value for which the dialog is passed over")},
     WizardPage},
    {TCommandId::HideDialog, "Hide Dialog", TCommandFamily::Dialogs, "Hides the dialog shown.", {}},

    // Deferred system changes: the installer service carries them out at "Apply Changes".
    {TCommandId::WriteRegistry, "Write Registry", TCommandFamily::DeferredChanges, "Writes a registry value.",
     {Range(1, RegistryRoot, 0, 4), P(2, F::TextPath, "key"),
      P(3, F::TextPath, "value name (passed when it holds a reference)"),
      P(4, F::TextPath, "data (passed when it holds a reference)"),
      Choice(5, F::TextPath, "type (passed when it holds a reference)",
             "REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_QWORD|REG_BINARY|REG_MULTI_SZ")},
     Deferred | ParametersComplete},
    {TCommandId::CreateFileType, "Create File Type", TCommandFamily::DeferredChanges,
     "Registers a file type and the command that opens it.",
     {P(1, F::LocalizedTextPath, "identifier (passed)"), P(2, F::TextPath, "extension (passed)"),
      P(3, F::LocalizedTextPath, "description (passed)"), P(4, F::TextPath, "command (passed)"),
      P(5, F::Path, "icon (passed)")},
     Deferred | ParametersComplete},
    {TCommandId::AdvertisedFileType, "Advertised File Type", TCommandFamily::DeferredChanges,
     "Registers a file type that the installer service completes on first use.",
     {P(1, F::Localized, "identifier"), P(2, F::TextPath, "extension"), P(3, F::Localized, "description"),
      P(4, F::TextPath, "command"), P(5, F::Path, "icon")},
     Deferred},
    {TCommandId::CreateFolder, "Create Folder", TCommandFamily::DeferredChanges, "Creates a folder.",
     {P(1, F::Path, "folder (passed)")}, Deferred | ParametersComplete},
    {TCommandId::CreateShortcut, "Create Shortcut", TCommandFamily::DeferredChanges,
     "Creates a menu or desktop entry.",
     {P(1, F::Path, "target (passed)"), P(2, F::Localized, "name"), P(3, F::Path, "folder (passed)"),
      P(4, F::Localized, "description"), P(5, F::TextPath, "arguments (passed)"),
      P(6, F::Path, "working folder (passed)"), P(7, F::Path, "icon"),
      P(8, F::Raw, "...|application identity"), P(9, F::Raw, "...|pin flags")},
     Deferred | ParametersComplete},
    {TCommandId::AdvertisedShortcut, "Advertised Shortcut", TCommandFamily::DeferredChanges,
     "Creates a menu or desktop entry that the installer service completes on first use.",
     {P(1, F::Path, "target (passed)"), P(2, F::Localized, "name"), P(3, F::Path, "folder (passed)"),
      P(4, F::Localized, "description"), P(5, F::TextPath, "arguments (passed)"),
      P(6, F::Path, "working folder (passed)"), P(7, F::Path, "icon"),
      P(8, F::Raw, "...|application identity"), P(9, F::Raw, "...|pin flags")},
     Deferred | ParametersComplete},
    {TCommandId::CopyMoveLocalFiles, "Copy/Move Local Files", TCommandFamily::DeferredChanges,
     "Copies or moves files on the machine.",
     {P(1, F::Path, "source (passed)"), P(2, F::Truth, "TRUE: move, else copy"),
      P(3, F::Path, "target (passed)")},
     Deferred | ParametersComplete},
    {TCommandId::DeleteFiles, "Delete Files", TCommandFamily::DeferredChanges,
     "Deletes files at installation or at removal.",
     {P(1, F::Path, "file, folder or mask (passed)"), P(3, F::Truth, "delete at installation"),
      P(4, F::Truth, "delete at removal")},
     Deferred | ParametersComplete, ValidateDeleteFiles},
    {TCommandId::EditIniFile, "Edit INI File", TCommandFamily::DeferredChanges, "Changes an INI file.",
     {P(1, F::Path, "file (passed)"), Range(2, "action: 0 set the value, 1 add a line, 2 remove", 0, 2),
      P(3, F::Truth, "undo at removal"), P(4, F::TextPath, "section (passed)"),
      P(5, F::TextPath, "key (passed)"),
      P(6, F::TextPath, "value (passed)")},
     Deferred | ParametersComplete},
    {TCommandId::SetEnvironment, "Set Environment", TCommandFamily::DeferredChanges,
     "Sets an environment variable for later sessions.",
     {P(1, F::Expanded, "name"), P(2, F::TextPath, "value (passed)"),
      Range(3, "0 set, 1 append, 2 prepend", 0, 2),
      P(4, F::Truth, "TRUE: for every user, else for the user")},
     Deferred | ParametersComplete},
    {TCommandId::InstallFiles, "Install Files", TCommandFamily::DeferredChanges,
     "Installs files of the file table from the command's media folder.",
     {P(1, F::Path, "source below the media folder: file, folder or mask"), P(2, F::Expanded, "component"),
      Required(3, F::Path, "target folder",
               "A target folder must be specified for files that are being installed.\r"
               "The value $TARGETDIR$ represents the destination folder chosen by the user.")},
     Deferred | NeedsData | ParametersComplete},
    {TCommandId::InstallAssembly, "Install Assembly", TCommandFamily::DeferredChanges,
     "Installs a .NET assembly (no effect on Linux).", {}, Deferred | NeedsData},
    {TCommandId::ControlService, "Control Service", TCommandFamily::DeferredChanges,
     "Starts or stops a service at installation or removal.",
     {P(1, F::LocalizedTextPath, "service (passed)"), Range(2, "action: 0 start, 1 stop (passed)", 0, 1),
      Range(3, "when: 0 at installation, 1 at removal, 2 both", 0, 2),
      P(4, F::Truth, "wait for the service")},
     Deferred | ParametersComplete},
    {TCommandId::CreateOdbcDsn, "Create ODBC DSN", TCommandFamily::DeferredChanges,
     "Creates an ODBC data source (no effect on Linux).", {}, Deferred},
    {TCommandId::InstallOdbcDriver, "Install ODBC Driver", TCommandFamily::DeferredChanges,
     "Installs an ODBC driver (no effect on Linux).", {}, Deferred | NeedsData},
    {TCommandId::InstallService, "Install Service", TCommandFamily::DeferredChanges,
     "Installs a service.",
     {P(1, F::Path, "program"), P(2, F::TextPath, "service name (passed)"),
      P(4, F::LocalizedTextPath, "display name (passed)"), P(5, F::LocalizedTextPath, "description (passed)"),
      P(6, F::LocalizedTextPath, "text passed ninth"), P(9, F::LocalizedTextPath, "text passed fourth"),
      P(10, F::LocalizedTextPath, "dependencies, \"~\": none (passed)"),
      P(13, F::TextPath, "account (passed)"),
      P(14, F::TextPath, "password (passed)"), P(15, F::TextPath, "arguments (passed)")},
     Deferred | ParametersComplete},

    // Applying changes and product state
    {TCommandId::ApplyChanges, "Apply Changes", TCommandFamily::ApplyingChanges,
     "Hands the switched-on changes to the installer service, then caches and registers the product.",
     {P(1, F::Raw, "progress dialog"),
      OptionalResult(2, "result variable: COMPLETE, REBOOT, CANCEL or ERROR"),
      P(3, F::Truth, "install"), P(4, F::Truth, "remove")}},
    {TCommandId::ApplyPatch, "Apply Patch", TCommandFamily::ApplyingChanges,
     "Applies the patch beside the installation database.",
     {OptionalResult(1, "result variable: COMPLETE, REBOOT, CANCEL or ERROR")}},
    {TCommandId::TransformInstance, "Transform Instance", TCommandFamily::ApplyingChanges,
     "Gives a new instance fresh product and revision codes.", {}},
    {TCommandId::SaveFeatureSelections, "Save Feature Selections", TCommandFamily::ApplyingChanges,
     "Saves the component selection and the persistent variables to a file.", {P(1, F::Path, "file")}},
    {TCommandId::LoadFeatureSelections, "Load Feature Selections", TCommandFamily::ApplyingChanges,
     "Merges a saved component selection and persistent variables.", {P(1, F::Path, "file")}},

    // Components
    {TCommandId::DefineComponent, "Define Component", TCommandFamily::Components,
     "Defines a component, or brings a deleted one back.",
     {P(1, F::Localized, "component"), P(2, F::Truth, "selected"), P(3, F::Localized, "description")}},
    {TCommandId::DeleteComponent, "Delete Component", TCommandFamily::Components,
     "Removes a component from the setup.", {P(1, F::Localized, "component")}},
    {TCommandId::GetComponentState, "Get Component State", TCommandFamily::Components,
     "Stores whether a component is selected.",
     {P(1, F::Localized, "component"), OptionalResult(2, "result variable")}},
    {TCommandId::GetComponentSpace, "Get Component Space", TCommandFamily::Components,
     "Stores a component's size, or the space the selection needs.",
     {P(1, F::Localized, "component; empty: the space required"), OptionalResult(2, "result variable")}},
    {TCommandId::SetComponentState, "Set Component State", TCommandFamily::Components,
     "Selects or deselects a component.", {P(1, F::Localized, "component"), P(2, F::Truth, "selected")}},
    {TCommandId::SetComponentSpace, "Set Component Space", TCommandFamily::Components,
     "Sets a component's size.", {P(1, F::Localized, "component"), P(2, F::Expanded, "size in bytes")}},
    {TCommandId::SetComponentChoice, "Set Component Choice", TCommandFamily::Components,
     "Lets the user change a component's selection, or not.",
     {P(1, F::Localized, "component"), P(2, F::Truth, "the user may change the selection")}},
    {TCommandId::SetComponentVisibility, "Set Component Visibility", TCommandFamily::Components,
     "Shows or hides a component in the dialogs.",
     {P(1, F::Localized, "component"), P(2, F::Truth, "visible")}},

    // Programs, plug-ins and media
    {TCommandId::RunProgram, "Run Program", TCommandFamily::Programs,
     "Starts a program and stores its exit code.",
     {P(1, F::Path, "program"), P(2, F::Truth, "hidden"), P(3, F::TextPath, "arguments"),
      P(4, F::Truth, "wait"), OptionalResult(5, "exit-code variable (optional)")}},
    {TCommandId::RunProgramAs, "Run Program As", TCommandFamily::Programs,
     "Starts a program as another user and stores its exit code.",
     {P(1, F::Path, "program"), P(2, F::Path, "working folder"), P(3, F::TextPath, "arguments"),
      P(4, F::Number, "window: 0 normal, 1 hidden, 2 maximised, 3 minimised, 4 minimised without activation"),
      P(5, F::TextPath, "user name; $DRAV_UAC$: the desktop's user"), P(6, F::TextPath, "password"),
      P(7, F::TextPath, "domain"), OptionalResult(8, "exit-code variable (optional)"), P(9, F::Truth, "wait"),
      P(10, F::TextPath, "environment: NAME=value lines")}},
    {TCommandId::RunLightModeSetup, "Run Light Mode Setup", TCommandFamily::Programs,
     "Runs a compiled script without an engine of its own, lending it this engine.",
     {P(1, F::Path, "setup payload file"), Result(2, "exit-code variable"), P(3, F::TextPath, "arguments"),
      P(4, F::Truth, "wait")}},
    {TCommandId::Extract7ZipArchive, "Extract 7Zip Archive", TCommandFamily::Programs,
     "Extracts an archive into a folder.",
     {P(1, F::Path, "archive"), P(2, F::Path, "target folder"),
      Result(3, "result variable (optional): SUCCESS or the error"), P(4, F::Expanded, "archive password"),
      P(5, F::Truth, "flag A"), P(6, F::Truth, "flag B")}},
    {TCommandId::FindAllFiles, "Find All Files", TCommandFamily::Programs,
     "Lists the files (and folders) matching a mask, joined by \"|\".",
     {P(1, F::Path, "folder and file mask"), P(2, F::Truth, "descend into sub-folders"),
      P(3, F::Truth, "list folders too"), RequiredResult(4, "result variable", VariableRequired)}},
    {TCommandId::DeleteFilesRecursive, "Delete Files Recursive", TCommandFamily::Programs,
     "Deletes the files matching a mask and the folders below, at once.",
     {P(1, F::Path, "folder and file mask")}},
    {TCommandId::WebMediaBlock, "Web Media Block", TCommandFamily::Programs,
     "Names the web media archive and its download addresses for the commands that follow.",
     {P(1, F::Raw, "block name (a file name)"), P(2, F::Expanded, "download addresses, one per line")},
     NoFlags, ValidateWebMediaBlock},

    // Platform services
    {TCommandId::CreateShare, "Create Share", TCommandFamily::PlatformServices,
     "Shares a folder or a printer on the network (Samba user share, CUPS).",
     {P(1, F::TextPath, "folder (holds \\, / or :) or printer, optionally followed by |computer"),
      P(2, F::Localized, "share name"), P(3, F::Localized, "remark")}},
    {TCommandId::DeleteShare, "Delete Share", TCommandFamily::PlatformServices, "Removes a network share.",
     {P(1, F::Localized, "share name, optionally followed by |computer")}},
    {TCommandId::SetAccessControl, "Set Access Control", TCommandFamily::PlatformServices,
     "Changes the access list of a file or folder (POSIX ACL); shares, registry keys, services and printers keep none.",
     {P(1, F::Localized, "object"), P(2, F::Truth, "everyone"), P(3, F::Truth, "the user running the setup"),
      P(4, F::Truth, "authenticated users"), P(5, F::Truth, "the account of parameter 6"),
      P(6, F::Localized, "account: a name or an identifier S-1-..."), P(7, F::Truth, "read and execute"),
      P(8, F::Truth, "full control"), P(9, F::Truth, "add entries for the trustees"),
      P(10, F::Truth, "else: empty the list"), P(11, F::Truth, "else: remove the list"),
      P(12, F::Truth, "the object is a file or folder"), P(13, F::Truth, "... a network share"),
      P(14, F::Truth, "... a registry key"), P(15, F::Truth, "... a service"), P(16, F::Truth, "... a printer")}},
    {TCommandId::DeleteRegistry, "Delete Registry", TCommandFamily::PlatformServices,
     "Deletes a registry value, or a key with its sub-keys, at once.",
     {P(1, F::Number, RegistryRoot), P(2, F::TextPath, "key"), P(3, F::TextPath, "value name"),
      P(4, F::Truth, "delete the key")}},
    {TCommandId::TerminateProgram, "Terminate Program", TCommandFamily::PlatformServices,
     "Asks up to ten top-level windows whose class and title contain the texts to close (X11).",
     {P(1, F::TextPath, "window class text"), P(2, F::TextPath, "window title text")}},
    {TCommandId::ScheduleTask, "Schedule Task", TCommandFamily::PlatformServices,
     "Creates or replaces a scheduled task (systemd timer).",
     {P(1, F::Localized, "task name"), P(2, F::TextPath, "computer; empty: this one"),
      P(3, F::TextPath, "TRUE: at system start"), P(4, F::TextPath, "TRUE: at logon"),
      P(5, F::TextPath, "TRUE: weekly or daily"), P(6, F::TextPath, "day: monday .. sunday, or every day"),
      P(7, F::TextPath, "start date: M/D/YYYY [H:MM[:SS] [AM|PM]]"),
      P(8, F::TextPath, "TRUE: only when connected to the network"),
      P(9, F::TextPath, "TRUE: interactive|only while logged on (empty: TRUE)"), P(10, F::Path, "working folder"),
      P(11, F::Path, "program"), P(12, F::TextPath, "parameters"), P(13, F::TextPath, "account"),
      P(14, F::TextPath, "password (never stored)")}},
    {TCommandId::DeleteScheduledTask, "Delete Scheduled Task", TCommandFamily::PlatformServices,
     "Deletes a scheduled task.", {P(1, F::TextPath, "task name"), P(2, F::TextPath, "computer; empty: this one")}},
    {TCommandId::RegisterLibrary, "Register Library", TCommandFamily::PlatformServices,
     "Registers or unregisters a library (its DllRegisterServer entry point) or a program (/regserver).",
     {P(1, F::Path, "file"), P(2, F::Truth, "register (else unregister)"),
      OptionalResult(3, "result variable: TRUE or FALSE")}},
    {TCommandId::RegisterAssembly, "Register Assembly", TCommandFamily::PlatformServices,
     "Registers a .NET assembly (no .NET on Linux: a setup-log line).",
     {P(1, F::TextPath, "assembly|register|code base")}},
    {TCommandId::RemoveAssemblies, "Remove Assemblies", TCommandFamily::PlatformServices,
     "Removes the package's .NET assemblies (no .NET on Linux: a setup-log line).", {}},
    {TCommandId::GenerateNativeImages, "Generate Native Images", TCommandFamily::PlatformServices,
     "Compiles a .NET assembly ahead of time (no .NET on Linux: a setup-log line).",
     {P(1, F::TextPath, "assembly|install (empty: TRUE)")}},
    {TCommandId::RunDotNetInstallerClass, "Run .NET Installer Class", TCommandFamily::PlatformServices,
     "Runs a .NET installer class (no .NET on Linux: a setup-log line).",
     {P(1, F::Expanded, "assembly"), P(2, F::Truth, "install (else uninstall)")}},
    {TCommandId::Set64BitMode, "Set 64 Bit Mode", TCommandFamily::PlatformServices,
     "Sets the package's processor platform; the last of the three that is TRUE wins.",
     {P(1, F::TextPath, "TRUE: Win32"), P(2, F::TextPath, "TRUE: ia64"), P(3, F::TextPath, "TRUE: x64")}},
    {TCommandId::IisAnonymousUser, "IIS Anonymous User", TCommandFamily::PlatformServices,
     "Stores the web server's anonymous user (no web server to configure on Linux: empty).",
     {OptionalResult(1, "result variable")}},
    {TCommandId::GetIisSiteList, "Get IIS Site List", TCommandFamily::PlatformServices,
     "Stores the web server's sites joined by $NEWLINE$ (on Linux: empty).", {Result(1, "result variable")}},
    {TCommandId::GetIisSiteIndex, "Get IIS Site Index", TCommandFamily::PlatformServices,
     "Stores the number of a web site (on Linux: empty).",
     {P(1, F::Localized, "site description"), Result(2, "result variable")}},
    {TCommandId::GetIisProperty, "Get IIS Property", TCommandFamily::PlatformServices,
     "Stores a property of a web site or virtual folder (on Linux: !ERROR!).",
     {P(1, F::Truth, "TRUE: the site, else the virtual folder"), P(3, F::TextPath, "site number"),
      P(4, F::TextPath, "virtual path"), P(5, F::TextPath, "property"), Result(6, "result variable")}},
    {TCommandId::SetIisProperty, "Set IIS Property", TCommandFamily::PlatformServices,
     "Sets a property of a web site or virtual folder (on Linux: a setup-log line).",
     {P(1, F::Truth, "TRUE: the site, else the virtual folder"), P(3, F::TextPath, "site number"),
      P(4, F::TextPath, "virtual path"), P(5, F::TextPath, "property"), P(6, F::TextPath, "value")}},
    {TCommandId::CreateIisSite, "Create IIS Site", TCommandFamily::PlatformServices,
     "Creates or updates a web site (on Linux: a setup-log line).",
     {P(1, F::Localized, "site description"), P(2, F::TextPath, "site number (not a number: a free one)"),
      P(3, F::TextPath, "IP address"), P(4, F::TextPath, "host header"), P(5, F::TextPath, "port"),
      P(6, F::TextPath, "secure port"), P(7, F::Number, "connection time-out"),
      P(8, F::Truth, "keep connections alive"), P(9, F::Truth, "logging"), P(10, F::Truth, "enable ASP"),
      P(11, F::Truth, "enable *.exe"), P(12, F::Truth, "unlimited connections"),
      P(13, F::Truth, "library route only"), P(14, F::Number, "maximum connections"),
      P(15, F::Number, "server size")}},
    {TCommandId::CreateVirtualFolder, "Create Virtual Folder", TCommandFamily::PlatformServices,
     "Creates or updates a virtual folder of a web site (on Linux: a setup-log line).",
     {P(1, F::Localized, "virtual path"), P(2, F::Path, "physical folder"), P(3, F::Truth, "access source"),
      P(4, F::Truth, "read"), P(5, F::Truth, "write"), P(6, F::Truth, "folder browsing"),
      P(7, F::Truth, "log visits"), P(8, F::Truth, "content indexed"),
      P(9, F::TextPath, "application 0-3|pool or friendly name"),
      P(10, F::TextPath, "execute rights 0-2|ASP.NET version 0-3"), P(11, F::Truth, "default document"),
      P(12, F::Localized, "default documents"), P(13, F::Localized, "document footer"),
      P(14, F::Truth, "anonymous"), P(15, F::Truth, "integrated"), P(16, F::Truth, "basic"),
      P(17, F::TextPath, "MIME map: extension=type, ..."), P(18, F::Number, "site number")}},
    {TCommandId::DeleteIisSite, "Delete IIS Site", TCommandFamily::PlatformServices,
     "Deletes a web site (on Linux: a setup-log line).", {P(1, F::TextPath, "site number")}},
    {TCommandId::DeleteVirtualFolder, "Delete Virtual Folder", TCommandFamily::PlatformServices,
     "Deletes a virtual folder (on Linux: a setup-log line).",
     {P(1, F::TextPath, "site number"), P(2, F::TextPath, "virtual path")}},
    {TCommandId::ControlIisSite, "Control IIS Site", TCommandFamily::PlatformServices,
     "Starts, stops, pauses or continues a web site (on Linux: a setup-log line).",
     {P(1, F::TextPath, "site number"), P(2, F::Number, "0 start, 1 stop, 2 pause, 3 continue")}},

    // System queries
    {TCommandId::CheckProcess, "Check Process", TCommandFamily::SystemQueries,
     "Stores whether a running program has that file name (letter case ignored; a path never matches).",
     {P(1, F::Expanded, "program file name"), OptionalResult(2, "result variable: TRUE or FALSE")}},
    {TCommandId::CheckService, "Check Service", TCommandFamily::SystemQueries,
     "Stores a service's state (systemd unit).",
     {P(1, F::Expanded, "service"), P(2, F::Expanded, "computer; empty: this one"),
      OptionalResult(3, "result variable: STOPPED, STARTING, STOPPING, RUNNING, CONTINUE_PENDING, "
                        "PAUSE_PENDING, PAUSED or NOTINSTALLED")}},
    {TCommandId::ReadRegistry, "Read Registry", TCommandFamily::SystemQueries,
     "Stores a registry value (empty when the key or value is missing).",
     {Result(1, "result variable"), P(2, F::Number, RegistryRoot), P(3, F::TextPath, "key"),
      P(4, F::TextPath, "value name")}},
    {TCommandId::CheckRegistry, "Check Registry", TCommandFamily::SystemQueries,
     "Stores a registry value, or NO$KEY, NO$VALUE or READ$ERROR.",
     {Result(1, "result variable"), P(2, F::Number, RegistryRoot), P(3, F::TextPath, "key"),
      P(4, F::TextPath, "value name")}},
    {TCommandId::GetOsOrSpLevel, "Get OS or SP Level", TCommandFamily::SystemQueries,
     "Stores a word for the operating system, or the service pack number (on Linux: UNKNOWN, 0).",
     {Result(1, "result variable"), P(2, F::Truth, "TRUE: the system, else the service pack")}},
    {TCommandId::GetSystemSettings, "Get System Settings", TCommandFamily::SystemQueries,
     "Stores a fact about the machine selected by a code (above 81: nothing).",
     {Result(1, "result variable"), P(2, F::Number, "setting code 0 .. 81")}},
    {TCommandId::GetFolderLocation, "Get Folder Location", TCommandFamily::SystemQueries,
     "Stores a standard folder selected by a code, with a trailing /; empty when the system has none.",
     {Result(1, "result variable"), P(2, F::Number, "folder code 0 .. 28"), P(3, F::Truth, "for every user")}},
    {TCommandId::DoesFileFolderExist, "Does File/Folder Exist", TCommandFamily::SystemQueries,
     "Stores whether a file or a folder exists.",
     {Result(1, "result variable"), P(2, F::Path, "path"), P(3, F::Truth, "TRUE: a file, else a folder")}},
    {TCommandId::CheckDiskSpace, "Check Disk Space", TCommandFamily::SystemQueries,
     "Stores the free or the total bytes of the volume holding a path (or its deepest existing folder).",
     {RequiredResult(1, "result variable", VariableRequired), P(2, F::Path, "path"),
      P(3, F::Truth, "TRUE: free for the user, else total")}},
    {TCommandId::IsMsiSetupInstalled, "Is MSI Setup Installed", TCommandFamily::SystemQueries,
     "Stores whether the installer service knows the product as installed.",
     {P(1, F::TextPath, "product code"), RequiredResult(2, "result variable", VariableRequired)}},
    {TCommandId::CheckFileVersion, "Check File Version", TCommandFamily::SystemQueries,
     "Stores whether a file's version is higher than another file's or a given version.",
     {Result(1, "result variable"), P(2, F::Path, "file"),
      P(3, F::Truth, "TRUE: compare with file 4, else text 5"), P(4, F::Path, "reference file"),
      P(5, F::Expanded, "reference version")}},
    {TCommandId::GetFileVersion, "Get File Version", TCommandFamily::SystemQueries,
     "Stores a file's version as four numbers (empty when it has none).",
     {P(1, F::Path, "file"), Result(2, "result variable")}},
};
// clang-format on

static_assert(sizeof(Schema) / sizeof(Schema[0]) == CommandCount, "one schema row per command identifier");

// Built once, on the first lookup, by a function-local static whose initialisation the language
// makes thread-safe. The keys view the table's string literals, which live as long as the program,
// so no name is copied. Lookups are exact, letter case and blanks included.
const std::unordered_map<std::string_view, TCommandId>& NameIndex() {
  static const std::unordered_map<std::string_view, TCommandId> index = [] {
    std::unordered_map<std::string_view, TCommandId> map;
    // Rows are added in identifier order, and emplace keeps an existing key, so a name that
    // appeared twice would map to its earlier identifier.
    for (const TCommandSchema& row : Schema) map.emplace(row.Name, row.Id);
    return map;
  }();
  return index;
}

// Only A to Z are folded, so every other byte, including those above 127, compares exactly; unlike
// std::tolower, this does not depend on the locale.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Edit distance with transpositions; letter case and blanks count a little less than other
// mistakes, so "Set variable" is nearer to "Set Variable" than any other name. Three rows of the
// table are enough.
int Distance(std::string_view a, std::string_view b) {
  // Costs are doubled so that a case-only change can cost 1, while an insertion, a deletion, any
  // other change or a swap of neighbours costs 2. "Set variable" against "Set Variable" gives 1;
  // "GoTo Lable" against "GoTo Label" gives 2, through one swap.
  const std::size_t m = b.size();
  // Keeps three rows: before holds row i - 2 for the swap test, previous holds row i - 1, and
  // current is the row being filled; no cell looks back more than two rows.
  std::vector<int> before(m + 1), previous(m + 1), current(m + 1);
  // Row 0 is the cost of building each prefix of b from nothing: j insertions at 2 each.
  for (std::size_t j = 0; j <= m; ++j) previous[j] = static_cast<int>(j) * 2;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Column 0 is the cost of removing the first i letters of a: i deletions at 2 each.
    current[0] = static_cast<int>(i) * 2;
    for (std::size_t j = 1; j <= m; ++j) {
      // For example, 'v' against 'V' costs 1, while 'v' against 'w' costs 2.
      const int change = a[i - 1] == b[j - 1] ? 0 : FoldAscii(a[i - 1]) == FoldAscii(b[j - 1]) ? 1 : 2;
      // The three choices are deleting a letter of a, inserting a letter of b, or matching or
      // changing the current pair.
      current[j] = std::min({previous[j] + 2, current[j - 1] + 2, previous[j - 1] + change});
      // A swap of neighbours is recognised only between exactly equal bytes, and it costs 2
      // counted from row i - 2; "Lable" against "Label" uses it at the last pair.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 2);
    }
    // The two swaps rotate the rows without copying: before takes row i - 1, previous takes row i,
    // and current gets the oldest buffer, which the next pass fully overwrites.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  // After the last rotation, previous holds the final row; for an empty a the loop never runs, and
  // the result is twice the length of b.
  return previous[m];
}

}  // namespace

// Searches by each rule's own number rather than by position, because rows skip numbers: "Delete
// Files" has rules 1, 3 and 4, so Rule(2) gives nullptr.
const TParamRule* TCommandSchema::Rule(int k) const {
  for (const TParamRule& rule : Parameters)
    if (rule.Index == k) return &rule;
  return nullptr;
}

// Gives the ordinal of parameter k among the row's translatable parameters, counted in the row's
// order, or 0 when k is not translatable or has no rule. For "Create File Type", rule 3 is the
// second translatable one after rule 1, so LocalizeNumber(3) is 2 and LocalizeNumber(2) is 0.
int TCommandSchema::LocalizeNumber(int k) const {
  int n = 0;
  // The loop stops at rule k, so translatable rules listed after it are never counted.
  for (const TParamRule& rule : Parameters) {
    const bool translatable =
        rule.Form == TParamForm::Localized || rule.Form == TParamForm::LocalizedTextPath;
    if (translatable) ++n;
    if (rule.Index == k) return translatable ? n : 0;
  }
  return 0;
}

// Returns the whole table, in identifier order, for callers that walk every command.
std::span<const TCommandSchema> CommandSchemas() { return Schema; }

// Indexes by the identifier's value, which relies on one row per identifier in TCommandId order;
// id must lie within the table.
const TCommandSchema& CommandSchema(TCommandId id) { return Schema[static_cast<std::size_t>(id)]; }

// The name is a string literal of the table and stays valid for the whole run.
const char* CommandName(TCommandId id) { return CommandSchema(id).Name; }

// Matches exactly, letter case included: "set variable" gives TCommandId::None, and only
// NearestCommandName tolerates mistakes.
TCommandId FindCommandId(std::string_view name) {
  const auto& index = NameIndex();
  const auto found = index.find(name);
  // The map stores the identifier, not the row, so callers that need the row go through
  // CommandSchema, as FindCommandSchema does.
  return found == index.end() ? TCommandId::None : found->second;
}

// Returns nullptr for an unknown name, and otherwise a pointer into the static table.
const TCommandSchema* FindCommandSchema(std::string_view name) {
  const TCommandId id = FindCommandId(name);
  return id == TCommandId::None ? nullptr : &CommandSchema(id);
}

// Picks the candidate with the smallest Distance, taking the table names first and then moreNames;
// on a tie the candidate met first stays, because only a strictly smaller distance replaces it.
std::string NearestCommandName(std::string_view name, std::span<const std::string> moreNames) {
  std::string_view nearest;
  // best is read only after nearest has been set, so its starting value of 0 is never compared.
  int best = 0;
  // Up to about one mistake in four letters (a change counts 2, a change of letter case 1).
  const int limit = std::max<int>(2, static_cast<int>(name.size()) / 2);
  // For "Set variable", 12 letters, the limit is max(2, 6) = 6; "Set Variable" has the same length
  // and distance 1, so it is chosen. For an empty name the limit is 2, and only candidates of at
  // most one letter pass the length test.
  auto consider = [&](std::string_view candidate) {
    const int lengths = static_cast<int>(name.size() > candidate.size() ? name.size() - candidate.size()
                                                                        : candidate.size() - name.size());
    // Each letter missing or added costs 2 in Distance, so twice the length difference is a lower
    // bound on the distance; a candidate skipped here could not come within the limit, and
    // Distance never runs for it.
    if (lengths * 2 > limit) return;  // too many letters missing or added
    const int distance = Distance(name, candidate);
    if (nearest.empty() || distance < best) {
      nearest = candidate;
      best = distance;
    }
  };
  for (const TCommandSchema& row : Schema) consider(row.Name);
  // Extra names come after the table, so an extra name wins only with a distance strictly smaller
  // than that of every command name.
  for (const std::string& other : moreNames) consider(other);
  // When no candidate passed the length test, or the best distance is above the limit, the result
  // is an empty text.
  return !nearest.empty() && best <= limit ? std::string(nearest) : std::string();
}

// Gives the display headings for the families, matching the table's grouping; a value outside the
// enumeration falls through the switch to "".
const char* FamilyName(TCommandFamily family) {
  switch (family) {
    case TCommandFamily::Blocks:
      return "Blocks and jumps";
    case TCommandFamily::Variables:
      return "Variables and text";
    case TCommandFamily::Expressions:
      return "Expressions";
    case TCommandFamily::TextFiles:
      return "Text and INI files";
    case TCommandFamily::Messages:
      return "Messages and notification area";
    case TCommandFamily::Ending:
      return "Ending the run";
    case TCommandFamily::Dialogs:
      return "Dialogs";
    case TCommandFamily::DeferredChanges:
      return "Deferred system changes";
    case TCommandFamily::ApplyingChanges:
      return "Applying changes and product state";
    case TCommandFamily::Components:
      return "Components";
    case TCommandFamily::Programs:
      return "Programs, plug-ins and media";
    case TCommandFamily::PlatformServices:
      return "Platform services";
    case TCommandFamily::SystemQueries:
      return "System queries";
  }
  return "";
}

// Gives the display names of the parameter forms; as in FamilyName, a value outside the
// enumeration gives "".
const char* FormName(TParamForm form) {
  switch (form) {
    case TParamForm::Raw:
      return "raw";
    case TParamForm::Expanded:
      return "expanded";
    case TParamForm::Path:
      return "file-system path";
    case TParamForm::TextPath:
      return "text path";
    case TParamForm::Localized:
      return "localized";
    case TParamForm::LocalizedTextPath:
      return "localized text path";
    case TParamForm::Truth:
      return "truth";
    case TParamForm::ExpandedTruth:
      return "expanded truth";
    case TParamForm::Number:
      return "number";
    case TParamForm::RawNumber:
      return "raw number";
    case TParamForm::Variable:
      return "variable";
    case TParamForm::Expression:
      return "expression";
  }
  return "";
}

}  // namespace setup
