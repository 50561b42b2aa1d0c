/*
 * Adapts the engine's environment, variables, run state, user interface and host window to the
 * dialog service interfaces. Most calls forward to one of these. Translations come from the held
 * script, and taskbar work goes to a helper built from the host window and variables. Desktop
 * actions run external programs through the environment, and their exit codes are ignored.
 */
#include "setup/dialogs/engine_dialog_services.h"

#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/dialog_translation.h"
#include "setup/dialogs/environment_dialog_files.h"
#include "setup/dialogs/target_folder.h"
#include "setup/platform/environment.h"
#include "setup/platform/host_window.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/runtime/worker.h"
#include "setup/script/script_model.h"

namespace setup {

TEngineDialogServices::TEngineDialogServices(IEnvironment& environment, TVariableManager& variables,
                                             const TSetupState& state, IUserInterface& userInterface,
                                             IHostWindow& hostWindow)
    : FEnvironment(environment), FVariables(variables), FState(state), FUserInterface(userInterface),
      FHostWindow(hostWindow), FTaskbar(hostWindow, variables) {}

std::string TEngineDialogServices::ActiveLanguage() const { return FVariables.GetValue("LANGUAGE"); }

std::optional<std::string> TEngineDialogServices::ControlText(const std::string& dialogFile,
                                                              const std::string& control) const {
  // Without a script or an active LANGUAGE value nothing is looked up. A found text has its
  // compiler variables expanded before use.
  if (!FScript || ActiveLanguage().empty()) return std::nullopt;
  const TTranslationTables& tables = FScript->Translations();
  const auto text = FindDialogTranslation(tables.FMap, tables.FDialogFiles, tables.FTranslated, dialogFile, control);
  if (!text) return std::nullopt;
  return FScript->ExpandCompilerVariables(*text);
}

bool TEngineDialogServices::ConfirmCancel(std::uintptr_t owner) {
  TMessageBoxRequest request;
  request.Text = Msg(bmConfirmCancel);
  request.Caption = WizardTitle();
  request.Icon = TMessageIcon::Question;
  request.Buttons = TMessageButtons::YesNo;
  request.DefaultButton = 1;
  request.Owner = owner;
  // Any answer other than "YES" counts as No.
  return FUserInterface.ShowMessageBox(request) == "YES";
}

std::optional<std::string> TEngineDialogServices::BrowseForFolder(std::uintptr_t owner,
                                                                  const std::string& initialFolder) {
  TFolderRequest request;
  request.Caption = WizardTitle();
  request.InitialFolder = initialFolder;
  request.Owner = owner;
  return FUserInterface.BrowseForFolder(request);
}

void TEngineDialogServices::SetTaskbarProgressMode(bool override, bool error) {
  FTaskbar.SetTaskbarProgressMode(override, error);
}

void TEngineDialogServices::ShowProgress(std::int64_t position, std::int64_t maximum) {
  FTaskbar.ShowProgress(position, maximum);
}

bool TEngineDialogServices::TrayIconVisible() const { return FHostWindow.TrayIconVisible(); }

// Both feature calls return empty lists here, so dialogs get no features from this adapter.
std::vector<TTreeNode> TEngineDialogServices::FeatureTree() const { return {}; }

std::vector<std::pair<std::string, bool>> TEngineDialogServices::FeatureList() const { return {}; }

std::optional<std::int64_t> TEngineDialogServices::FreeSpace() const {
  if (!FVariables.Exists("TARGETDIR")) return std::nullopt;
  TEnvironmentDialogFiles files(FEnvironment);
  // The target folder may not exist yet, so free space is asked of its deepest existing ancestor,
  // found through the environment's view of the files.
  const std::string folder = DeepestExistingAncestor(FVariables.ExpandPath("$TARGETDIR$"), files);
  if (folder.empty()) return std::nullopt;
  const std::optional<std::uint64_t> free = FEnvironment.FreeSpace(folder);
  if (!free) return std::nullopt;
  // The unsigned figure is converted to the signed type of the interface.
  return static_cast<std::int64_t>(*free);
}

std::string TEngineDialogServices::FormatByteSize(std::int64_t bytes) const { return setup::FormatByteSize(bytes); }

void TEngineDialogServices::OpenAddress(const std::string& address) {
  int exitCode = 0;
  // The address goes to xdg-open with no working folder, and its exit code is not looked at.
  FEnvironment.RunProgram({{"xdg-open", address}, std::string()}, exitCode);
}

void TEngineDialogServices::PlaySound(const std::string& file) {
  int exitCode = 0;
  // paplay is tried first; aplay runs quietly only when that run does not report Ok.
  if (!FEnvironment.RunProgram({{"paplay", file}, std::string()}, exitCode).Ok())
    FEnvironment.RunProgram({{"aplay", "-q", file}, std::string()}, exitCode);
}

void TEngineDialogServices::StartProgram(const std::string& file, const std::string& parameters) {
  std::vector<std::string> arguments{file};
  // The parameters stay a single argument and are not split on spaces. The program starts in the
  // parent folder of its own file.
  if (!parameters.empty()) arguments.push_back(parameters);
  int exitCode = 0;
  FEnvironment.RunProgram({arguments, ParentFolder(file)}, exitCode);
}

bool TEngineDialogServices::Silent() const { return FState.Silent; }

// Reads the engine's worker-busy mark rather than keeping one here.
bool TEngineDialogServices::WorkerBusy() const { return setup::WorkerBusy(); }

std::string TEngineDialogServices::FlashUnavailableText() const { return Msg(bmFlashUnavailable); }

}  // namespace setup
