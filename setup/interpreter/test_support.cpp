/*
 * Builds in-memory scripts for interpreter tests and runs them against a harness whose
 * collaborators are all test doubles. BuildScriptLists turns command specs into parallel payload
 * lists. Run and RunLists hand those lists to the script interpreter after the LoadDialogs hook
 * has registered dialogs, while RunHandlers calls each built-in command's handler directly and
 * then passes the context to a callback. TAnsweringDialogRuntime answers modal dialogs from the
 * headless user interface's scripted answers and shares cancel and progress state through DRAV_
 * variables. TFakeCache keeps fixed bootstrap variables and reads and writes state files through
 * the harness's fault-injecting environment.
 */
#include "setup/interpreter/test_support.h"

#include <cstdio>
#include <filesystem>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/number_text.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup::testing {

// Each command adds one entry at the same index to the names, ids, flags, media folders and line
// map, so index i means the same command in all of them; the parameter block only gets entries for
// commands that have parameters, as the identity followed by those parameters.
TScriptLists BuildScriptLists(const std::vector<TCommandSpec>& commands) {
  TScriptLists lists;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    char identity[64];
    // The index fills the last identity group, zero-padded to twelve digits, so command 7 gets
    // {00000000-0000-0000-0000-000000000007} and no two commands share an identity.
    std::snprintf(identity, sizeof identity, "{00000000-0000-0000-0000-%012zu}", i);
    lists.FCommandNames.push_back(commands[i].Name);
    lists.FCommandIds.push_back(identity);
    // The flag "C" marks a disabled command; the default LoadDialogs hook skips commands flagged
    // this way.
    lists.FFlags.push_back(commands[i].Disabled ? "C" : "");
    lists.FMediaFolders.push_back("");
    // The number after the star is i * 10, so command 3 maps to "C:\Proj\Demo.src*30".
    lists.FLineMap.push_back("C:\\Proj\\Demo.src*" + std::to_string(i * 10));
    if (!commands[i].Parameters.empty()) {
      lists.FParameterBlock.push_back(identity);
      for (const std::string& parameter : commands[i].Parameters) lists.FParameterBlock.push_back(parameter);
    }
  }
  // These product and revision codes are the same ones the harness constructor puts into State and
  // the cache, so a built script and a harness agree without further setup.
  lists.FProductCode = "{1234ABCD-0000-0000-0000-000000000001}";
  lists.FTitle = "Demo";
  lists.FPublisher = "Maker";
  lists.FDisplayVersion = "1.0";
  lists.FCacheMode = "0";
  lists.FRevisionCode = "{REV00000-0000-0000-0000-000000000001}";
  lists.FDefaultLanguage = "English";
  lists.FCodePage = "65001";
  return lists;
}

// The database path is ignored, so the results depend only on the cached product, Maintenance and
// Root; for example Root "/t/cache/" with revision {R} gives ENGINECACHE "/t/cache/{R}/".
void TFakeCache::DefineBootstrapVariables(const std::string&) {
  FVariables.DefineVariable("PRODUCTCODE", CachedProduct.ProductCode, "Bootstrap");
  FVariables.DefineVariable("REVISIONCODE", CachedProduct.RevisionCode, "Bootstrap");
  FVariables.DefineVariable("MAINTENANCE", Maintenance, "Bootstrap");
  FVariables.DefineVariable("NEEDSUPGRADE", "FALSE", "Bootstrap");
  FVariables.DefineVariable("ENGINECACHE", Root + CachedProduct.RevisionCode + "/", "Bootstrap");
}

// The target bundles this cache's own fields, so a load fills FVariables, the component lists, the
// persistent names, the platform and both data-folder fields in place.
void TFakeCache::LoadStateFile(const std::string& path, bool merge, bool oldData) {
  TStateFileTarget target{FVariables, ComponentLists, PersistentNameList, PlatformSetting, RecordedDataFolder,
                          DataFolder};
  // Environment is dereferenced without a check, so it must be set before any state file is loaded
  // or saved; the harness constructor sets it.
  setup::LoadStateFile(*Environment, path, merge, oldData, target);
}

TStatus TFakeCache::SaveStateFile(const std::string& path, bool omitDataFolder, bool full) {
  TStateFileTarget target{FVariables, ComponentLists, PersistentNameList, PlatformSetting, RecordedDataFolder,
                          DataFolder};
  return setup::SaveStateFile(*Environment, path, omitDataFolder, full, target);
}

void TFakeCache::RenewInstance(const std::string& productCode, const std::string& revisionCode,
                               const std::string& databasePath) {
  // The codes are stored first because DefineBootstrapVariables reads them from CachedProduct.
  CachedProduct.ProductCode = productCode;
  CachedProduct.RevisionCode = revisionCode;
  DefineBootstrapVariables(databasePath);
}

