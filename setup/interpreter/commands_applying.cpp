/*
 * Carries out the apply commands. Apply first finds the setup sources, asking the user if it must,
 * and checks the offline media. It then queues package properties and has RunDriver build a
 * TApplyRequest for TInstallerDriver. The outcome code becomes a word in the result parameter,
 * with LASTERROR and REBOOTCOMPUTER beside it. On outcome 1 or 2 of a non-patch apply,
 * TProductRegistration either removes the cache and registration or fills and registers them.
 * Order matters: FindSources may move DataFolder and DATADIR, which the request reads later.
 * Transform Instance renews the product codes, and the feature-selection commands go through the
 * engine cache's state file.
 */
#include "setup/interpreter/commands_applying.h"

#include <algorithm>
#include <optional>

#include "setup/installer/packed_guid.h"
#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/commands_deferred.h"
#include "setup/interpreter/dialog_runtime.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/number_text.h"
#include "setup/platform/environment.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/comma_text.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/installer_driver.h"
#include "setup/runtime/product_registration.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {

namespace {

// Install, Remove and Advertise come from Apply Changes' parameters 3 and 4; Patch comes only from
// Apply Patch.
enum class TApplyKind { Install, Remove, Advertise, Patch };

// Reads a script variable as a boolean through TextToBool.
bool Variable(const TCommandCall& call, const char* name) {
  return TextToBool(call.Variables().GetValue(name));
}

// With support folder "/s/" and base name "setup" this gives "/s/setup.msi"; PatchPath builds the
// ".msp" beside it the same way.
std::string DatabasePath(const TCommandCall& call) {
  return call.State().SupportFolder + call.State().BaseName + ".msi";
}

std::string PatchPath(const TCommandCall& call) {
  return call.State().SupportFolder + call.State().BaseName + ".msp";
}

// Asks for the folder of the setup sources until the user picks one that holds the revision's
// marker (directly or in its "data/") or gives up; the answer must change between two asks, so that
// a prompt that keeps offering the same folder does not ask for ever.
std::string AskForSources(TCommandCall& call, const TProductRegistration& registration) {
  // A silent run never shows the folder dialog; the empty answer makes FindSources fail when
  // sources are needed.
  if (call.Silent()) return {};
  TFolderRequest request;
  request.Caption = Msg(bmLocateSetupSources);
  request.InitialFolder = call.State().DataFolder;
  request.Owner = call.Context().ModelessWindow;
  std::string last;
  for (;;) {
    // The taskbar override is switched on around the modal browse and switched back off after it,
    // whatever the answer.
    call.Context().Taskbar.SetTaskbarProgressMode(true, false);
    const std::optional<std::string> folder = call.Run().UserInterface.BrowseForFolder(request);
    call.Context().Taskbar.SetTaskbarProgressMode(false, false);
    // A cancelled dialog, an empty answer or a repeat of the last folder ends the loop with no
    // sources.
    if (!folder || folder->empty() || *folder == last) return {};
    // SourcesIn yields the folder holding the marker, possibly its "data/" subfolder, and is empty
    // when there is none.
    const std::string sources = registration.SourcesIn(*folder);
    if (!sources.empty()) return sources;
    last = *folder;
    request.InitialFolder = *folder;
  }
}

// Steps 1 and 2: where the setup sources are. False when they are needed and missing.
bool FindSources(TCommandCall& call, TApplyKind kind, const TProductRegistration& registration) {
  // Cache mode 3 tries the installed copy first and falls back to the current data folder.
  const TCachedProduct& product = call.Context().Cache.Product();
  TSetupState& state = call.State();
  std::string sources;
  if (product.CacheMode == 3) sources = registration.SourcesIn(registration.InstalledCopyFolder());
  if (sources.empty()) sources = registration.SourcesIn(state.DataFolder);
  // A removal takes away what the product records say was installed: it never needs the sources.
  const bool needed = kind != TApplyKind::Remove && product.CacheMode != 2 &&
                      (Variable(call, "MAINTENANCE") || kind == TApplyKind::Patch);
  // Only Install and Patch prompt; an Advertise that needs sources and has none fails without
  // asking.
  if (sources.empty() && needed && (kind == TApplyKind::Patch || kind == TApplyKind::Install))
    sources = AskForSources(call, registration);
  // With no sources found, the step succeeds only when they were not needed.
  if (sources.empty()) return !needed;
  // Sources found elsewhere replace DataFolder and DATADIR, so RunDriver's DataFolder and
  // PatchSource, and the service's SRCDIR, point at them.
  if (sources != state.DataFolder) {
    state.DataFolder = sources;
    call.Variables().SetVariable("DATADIR", sources, call.DefaultReason());
  }
  return true;
}

// Step 3: in cache mode 2 the media folder "OFFLINE\" must be complete. Making it complete is the
// media acquisition's work, which this version does not have: an incomplete folder is a run-time
// error, never an installation without its files.
void RequireCompleteOfflineMedia(TCommandCall& call) {
  const TCachedProduct& product = call.Context().Cache.Product();
  // Skips the check outside cache mode 2, after an abort on error and during a removal.
  if (product.CacheMode != 2 || Variable(call, "ABORTEDONERROR") || Variable(call, "REMOVE")) return;
  const std::string folder = call.State().DataFolder + "OFFLINE/";
  // The folder counts as complete when the file named by the revision code is in it.
  if (IsFile(call.Environment(), folder + product.RevisionCode)) return;
  throw ESetupError("The media folder " + folder +
                    " is not complete, and making it complete is not available in this version of ScrivetSetup.");
}

// The components that are not selected (or were deleted), comma-separated: what an earlier
// installation made for them is removed. The service installs only what the script switched on and
// removes nothing else, so a repair keeps everything and a modify drops what was deselected.
std::string UnselectedComponents(const TComponentLists& components) {
  // Names {predefined, "DOCS", "HELP"} with States {"TRUE", "FALSE"} give "DOCS,HELP": HELP has no
  // state, so it counts as unselected. The predefined component is never listed.
  std::string list;
  for (std::size_t i = 0; i < components.Names.size(); ++i) {
    const std::string& name = components.Names[i];
    if (name == kPredefinedComponent) continue;
    const bool deleted = std::find(components.Deleted.begin(), components.Deleted.end(), name) !=
                         components.Deleted.end();
    const bool selected = i < components.States.size() && components.States[i] == "TRUE";
    if (selected && !deleted) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

// Builds one request from the current variables, deferred properties and secrets and runs it
// through a driver that lives only for this call. Install is true for both Install and Advertise,
// so a Remove is the only request with it false.
TApplyOutcome RunDriver(TCommandCall& call, TApplyKind kind, const std::string& dialogFile) {
  TInterpreterContext& context = call.Context();
  TVariableManager& variables = call.Variables();
  TSetupState& state = call.State();
  IEngineCache& cache = context.Cache;

  TInstallerDriverHooks hooks;
  // Both hooks capture by reference and are called only while ApplyChanges runs, during which the
  // context and call outlive the driver.
  hooks.SetTaskbarMode = [&context](bool override, bool error) {
    context.Taskbar.SetTaskbarProgressMode(override, error);
  };
  hooks.EachTurn = [&call] { call.Run().Dialogs.UpdateProgressDisplay("$DRAV$", true, 0, 0, 0); };

  TApplyRequest request;
  request.Patch = kind == TApplyKind::Patch;
  request.Database = request.Patch ? PatchPath(call) : DatabasePath(call);
  request.ProductCode = cache.Product().ProductCode;
  request.Install = kind == TApplyKind::Install || kind == TApplyKind::Advertise;
  request.Advertise = kind == TApplyKind::Advertise;
  request.InstallLocation = variables.ExpandPath("$TARGETDIR$");
  request.Variables = variables.SaveVariables();
  request.DirectoryProperties = CommaTextOf(cache.DeferredProperties());
  // The copy of context.SecretProperties, filled by Install Service, is extended with the dialogs'
  // secret variables; the context's own list stays as it was.
  request.SecretNames = context.SecretProperties;
  for (const std::string& name : call.Run().Dialogs.SecretVariables()) request.SecretNames.push_back(name);
  request.DataFolder = state.DataFolder;
  request.PatchSource = state.DataFolder;
  request.Owner = context.ModelessWindow;

  TInstallerDriver driver(call.Run(), cache, context.Preparation, std::move(hooks));
  // Taken before ApplyChanges: if the driver renews a new instance during the call, the renewed
  // database is remembered for PopulateCache.
  const bool renewing = context.Preparation.NewInstance() && !context.Preparation.Renewed();
  TApplyOutcome outcome = driver.ApplyChanges(request, dialogFile);
  if (renewing && context.Preparation.Renewed()) context.PreparedDatabase = request.Database;
  return outcome;
}

void Apply(TCommandCall& call, TApplyKind kind, int resultParameter) {
  TInterpreterContext& context = call.Context();
  TVariableManager& variables = call.Variables();
  const std::string reason = kind == TApplyKind::Patch ? "Apply Patch Action" : "Apply Changes Action";
  TProductRegistration registration(context.Cache, variables, call.State(), call.Environment());

  // Missing sources are reported as outcome 0 ("CANCEL") with the not-found message, and the
  // service is not called.
  if (!FindSources(call, kind, registration)) {
    call.StoreVariable("LASTERROR", Msg(bmSourcesNotFound), reason);
    call.StoreResult(resultParameter, ApplyOutcomeWord(0), reason);
    return;
  }
  // A thrown ESetupError leaves the result parameter unset and stops the script with a run-time
  // error.
  RequireCompleteOfflineMedia(call);
  // MSINTEMP is queued for every kind, so it also lands in the cached deferred-property list.
  QueuePackageProperty(call, "MSINTEMP", variables.GetValue("TEMPDIR"));

  std::string dialogFile;
  const std::string language = variables.GetValue("LANGUAGE");
  // Only this run's package copy learns the components to remove; the deferred-property list that
  // the product keeps does not.
  if (kind == TApplyKind::Install)
    context.Preparation.AddPackageProperty("REMOVE", UnselectedComponents(context.Cache.Components()));
  // A patch takes no dialog file and no localization; otherwise a non-empty parameter 1 names a
  // ".dfm" in the support folder.
  if (kind != TApplyKind::Patch) {
    if (!call.Raw(1).empty()) dialogFile = call.State().SupportFolder + call.Text(1) + ".dfm";
    if (!language.empty()) {
      // The language's numeric identifier becomes ProductLanguage, and the shortcut and file-type
      // lists gathered by the deferred commands are localized in the .msi.
      QueuePackageProperty(call, "ProductLanguage", std::to_string(LanguageIdOf(language)));
      TPackagePreparation::LocalizeShortcuts(DatabasePath(call), context.ShortcutList);
      TPackagePreparation::LocalizeProgIds(DatabasePath(call), context.FileTypeList);
    }
  }

  const TApplyOutcome outcome = RunDriver(call, kind, dialogFile);
  // LASTERROR is left as it was when the service reports no error text.
  if (!outcome.ErrorText.empty()) call.StoreVariable("LASTERROR", outcome.ErrorText, reason);
  call.StoreResult(resultParameter, ApplyOutcomeWord(outcome.Code), reason);
  // Outcome 2 (service result 3010 in the tests) also asks for a reboot.
  if (outcome.Code == 2) call.StoreVariable("REBOOTCOMPUTER", "TRUE", reason);
  // Patches and outcomes other than 1 and 2 leave the engine cache and registration untouched.
  if (kind == TApplyKind::Patch || (outcome.Code != 1 && outcome.Code != 2)) return;

  // The product is installed, advertised or removed: its engine cache and registration follow.
  registration.MarkAdvertised(kind == TApplyKind::Advertise);
  // A removal unmarks the advertising and takes away both the cache and the uninstall
  // registration.
  if (kind == TApplyKind::Remove) {
    registration.RemoveCache();
    registration.Unregister();
    return;
  }
  registration.PopulateCache(context.PreparedDatabase, context.Cache.DeferredProperties(), context.NewPinList,
                             language);
  const TScriptLists& lists = context.Script.Lists();
  registration.Register({lists.FPublisher, lists.FContact, lists.FHelpLink, lists.FUpdateInfoLink, lists.FComments,
                         lists.FDisplayVersion});
}

void CmdApplyChanges(TCommandCall& call) {
  // Install (parameter 3) wins over Remove (parameter 4); with both false the product is
  // advertised.
  TApplyKind kind = TApplyKind::Advertise;
  if (call.Truth(3))
    kind = TApplyKind::Install;
  else if (call.Truth(4))
    kind = TApplyKind::Remove;
  Apply(call, kind, 2);
}

// Apply Patch has its result variable in parameter 1, whereas Apply Changes uses parameter 2.
void CmdApplyPatch(TCommandCall& call) { Apply(call, TApplyKind::Patch, 1); }

void CmdTransformInstance(TCommandCall& call) {
  // Runs only when NEWINSTANCE is true and no .msp lies in the support folder; otherwise the codes
  // stay as they are.
  if (!Variable(call, "NEWINSTANCE") || IsFile(call.Environment(), PatchPath(call))) return;
  TInterpreterContext& context = call.Context();
  context.Preparation.StartNewInstance();
  // StartNewInstance must come first: RunDriver later compares NewInstance and Renewed to learn
  // whether the database was renewed.
  context.Cache.RenewInstance(installer::NewGuid(), installer::NewGuid(), DatabasePath(call));
}

void CmdSaveFeatureSelections(TCommandCall& call) {
  // A failed save is only written to the log; the script goes on.
  const TStatus saved = call.Context().Cache.SaveStateFile(call.Text(1), true, true);
  if (!saved.Ok()) call.Log().Write("    Save Feature Selections: " + saved.Message());
}

void CmdLoadFeatureSelections(TCommandCall& call) {
  const std::string path = call.Text(1);
  // A missing file is skipped silently, and the result of loading is not checked.
  if (IsFile(call.Environment(), path)) call.Context().Cache.LoadStateFile(path, true, false);
}

}  // namespace

// Maps outcome codes to result words; Apply uses 0 for sources not found and the driver's codes
// otherwise.
std::string ApplyOutcomeWord(int outcome) {
  switch (outcome) {
    case 0:
      return "CANCEL";
    case 1:
      return "COMPLETE";
    case 2:
      return "REBOOT";
    default:
      return "ERROR";
  }
}

// Each identifier may be registered once; a second registration throws std::logic_error.
void RegisterApplyingCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::ApplyChanges, CmdApplyChanges);
  handlers.Register(TCommandId::ApplyPatch, CmdApplyPatch);
  handlers.Register(TCommandId::TransformInstance, CmdTransformInstance);
  handlers.Register(TCommandId::SaveFeatureSelections, CmdSaveFeatureSelections);
  handlers.Register(TCommandId::LoadFeatureSelections, CmdLoadFeatureSelections);
}

}  // namespace setup
