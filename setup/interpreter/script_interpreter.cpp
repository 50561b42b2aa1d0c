/*
 * Runs one setup script from validation to exit. Execute validates the script, performs the
 * start-up steps (variables, single-instance marker, language), then loops. Each cycle re-reads
 * settings held in variables, reloads translations when LANGUAGE changed, refreshes the
 * engine-cache variables, chooses the next command and dispatches it. Branch and wizard state
 * travel in the shared TInterpreterContext: If, Else If and Else set skip flags that the next
 * cycle's scans obey, and Wizard Loop switches selection to stepping between dialogs.
 */
#include "setup/interpreter/script_interpreter.h"

#include <algorithm>
#include <cstdint>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/commands_ending.h"
#include "setup/interpreter/commands_text_files.h"
#include "setup/interpreter/conditions.h"
#include "setup/interpreter/dialog_runtime.h"
#include "setup/interpreter/interpreter_progress.h"
#include "setup/interpreter/language_choice.h"
#include "setup/platform/environment.h"
#include "setup/platform/host_window.h"
#include "setup/platform/message_pump.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/system_facts.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/initial_variables.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/script/expression_evaluator.h"
#include "setup/script/script_validation.h"

namespace setup {
namespace {

// Window messages are let through every this many commands.
constexpr int PumpInterval = 314;

// Uninstall entries are read below this key, under the product's TITLE, in the hive that ALLUSERS
// selects.
constexpr const char* UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The path with the last extension of its file name replaced by `extension` (added when the name
// has none; a leading dot starts no extension).
std::string WithExtension(const std::string& path, const std::string& extension) {
  // When the path has no "/", rfind gives npos and adding one wraps to 0. Example: "/a/setup.msi"
  // with ".msp" gives "/a/setup.msp", "/a/.cfg" gives "/a/.cfg.msp", and "/a.b/setup" gives
  // "/a.b/setup.msp".
  const std::size_t nameStart = path.rfind('/') + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return path + extension;
  return path.substr(0, dot) + extension;
}

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// One execution of a script, built and used once by ScriptInterpreter::Run.
class TRun {
public:
  TRun(const TRunContext& run, TSetupScript& script, IEngineCache& cache, const std::string& databasePath,
       const TScriptRunOptions& options)
      : FContext(run, script, cache),
        FScript(script),
        FRun(run),
        FVariables(run.Variables),
        FDatabasePath(databasePath),
        FOptions(options) {}

  TRunResult Execute();

private:
  // Start-up steps; false when the run ends before the main loop.
  TValidationResult Validate();
  bool StartUp();
  void RunMainLoop();
  void RunCycle();
  void ReReadSettings();
  void UpdateCacheVariables();
  void ChooseNextCommand();
  void ScanToBranch();
  void ScanToEnd();
  void WizardStep();
  void MoveToWizardEnd();
  void Advance();
  void Dispatch(int index);
  void ExitActions();
  void ExitCleanUp();
  void ReportRuntimeError(const std::string& message);

  // The scans and steps that choose the next command pass over disabled and Ignore commands.
  bool IsActive(int index) const {
    const TScriptCommand& command = FScript.Command(index);
    return !command.FDisabled && command.FId != TCommandId::Ignore;
  }
  TCommandId IdAt(int index) const { return FScript.Command(index).FId; }
  int Count() const { return FScript.CommandCount(); }
  bool Silent() const { return FRun.State.Silent.load(); }
  std::string RevisionCode() const {
    const std::string& state = FRun.State.RevisionCode;
    return state.empty() ? FScript.Lists().FRevisionCode : state;
  }
  // Re-expanded at each call, so start-up and clean-up ask the script the same question.
  bool SingleInstance() const { return FScript.ExpandCompilerVariables("#SINGLEINSTANCE#") == "TRUE"; }
  // Finished with the state's exit code; -1 and an empty message mean no validation failure.
  TRunResult Result() const { return {TRunOutcome::Finished, FRun.State.ExitCode.load(), -1, std::string()}; }

  TInterpreterContext FContext;
  TSetupScript& FScript;
  const TRunContext& FRun;
  TVariableManager& FVariables;
  std::string FDatabasePath;
  const TScriptRunOptions& FOptions;
  bool FPatchExists = false;
  std::int64_t FDateTimeSecond = 0;
  std::string FDate;
  std::string FTime;

  // The engine cache's root and, in cache mode 3, the installed copy's program path, as
  // UpdateCacheVariables found them last and the values they were found for. They come from the
  // registry store, so they are looked up again when ALLUSERS, OVERRIDECACHE, the revision code or
  // TITLE change, and after a command that may have written the registry store.
  struct TCacheLookup {
    bool Valid = false;
    bool AllUsers = false;
    std::string OverrideCache;
    std::string RevisionCode;
    std::string Title;
    std::string UninstallLink;
    std::string EngineCache;
  } FCacheLookup;
};

TRunResult TRun::Execute() {
  // A failed validation ends the run before any start-up step, returning its own exit code and the
  // failing command's index and message.
  const TValidationResult validation = Validate();
  if (!validation.Ok()) {
    FRun.State.ExitCode = ValidationFailureExitCode;
    return {TRunOutcome::ValidationFailed, ValidationFailureExitCode, validation.FIndex,
            validation.FMessage};
  }
  // Exceptions from StartUp are not caught here. Only main-loop errors are reported and followed
  // by clean-up, which then runs without the exit actions' log elements.
  if (!StartUp()) return Result();
  try {
    RunMainLoop();
  } catch (const std::exception& error) {
    ReportRuntimeError(error.what());
    ExitCleanUp();
    return Result();
  }
  ExitActions();
  return Result();
}

TValidationResult TRun::Validate() {
  FRun.Log.Write("    <Variables>");
  FRun.Log.Write("    </Variables>");
  FRun.Log.Write("    <CompileScript>");
  TStringList labels;
  const TValidationResult validation = ValidateScript(FScript, FVariables, labels, CheckExpressionSyntax);
  if (!validation.Ok()) return validation;
  FRun.Log.Write("    </CompileScript>");
  // Clears whatever validation left in the variable store, so start-up defines the variables
  // afresh.
  FVariables.Clear();
  return validation;
}

bool TRun::StartUp() {
  const TScriptLists& lists = FScript.Lists();
  TSetupState& state = FRun.State;
  const TProductFacts product{lists.FTitle, lists.FDisplayVersion, lists.FPublisher};

  DefineThreadVariables(FVariables, FRun.Environment.Facts());
  DefinePreInitializationVariables(FVariables, product, FRun.Environment.Facts());
  FRun.Log.Write("    <BootStrap>");
  FContext.Cache.DefineBootstrapVariables(FDatabasePath);
  FRun.Log.Write("    </BootStrap>");

  FScript.BuildLabelTable();

  IEnvironment& environment = FRun.Environment;
  // A patch sits next to the database with the same name and the extension .msp. The run needs one
  // of the two files.
  FPatchExists = IsFile(environment, WithExtension(FDatabasePath, ".msp"));
  if (!IsFile(environment, FDatabasePath) && !FPatchExists) return false;

  if (SingleInstance()) {
    // The marker's name comes from the revision code, so runs with the same code exclude each
    // other through the exclusive creation.
    const std::string marker = state.TempFolder + RevisionCode() + ".wdm";
    const TStatus created = environment.CreateExclusiveFile(marker, 0600);
    // Another run holds the marker: run nothing.
    if (created.Code() == TStatusCode::AlreadyExists) return false;
    if (!created.Ok()) throw ESetupError("Cannot create the single-instance marker: " + created.Message());
    FContext.SingleInstanceMarker = marker;
  }

  FRun.Log.Write("    <drav>");
  DefineInitializationVariables(FVariables, product, state, FRun.Environment.Facts(), FDatabasePath);
  if (FPatchExists) FContext.Cache.LoadInstalledState(FDatabasePath);

  DeleteResumeEntry(FContext);

  // Each command with a header adds two entries: "A" followed by the header, then "FALSE".
  for (int index = 0; index < Count(); ++index) {
    const std::string header = FScript.CommandHeader(index);
    if (header.empty()) continue;
    FContext.Cache.DeferredProperties().push_back("A" + header);
    FContext.Cache.DeferredProperties().push_back("FALSE");
  }

  // A cancelled language dialog still goes through the exit actions before the run ends.
  if (!ChooseSetupLanguage(FContext, FPatchExists)) {
    ExitActions();
    return false;
  }

  // Command-line values arrive after the language is chosen, so that choice used the earlier
  // silent flag. SILENT is read again right after.
  InjectCommandLineVariables(FVariables, state);
  state.Silent = TextToBool(FVariables.GetValue("SILENT"));
  // A click on the notification-area icon brings the dialog window back.
  FRun.HostWindow.SetTrayActivated([this] {
    FRun.Dialogs.RestoreWindow(FContext.ModelessWindow);
    FContext.TrayHidden = false;
  });
  return true;
}

// Stops when the counter reaches the end, a command asks to end, or wizard stepping moved past the
// last command.
void TRun::RunMainLoop() {
  while (FContext.Counter < Count()) {
    RunCycle();
    if (FContext.EndRequested) break;
    if (FContext.Counter > Count()) break;
  }
}

void TRun::RunCycle() {
  // Counter 0 qualifies, so messages are pumped on the first cycle and then every 314 commands.
  if (FContext.Counter % PumpInterval == 0) FRun.Pump.ProcessPendingMessages();
  // These run before each command, so changes the previous command made to LOGGED, SILENT, TITLE,
  // LANGUAGE, ALLUSERS or OVERRIDECACHE apply to the next.
  ReReadSettings();
  LoadLanguageWhenChanged(FContext);
  UpdateCacheVariables();

  ChooseNextCommand();
  if (FContext.Counter > Count()) return;
  const int index = FContext.Counter - 1;
  // A backward wizard step past the first command leaves the counter at 0. The next cycle then
  // advances normally to the first command.
  if (index < 0) return;
  const TScriptCommand& command = FScript.Command(index);
  FContext.CurrentName = command.FName;
  // Advance stops at the last command even when it is disabled, so that command is skipped here.
  if (command.FDisabled) return;

  FVariables.SetVariable("ABORT", BoolToText(TextToBool(FVariables.GetValue("DRAV_IsCancelled"))),
                         kReasonCancelState);

  if (FContext.ModelessWindow != 0) {
    RefreshProgressDisplay(FContext, false);
    if (!Silent()) FRun.Pump.ProcessOneMessage();
  }

  // The option receives the counter of the command about to run. False ends the run without
  // running that command.
  if (FOptions.CanContinue && !FOptions.CanContinue(FContext.Counter)) {
    FContext.EndRequested = true;
    return;
  }
  Dispatch(index);
}

void TRun::ReReadSettings() {
  TSetupState& state = FRun.State;
  FRun.Log.SetFile(FVariables.GetValue("LOGGED"));
  state.Silent = TextToBool(FVariables.GetValue("SILENT"));
  SetWizardTitleValues(FVariables.GetValue("TITLE"), FVariables.GetValue("DRAVLOGO") == "TRUE");
  if (!FContext.Cache.ApplyOverrideCache(FVariables.GetValue("OVERRIDECACHE"))) {
    // A rejected override is cleared, so later cycles and UpdateCacheVariables see none.
    FVariables.SetVariable("OVERRIDECACHE", std::string(), kReasonFailedCacheOverride);
  }
  // The date and the time change once a second at most: they are formatted again when the second
  // has changed.
  const std::int64_t now = FRun.Environment.CurrentTime();
  if (FDateTimeSecond != now || FDate.empty()) {
    FDateTimeSecond = now;
    FDate = FRun.Environment.Facts().ShortDate();
    FTime = FRun.Environment.Facts().LongTime();
  }
  // Set every cycle, even when unchanged, so a value a script wrote is replaced before the next
  // command.
  FVariables.SetVariable("DATE", FDate, kReasonInitialization);
  FVariables.SetVariable("TIME", FTime, kReasonInitialization);
}

void TRun::UpdateCacheVariables() {
  const bool allUsers = TextToBool(FVariables.GetValue("ALLUSERS"));
  const bool installedCopy = FScript.Lists().CacheModeValue() == 3;
  const std::string overrideCache = FVariables.GetValue("OVERRIDECACHE");
  const std::string revision = RevisionCode();
  // TITLE enters the lookup key only in cache mode 3, so title changes cause no lookups otherwise.
  const std::string title = installedCopy ? FVariables.GetValue("TITLE") : std::string();
  TCacheLookup& lookup = FCacheLookup;
  // A change in any key value, or an invalidation by Dispatch, repeats the registry or cache-root
  // lookup.
  if (!lookup.Valid || lookup.AllUsers != allUsers || lookup.OverrideCache != overrideCache ||
      lookup.RevisionCode != revision || lookup.Title != title) {
    if (installedCopy) {
      const THive hive = allUsers ? THive::LocalMachine : THive::CurrentUser;
      std::string link = FRun.Environment.Registry()
                             .ReadString(hive, UninstallKey + title, "UninstallString")
                             .value_or(std::string());
      // The program path stands between the first pair of double quotes; a value without quotes
      // is taken whole.
      const std::size_t open = link.find('"');
      // Example: the value "/opt/app/remove" -x, with its quotes, keeps the text between the
      // quotes, "/opt/app/remove", and the engine cache becomes "/opt/app/". A missing value gives
      // an empty link and an empty engine cache.
      if (open != std::string::npos) link.erase(0, open + 1);
      const std::size_t close = link.find('"');
      if (close != std::string::npos) link.erase(close);
      const std::size_t slash = link.find_last_of("/\\");
      lookup.EngineCache = slash == std::string::npos ? std::string() : link.substr(0, slash + 1);
      lookup.UninstallLink = link;
    } else {
      // Otherwise the engine cache is the root for the chosen scope plus the revision code. The
      // uninstall link is the running executable's file name inside it.
      lookup.EngineCache = FContext.Cache.CacheRoot(allUsers) + revision + "/";
      lookup.UninstallLink = lookup.EngineCache + FileNameOf(FRun.State.ExecutablePath);
    }
    lookup.Valid = true;
    lookup.AllUsers = allUsers;
    lookup.OverrideCache = overrideCache;
    lookup.RevisionCode = revision;
    lookup.Title = title;
  }
  FVariables.SetVariable("UNINSTALLLINK", lookup.UninstallLink, kReasonInitialization);
  FVariables.SetVariable("ENGINECACHE", lookup.EngineCache, kReasonInitialization);
}

void TRun::ChooseNextCommand() {
  // The scans run before the step and leave the counter just before their target, so Advance or
  // WizardStep then makes the target current.
  if (FContext.SkipToBranch) ScanToBranch();
  if (FContext.SkipToEnd) ScanToEnd();
  if (FContext.WizardMode) {
    WizardStep();
  } else {
    Advance();
  }
}

void TRun::Advance() {
  do {
    ++FContext.Counter;
  } while (FContext.Counter < Count() && !IsActive(FContext.Counter - 1));
}

void TRun::ScanToBranch() {
  FContext.SkipToBranch = false;
  // Depth counts the If and Wizard Loop blocks opened inside the skipped branch. Their own Else,
  // Else If and End lines are passed over.
  int depth = 0;
  // Example: a false If A, then If B, Else, End, Else, X, End. If B raises depth to 1, its Else is
  // passed over and its End brings depth back to 0. The outer Else then stops the scan, so X runs
  // next.
  while (FContext.Counter < Count()) {
    ++FContext.Counter;
    const int index = FContext.Counter - 1;
    if (!IsActive(index)) continue;
    const TCommandId id = IdAt(index);
    if (id == TCommandId::If || id == TCommandId::WizardLoop) {
      ++depth;
      continue;
    }
    if (id == TCommandId::End) {
      --depth;
      if (depth >= 0) continue;
      --FContext.Counter;  // this End is taken next and does nothing
      return;
    }
    if ((id == TCommandId::Else || id == TCommandId::ElseIf) && depth <= 0) {
      if (id == TCommandId::ElseIf) {
        --FContext.Counter;  // this Else If is taken next and evaluated
        FContext.ElseIfToEvaluate = index;
      }
      return;  // after an Else the else branch runs
    }
  }
}

void TRun::ScanToEnd() {
  // Skips the rest of a chain after one branch ran. Else and Else If lines are passed over until
  // the End that closes the chain.
  FContext.SkipToEnd = false;
  int depth = 0;
  while (FContext.Counter < Count()) {
    ++FContext.Counter;
    const int index = FContext.Counter - 1;
    if (!IsActive(index)) continue;
    const TCommandId id = IdAt(index);
    if (id == TCommandId::If || id == TCommandId::WizardLoop) {
      ++depth;
    } else if (id == TCommandId::End) {
      --depth;
      if (depth < 0) {
        --FContext.Counter;  // the chain's End is taken next
        return;
      }
    }
  }
}

// Takes the first active End after the current command and leaves wizard mode.
void TRun::MoveToWizardEnd() {
  while (FContext.Counter < Count()) {
    ++FContext.Counter;
    const int index = FContext.Counter - 1;
    if (IsActive(index) && IdAt(index) == TCommandId::End) break;
  }
  FContext.WizardMode = false;
}

void TRun::WizardStep() {
  if (FContext.WizardDirection == 0) {
    // Leaving the loop: its End is the command taken.
    MoveToWizardEnd();
    return;
  }
  // Only the sign of the direction matters: each step moves one command.
  const int step = FContext.WizardDirection > 0 ? 1 : -1;
  // In wizard mode only Display Dialog, End and Wizard Loop stop the step, so other commands
  // between dialogs are passed over.
  while (true) {
    FContext.Counter += step;
    // Running off either end of the script leaves wizard mode, and the main loop or the next
    // cycle's Advance takes over.
    if (FContext.Counter > Count() || FContext.Counter < 1) {
      FContext.WizardMode = false;
      return;
    }
    const int index = FContext.Counter - 1;
    if (!IsActive(index)) continue;
    const TCommandId id = IdAt(index);
    if (id == TCommandId::DisplayDialog) return;
    if (id == TCommandId::End) {
      FContext.WizardMode = false;
      return;
    }
    if (id == TCommandId::WizardLoop) {
      // Back from the first page: the loop is left at its End.
      MoveToWizardEnd();
      return;
    }
  }
}

// The block commands first, then plug-in commands, then the built-in commands by their handlers.
void TRun::Dispatch(int index) {
  const TScriptCommand& command = FScript.Command(index);
  switch (command.FId) {
    case TCommandId::If:
      // A false condition makes the next cycle scan to the Else, Else If or End of this If.
      if (!EvaluateCondition(FContext, index)) FContext.SkipToBranch = true;
      return;
    case TCommandId::ElseIf:
      // Reached by the branch scan it is evaluated; reached by running a branch it ends that branch.
      if (FContext.ElseIfToEvaluate == index) {
        // The mark is cleared so that only this scan-reached visit evaluates the Else If.
        FContext.ElseIfToEvaluate = -1;
        if (!EvaluateCondition(FContext, index)) FContext.SkipToBranch = true;
      } else {
        FContext.SkipToEnd = true;
      }
      return;
    case TCommandId::Else:
      // Reaching Else means the branch before it ran, so the else branch is skipped.
      FContext.SkipToEnd = true;
      return;
    case TCommandId::WizardLoop:
      FContext.WizardMode = true;
      FContext.WizardDirection = 1;
      return;
    case TCommandId::End:
      return;
    default:
      break;
  }
  // Plug-in names are checked before the None test, so a plug-in whose name is no built-in command
  // still runs. Without a runner it does nothing, but the lookup is still dropped.
  if (FScript.IsPluginCommand(command.FName)) {
    FCacheLookup.Valid = false;  // a plug-in may change anything
    if (FOptions.RunPlugin) {
      TCommandCall call(FContext, index, nullptr);
      FOptions.RunPlugin(call);
    }
    return;
  }
  if (command.FId == TCommandId::None) return;  // names that are not commands do nothing
  RunBuiltInCommand(FContext, index);
  switch (CommandSchema(command.FId).Family) {
    case TCommandFamily::ApplyingChanges:
    case TCommandFamily::Programs:
    case TCommandFamily::PlatformServices:
      FCacheLookup.Valid = false;  // these may have written the registry store
      break;
    default:
      break;
  }
}

void TRun::ExitCleanUp() {
  // The marker is removed only while the script still asks for a single instance.
  if (!FContext.SingleInstanceMarker.empty() && SingleInstance()) {
    FRun.Environment.RemoveFile(FContext.SingleInstanceMarker);
  }
  CloseTextFile(FContext);
  FRun.Dialogs.ReleaseDialogs();
  FRun.HostWindow.HideTrayIcon();
  // The callbacks refer to this run's state.
  FRun.HostWindow.StopBalloonTimer();
  FRun.HostWindow.SetTrayActivated(nullptr);
}

void TRun::ExitActions() {
  FRun.Log.Write("    </drav>");
  FRun.Log.Write("    <ExitScript>");
  ExitCleanUp();
  FRun.Log.Write("    </ExitScript>");
  // The engine folder on removable media that was taken out while the script ran is a Windows
  // case; Linux reports no such drive type, so the run always returns to the bootstrap.
}

void TRun::ReportRuntimeError(const std::string& message) {
  // Example: an error before the first command has counter 0, so index -1 is clamped to 0. An
  // empty script skips the source lookup entirely.
  const int index = std::clamp(FContext.Counter - 1, 0, std::max(Count() - 1, 0));
  const TSourceReference source = Count() > 0 ? FScript.SourceReference(index) : TSourceReference{};
  const std::string text = RuntimeErrorText(source, message);
  FRun.Log.Write("    " + Msg(bmRuntimeErrorInScript) + " " + source.FFile + " (" +
                 std::to_string(source.FLine) + "): " + message);
  // Silent runs only log the error; other runs also show a message box titled with the wizard
  // title.
  if (Silent()) return;
  TMessageBoxRequest request;
  request.Text = text;
  request.Caption = WizardTitle();
  request.Icon = TMessageIcon::Error;
  request.Buttons = TMessageButtons::Ok;
  FRun.UserInterface.ShowMessageBox(request);
}

}  // namespace

std::string RuntimeErrorText(const TSourceReference& source, const std::string& message) {
  return Msg(bmRuntimeErrorInScript) + "\r\rSource File: " + source.FFile + "\rLine Number: " +
         std::to_string(source.FLine) + "\r\r" + message;
}

TRunResult ScriptInterpreter::Run(const TRunContext& run, TSetupScript& script, IEngineCache& cache,
                                  const std::string& databasePath, const TScriptRunOptions& options) {
  // Each call builds a fresh run, so only the run context, script and cache carry over between
  // runs.
  TRun scriptRun(run, script, cache, databasePath, options);
  return scriptRun.Execute();
}

}  // namespace setup