std::string TFakeCache::CacheRoot(bool allUsers) const {
  // Every call is counted, including calls answered by the override, so tests can check how often
  // the root was asked for.
  ++CacheRootCalls;
  const std::string override = FVariables.GetValue("OVERRIDECACHE");
  // A non-empty OVERRIDECACHE wins whatever allUsers is; an empty value falls through to the
  // Root-based folders.
  if (!override.empty()) return override;
  return Root + (allUsers ? "all/" : "user/");
}

TInterpreterHarness::TInterpreterHarness() {
  Environment.FakeFacts.UserLocale = "de_DE.UTF-8";
  // Time for the variable store comes from the fault-injecting environment's tick count, so tests
  // control it through Faults; the lambda captures this, so the harness must stay at its address.
  Variables.SetTickSource([this] { return Faults.TickCount(); });
  State.ExecutablePath = Temp.Path() + "engine/setup";
  State.EngineFolder = Temp.Path() + "engine/";
  State.BaseName = "setup";
  State.TempFolder = Temp.Path();
  State.SupportFolder = Temp.Path() + "support/";
  State.DataFolder = Temp.Path() + "engine/data/";
  State.RevisionCode = "{REV00000-0000-0000-0000-000000000001}";
  State.ProductCode = "{1234ABCD-0000-0000-0000-000000000001}";
  // The cache was constructed with an empty root; here its root becomes the cache/ folder inside
  // the temporary folder.
  Cache.Root = Temp.Path() + "cache/";
  Cache.CachedProduct.ProductCode = State.ProductCode;
  Cache.CachedProduct.RevisionCode = State.RevisionCode;
  Cache.CachedProduct.Title = "Demo";
  Cache.Environment = &Faults;
  DatabasePath = Temp.Write("support/setup.msi", "database");
  LoadDialogs = [](IDialogRuntime& dialogs, const TScriptLists& lists) {
    for (std::size_t i = 0; i < lists.FCommandNames.size(); ++i) {
      if (lists.FCommandNames[i] != "Display Dialog" || lists.FFlags[i] == "C") continue;
      const std::string name = GetParameter(lists.FParameterBlock, lists.FCommandIds[i], 1);
      dialogs.LoadDialog(std::to_string(i), "/support/" + name + ".dfm");
    }
  };
}

TRunResult TInterpreterHarness::Run(const std::vector<TCommandSpec>& commands,
                                    const std::vector<std::string>& answers) {
  return RunLists(BuildScriptLists(commands), answers);
}

// The user interface and dialog runtime live only for this call, while Script stays on the harness
// for later inspection; dialogs are loaded before lists is moved into the script because the hook
// reads the lists.
TRunResult TInterpreterHarness::RunLists(TScriptLists lists, const std::vector<std::string>& answers) {
  THeadlessUserInterface userInterface(answers, FOutput);
  TAnsweringDialogRuntime dialogs(userInterface, Variables, State);
  if (LoadDialogs) LoadDialogs(dialogs, lists);
  Script = std::make_unique<TSetupScript>(std::move(lists));
  // Only the user interface and the dialogs are per run; everything else comes from the harness,
  // and Installer must point at a live service.
  const TRunContext run{Faults, State, Variables, Log, userInterface, Host, Pump, dialogs, *Installer};
  return ScriptInterpreter::Run(run, *Script, Cache, DatabasePath, {Continue, RunPlugin});
}

// No answers are supplied and LoadDialogs is not called, so no dialog is loaded before the
// handlers run; the commands run in script order.
void TInterpreterHarness::RunHandlers(const std::vector<TCommandSpec>& commands,
                                      const std::function<void(TInterpreterContext&)>& inspect,
                                      const std::vector<std::string>& headers) {
  THeadlessUserInterface userInterface({}, FOutput);
  TAnsweringDialogRuntime dialogs(userInterface, Variables, State);
  TScriptLists lists = BuildScriptLists(commands);
  lists.FCommandHeaders = headers;
  Script = std::make_unique<TSetupScript>(std::move(lists));
  const TRunContext run{Faults, State, Variables, Log, userInterface, Host, Pump, dialogs, *Installer};
  TInterpreterContext context(run, *Script, Cache);
  for (int index = 0; index < Script->CommandCount(); ++index) RunBuiltInCommand(context, index);
  // inspect runs while the per-call context, user interface and dialog runtime still exist, so it
  // must not keep references to them.
  inspect(context);
}

TAnsweringDialogRuntime::TAnsweringDialogRuntime(THeadlessUserInterface& userInterface,
                                               TVariableManager& variables, const TSetupState& state)
    : FUserInterface(userInterface), FVariables(variables), FState(state) {}

std::uintptr_t TAnsweringDialogRuntime::LoadDialog(const std::string& key,
                                                  const std::string& formFilePath) {
  // Only the file stem names the dialog, so "/support/Welcome.dfm" gives "Welcome"; the key is
  // stored upper-cased so lookups ignore case, and loading a key again replaces its entry with a
  // new window number.
  const std::string name = std::filesystem::path(formFilePath).stem().string();
  const std::uintptr_t window = FNextWindow++;
  FDialogs[UpperText(key)] = TDialog{name, window};
  return window;
}

