#pragma once

// The command schema: one row for every command name the engine accepts, whether or not this
// version carries it out. A row holds the command's family, the rules of its parameters (the form
// in which each is read, which ones name a result variable or an existing variable, which ones are
// required and with which message), whether the installer service carries the command out
// (deferred) and whether it needs installation data, a one-line description, and a validation
// hook where the checks before the first command need more than the rules.
//
// Validation, the interpreter's dispatch, the authoring command and the command reference all read
// this table; the interpreter adds the handlers by identifier. Names are compared exactly, letter
// case included.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace setup {

// Every command of the schema, in the order of its rows. `None` stands for a name that is not in
// the schema (a plug-in command, a note, a typing mistake).
// clang-format off
enum class TCommandId : std::uint8_t {
  // Blocks and jumps
  If, ElseIf, Else, End, WizardLoop, GoToLabel, Label, Comment, Ignore, CodeFoldingRegion,
  // Variables and text
  SetVariable, LocalizationVariable, ConvertCase, ConvertPath, ReplaceString, ExtractPath,
  ParseString, Mathematics, GetEnvironment, GetTemporaryFile,
  // Expressions
  EvaluateExpression,
  // Text and INI files
  ReadFromTextFile, WriteToTextFile, GetIniFileSettings,
  // Messages and notification area
  MessageBox, MessageBalloon, SystemTray,
  // Ending the run
  TerminateInstall, TerminateWithExitCode, RebootComputer, RebootAndResume,
  // Dialogs
  DisplayDialog, HideDialog,
  // Deferred system changes
  WriteRegistry, CreateFileType, AdvertisedFileType, CreateFolder, CreateShortcut,
  AdvertisedShortcut, CopyMoveLocalFiles, DeleteFiles, EditIniFile, SetEnvironment, InstallFiles,
  InstallAssembly, ControlService, CreateOdbcDsn, InstallOdbcDriver, InstallService,
  // Applying changes and product state
  ApplyChanges, ApplyPatch, TransformInstance, SaveFeatureSelections, LoadFeatureSelections,
  // Components
  DefineComponent, DeleteComponent, GetComponentState, GetComponentSpace, SetComponentState,
  SetComponentSpace, SetComponentChoice, SetComponentVisibility,
  // Programs, plug-ins and media
  RunProgram, RunProgramAs, RunLightModeSetup, Extract7ZipArchive, FindAllFiles,
  DeleteFilesRecursive, WebMediaBlock,
  // Platform services
  CreateShare, DeleteShare, SetAccessControl, DeleteRegistry, TerminateProgram, ScheduleTask,
  DeleteScheduledTask, RegisterLibrary, RegisterAssembly, RemoveAssemblies, GenerateNativeImages,
  RunDotNetInstallerClass, Set64BitMode, IisAnonymousUser, GetIisSiteList, GetIisSiteIndex,
  GetIisProperty, SetIisProperty, CreateIisSite, CreateVirtualFolder, DeleteIisSite,
  DeleteVirtualFolder, ControlIisSite,
  // System queries
  CheckProcess, CheckService, ReadRegistry, CheckRegistry, GetOsOrSpLevel, GetSystemSettings,
  GetFolderLocation, DoesFileFolderExist, CheckDiskSpace, IsMsiSetupInstalled, CheckFileVersion,
  GetFileVersion,
  None
};
// clang-format on

inline constexpr std::size_t CommandCount = static_cast<std::size_t>(TCommandId::None);

// Set Variable with a first parameter "NAME$DRAV$DRAV$TRUE" assigns NAME and makes it persistent.
inline constexpr const char* PersistentVariableMarker = "$DRAV$DRAV$";

enum class TCommandFamily : std::uint8_t {
  Blocks,
  Variables,
  Expressions,
  TextFiles,
  Messages,
  Ending,
  Dialogs,
  DeferredChanges,
  ApplyingChanges,
  Components,
  Programs,
  PlatformServices,
  SystemQueries,
};