bool TAnsweringDialogRuntime::HasDialog(const std::string& key) const {
  return FDialogs.count(UpperText(key)) > 0;
}

const TAnsweringDialogRuntime::TDialog& TAnsweringDialogRuntime::Find(const std::string& key) const {
  const auto found = FDialogs.find(UpperText(key));
  // A key that was never loaded throws ESetupError, which is also how BindDialog and ShowDialog
  // report it.
  if (found == FDialogs.end()) throw ESetupError("Dialog not loaded: " + key);
  return found->second;
}

// Binding does nothing beyond checking that the dialog is loaded.
void TAnsweringDialogRuntime::BindDialog(const std::string& key) { Find(key); }

void TAnsweringDialogRuntime::UnbindDialog(const std::string&) {}

TDialogDisplay TAnsweringDialogRuntime::ShowDialog(const std::string& key, bool modal) {
  const TDialog& dialog = Find(key);
  // The cancel flag is reset on every show, before the silent check, so an earlier cancel does not
  // carry over.
  FVariables.SetVariable("DRAV_IsCancelled", "FALSE", "ShowDesign");
  FCurrentKey = UpperText(key);
  // A silent run answers Next without asking and leaves this dialog current.
  if (FState.Silent) return {DialogNext, std::string()};
  // A modeless dialog stays current and returns its window number, so progress lines are written
  // while it is up.
  if (!modal) {
    FUserInterface.Note("[Dialog] " + dialog.Name + " (modeless)");
    return {static_cast<std::int64_t>(dialog.Window), std::string()};
  }
  // A modal dialog is asked with NEXT as its default answer and is no longer current once it has
  // been answered.
  const std::string answer = FUserInterface.AskDialog(dialog.Name, "NEXT");
  FCurrentKey.clear();
  if (answer == "NEXT") return {DialogNext, std::string()};
  if (answer == "BACK") return {DialogBack, std::string()};
  if (answer == "CANCEL") {
    FVariables.SetVariable("DRAV_IsCancelled", "TRUE", "ShowDesign");
    return {DialogCancel, std::string()};
  }
  // Any other answer, such as a control name "Options", comes back as DialogCustom carrying that
  // text.
  return {DialogCustom, answer};
}

void TAnsweringDialogRuntime::HideCurrentDialog() { FCurrentKey.clear(); }

void TAnsweringDialogRuntime::HideWindow(std::uintptr_t) {}

void TAnsweringDialogRuntime::RestoreWindow(std::uintptr_t) {}

bool TAnsweringDialogRuntime::UpdateProgressDisplay(const std::string& text, bool publishCancel,
                                                   std::int64_t minimum, std::int64_t maximum,
                                                   std::int64_t position) {
  // The result is whether DRAV_IsCancelled reads as true; with publishCancel it is copied to
  // DRAV_thCancelled, also in silent runs.
  const bool cancel = TextToBool(FVariables.GetValue("DRAV_IsCancelled"));
  if (publishCancel) FVariables.SetVariable("DRAV_thCancelled", BoolToText(cancel), "ShowDesign");
  if (FState.Silent) return cancel;
  std::string shown = text;
  // The $DRAV$ marker takes the text and range from the DRAV_th variables instead of the
  // arguments; a number that is missing or not readable falls back to 0, 100 and 0.
  if (text == "$DRAV$") {
    shown = FVariables.GetValue("DRAV_thProgressText");
    position = TryTextToInt64(FVariables.GetValue("DRAV_thProgress")).value_or(0);
    maximum = TryTextToInt64(FVariables.GetValue("DRAV_thMax")).value_or(100);
    minimum = TryTextToInt64(FVariables.GetValue("DRAV_thMin")).value_or(0);
  }
  const std::int64_t range = maximum - minimum;
  // This is an integer percentage of the position within the range; for example min 0, max 200 and
  // position 50 give 25, and an empty or inverted range shows 0%.
  const std::int64_t percent = range > 0 ? (position - minimum) * 100 / range : 0;
  const std::string line = "[Progress] " + shown + " (" + std::to_string(percent) + "%)";
  // A line is written only while a dialog is current and only when it differs from the last line
  // written, so repeated updates with the same text and percentage print once.
  if (!FCurrentKey.empty() && line != FLastProgressLine) {
    FLastProgressLine = line;
    FUserInterface.Note(line);
  }
  return cancel;
}

// Window numbers are not reset, so dialogs loaded after this get numbers after the earlier ones.
void TAnsweringDialogRuntime::ReleaseDialogs() {
  FDialogs.clear();
  FCurrentKey.clear();
}

}  // namespace setup::testing