// How a parameter is read when the command runs.
enum class TParamForm : std::uint8_t {
  Raw,                // the stored text
  Expanded,           // $NAME$ references replaced
  Path,               // expanded, a file-system path: "\" to "/", doubled separators reduced
  TextPath,           // expanded, doubled backslashes reduced to one, a leading pair kept; "\" stays
  Localized,          // translated while a language is active, then expanded
  LocalizedTextPath,  // translated while a language is active, then as TextPath
  Truth,              // the stored text: "TRUE" in any letter case or "-1" is true, anything else false
  ExpandedTruth,      // the same, read from the expanded text
  Number,             // expanded, then a 32-bit decimal integer (run-time error otherwise)
  RawNumber,          // the stored text as a decimal integer
  Variable,           // a variable name, written NAME or $NAME$
  Expression,         // an expression; references expanded with their values between double quotes
};

// What a parameter that names a variable means to validation.
enum class TParamRole : std::uint8_t {
  Plain,
  Result,                    // the command stores a result there; validation defines the variable
  OptionalResult,            // the same, when the parameter is not empty
  ExistingVariable,          // must name a defined variable ("Variable not defined: <text>")
  OptionalExistingVariable,  // the same, when the parameter is not empty
};

struct TParamRule {
  int Index = 0;  // 1-based parameter number
  TParamForm Form = TParamForm::Raw;
  const char* Meaning = "";
  TParamRole Role = TParamRole::Plain;
  // Message of validation when the parameter is empty; null: it may be empty.
  const char* Required = nullptr;
  // For the authoring checks of literal texts (without "$"): a number's range when Minimum <=
  // Maximum, and the accepted values, separated by "|", when not null.
  std::int32_t Minimum = 0;
  std::int32_t Maximum = -1;
  const char* Choices = nullptr;
};

// The checks of one command before the first command runs, where the rules do not say enough.
class IValidationStep {
public:
  virtual ~IValidationStep() = default;
  // Parameter k of the command being checked; a position past the end of the block reads empty.
  virtual std::string Parameter(int k) const = 0;
  // Defines the variable (upper case, empty value) for the rest of the validation.
  virtual void Define(const std::string& name) = 0;
  // True when the text names a defined variable: "$NAME$" with NAME defined, or the text itself.
  virtual bool NamesDefined(const std::string& text) const = 0;
  virtual bool VariableExists(const std::string& name) const = 0;
  // True when a Label of that name (letter case ignored) is in the script.
  virtual bool IsLabel(const std::string& name) const = 0;
  virtual bool ExpressionParses(const std::string& expression) const = 0;
  // Records the failure of the command being checked; returns false.
  virtual bool Fail(const std::string& message) = 0;
};

// Returns false after IValidationStep::Fail.
using TValidationHook = bool (*)(IValidationStep& step);

enum TCommandFlag : std::uint8_t {
  NoFlags = 0,
  Deferred = 1,            // the installer service carries it out; the command gets a header
  NeedsData = 2,           // needs installation data: gets the default media folder
  WizardPage = 4,          // may stand inside a Wizard Loop
  ParametersComplete = 8,  // the rules name every parameter: more are an authoring error
};

struct TCommandSchema {
  TCommandId Id;
  const char* Name;
  TCommandFamily Family;
  const char* Description;
  std::initializer_list<TParamRule> Parameters;  // in parameter order
  std::uint8_t Flags = NoFlags;
  TValidationHook Validate = nullptr;

  bool Has(TCommandFlag flag) const { return (Flags & flag) != 0; }
  // The rule of parameter k; null when the row has none.
  const TParamRule* Rule(int k) const;
  // 1-based number of parameter k among the command's translatable parameters; 0 when parameter
  // k is not translatable.
  int LocalizeNumber(int k) const;
};

std::span<const TCommandSchema> CommandSchemas();
// REQUIRES: id != TCommandId::None.
const TCommandSchema& CommandSchema(TCommandId id);
const char* CommandName(TCommandId id);
// The identifier of the exact name; None when the schema has no such name.
TCommandId FindCommandId(std::string_view name);
// The row of the exact name; null when the schema has no such name.
const TCommandSchema* FindCommandSchema(std::string_view name);
// The name closest to a name that is not in the schema (letter case and a few typing mistakes
// apart), among the schema's names and `moreNames` (a script's plug-in commands); empty when none
// is close.
std::string NearestCommandName(std::string_view name, std::span<const std::string> moreNames = {});

const char* FamilyName(TCommandFamily family);
const char* FormName(TParamForm form);

}  // namespace setup
