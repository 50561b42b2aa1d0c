/*
 * Runs the wizard's dialogs on top of a window backend. LoadDialog reads a form description and
 * its ".wdmf" rule file and builds a TPoolTemplate with a hidden window, kept under its key in
 * upper case. ShowDialog places and shows one dialog, either modeless, returning its window
 * handle, or modal, waiting for a result. FShown, FPostponed and FTrayHidden together track which
 * window is on screen and which one waits until the dialogs come back from the notification area.
 * The last placement lets a dialog of the same size open where the previous one was left; in a
 * silent run or without a backend, showing returns Next at once.
 */
#include "setup/dialogs/dialog_host.h"

#include "setup/dialogs/content_files.h"
#include "setup/dialogs/form_parser.h"
#include "setup/dialogs/target_folder.h"
#include "setup/dialogs/text_compare.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

// Part after the last '/', or the whole path when there is none.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash: "/support/Page.dfm" gives "/support/", and "Page.dfm" gives an empty
// folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

TDialogHost::TDialogHost(TDialogServices& services, IDialogWindows* windows)
    : FServices(services), FWindows(windows), FContext(services) {
  // The "$DRAV$" text makes UpdateProgressDisplay take its text and numbers from the DRAV_th*
  // variables instead of the arguments.
  FContext.RefreshProgress = [this] { UpdateProgressDisplay("$DRAV$", false, 0, 0, 0); };
}

TDialogHost::~TDialogHost() { ReleaseDialogs(); }

void TDialogHost::PrepareDialogHost(const std::string& supportFolder, const std::string& codePage) {
  // The table is emptied first, destroying every window, so no dialog loaded under the old folder
  // or code page survives.
  ReleaseDialogs();
  FContext.SupportFolder = FolderPath(supportFolder);
  FContext.CodePage = codePage;
  FRecentre = true;
  FCurrentKey.clear();
  FContext.Set("DRAV_IsCancelled", "FALSE", "ShowDesign");
}

std::uintptr_t TDialogHost::LoadDialog(const std::string& key, const std::string& formFilePath) {
  IDialogFiles& files = FServices.Files;
  const std::string folder = FolderOf(formFilePath);
  const std::string fileName = FileNameOf(formFilePath);
  // Both files are found, read and parsed before any existing dialog of the same key is touched. A
  // load that throws therefore leaves the earlier dialog in place.
  const std::optional<std::string> formPath = files.FindFile(folder, fileName);
  const std::optional<std::string> formBytes = formPath ? files.ReadFile(*formPath) : std::nullopt;
  if (!formBytes) throw ESetupError("Cannot read the dialog description " + formFilePath);
  // The found name can differ in case from the requested one: a request for "welcome.dfm" can find
  // "Welcome.dfm".
  const std::string sourceName = FileNameOf(*formPath);
  TDialogForm form = TDialogForm::FromObject(ParseForm(*formBytes, TFormSource{sourceName, FContext.CodePage}),
                                             sourceName);
  const std::optional<std::string> rulePath = files.FindFile(folder, fileName + ".wdmf");
  const std::optional<std::string> ruleBytes = rulePath ? files.ReadFile(*rulePath) : std::nullopt;
  // The message names the requested path plus ".wdmf", not the path that was searched for.
  if (!ruleBytes) throw ESetupError("Cannot read the rule file " + formFilePath + ".wdmf");
  std::vector<TDialogRule> rules =
      ParseRuleFile(DecodeTextFile(*ruleBytes, FContext.CodePage), FileNameOf(*rulePath));

  // Keys are stored upper-cased, so "a" and "A" name the same dialog.
  const std::string upper = UpperAscii(key);
  if (const auto existing = FDialogs.find(upper); existing != FDialogs.end()) {
    TPoolTemplate& old = *existing->second;
    // Both pointers are cleared before the old object is erased; left as they were, they would
    // point to a destroyed dialog.
    if (FShown == &old) FShown = nullptr;
    if (FPostponed == &old) FPostponed = nullptr;
    if (FWindows) {
      FWindows->HideDialogWindow(old);
      FWindows->DestroyDialogWindow(old);
    }
    FDialogs.erase(existing);
  }
  auto dialog = std::make_unique<TPoolTemplate>(FContext, std::move(form), std::move(rules), sourceName);
  // Without a backend the dialog has window 0, which DialogOfWindow never matches.
  const std::uintptr_t window = FWindows ? FWindows->CreateDialogWindow(*dialog) : 0;
  dialog->SetWindow(window);
  FDialogs.emplace(upper, std::move(dialog));
  return window;
}

bool TDialogHost::HasDialog(const std::string& key) const { return FDialogs.count(UpperAscii(key)) > 0; }

TPoolTemplate* TDialogHost::Dialog(const std::string& key) {
  const auto found = FDialogs.find(UpperAscii(key));
  return found == FDialogs.end() ? nullptr : found->second.get();
}

TPoolTemplate* TDialogHost::DialogOfWindow(std::uintptr_t window) {
  // Backends never return handle 0, so 0 stands for no window.
  if (window == 0) return nullptr;
  for (auto& [key, dialog] : FDialogs) {
    if (dialog->Window() == window) return dialog.get();
  }
  return nullptr;
}

TPoolTemplate& TDialogHost::Find(const std::string& key) {
  TPoolTemplate* dialog = Dialog(key);
  // Unlike Dialog, which gives nullptr, an unknown key is an error here; BindDialog and ShowDialog
  // rely on that.
  if (!dialog) throw ESetupError("Dialog not loaded: " + key);
  return *dialog;
}

void TDialogHost::BindDialog(const std::string& key) { Find(key).BindDialog(); }

void TDialogHost::UnbindDialog(const std::string& key) {
  // Unbinding an unknown key is ignored, while BindDialog throws for it.
  if (TPoolTemplate* dialog = Dialog(key)) dialog->UnbindDialog();
}

void TDialogHost::Place(TPoolTemplate& dialog) {
  const TWindowRect frame = FWindows->Frame(dialog);
  // A frame size that differs from the last centred one forces centring again.
  if (!FRecentre && (frame.Width != FLastWidth || frame.Height != FLastHeight)) FRecentre = true;
  if (FRecentre) {
    const TWindowRect area = FWindows->WorkArea();
    // Centres in the work area. Example: a 1000x800 area and a 400x300 frame give (1000-400)/2 =
    // 300 and (800-300)/2 = 250.
    FWindows->MoveDialogWindow(dialog, area.Left + (area.Width - frame.Width) / 2,
                               area.Top + (area.Height - frame.Height) / 2);
    FLastWidth = frame.Width;
    FLastHeight = frame.Height;
  } else {
    // Otherwise the dialog opens where RememberPosition last recorded the previous one.
    FWindows->MoveDialogWindow(dialog, FLastLeft, FLastTop);
  }
  FRecentre = false;
}

void TDialogHost::Show(TPoolTemplate& dialog, bool modal) {
  // While the dialogs sit in the notification area, the dialog is only remembered; RestoreFromTray
  // shows it later.
  if (FTrayHidden) {
    FPostponed = &dialog;
    return;
  }
  TPoolTemplate* previous = FShown;
  FWindows->ShowDialogWindow(dialog, modal);
  FShown = &dialog;
  // The previous window is hidden only after the new one is shown, so the screen is never left
  // without a dialog.
  if (previous && previous != &dialog) FWindows->HideDialogWindow(*previous);
}

void TDialogHost::RememberPosition(TPoolTemplate& dialog) {
  const TWindowRect frame = FWindows->Frame(dialog);
  FLastLeft = frame.Left;
  FLastTop = frame.Top;
}

TDialogDisplay TDialogHost::ShowDialog(const std::string& key, bool modal) {
  TPoolTemplate& dialog = Find(key);
  TVariableManager& variables = FServices.Variables;
  // The cancel flag is reset on every display, silent runs included.
  FContext.Set("DRAV_IsCancelled", "FALSE", "ShowDesign");
  FCurrentKey = UpperAscii(key);
  // The target folder text and its subfolder below the deepest existing ancestor are set before
  // the silent return, so rules see them in every run.
  const std::string target = variables.Exists("TARGETDIR") ? variables.ExpandPath("$TARGETDIR$") : std::string();
  FContext.TargetFolderText = target;
  FContext.TargetSubFolder = SubFolderBelow(target, DeepestExistingAncestor(target, FServices.Files));
  if (FServices.RunState.Silent() || !FWindows) return {DialogNext, std::string()};

  Place(dialog);
  dialog.SetNotModal(!modal);
  // A modeless dialog returns its window handle as the value and keeps FCurrentKey set, so later
  // progress updates reach it.
  if (!modal) {
    Show(dialog, false);
    RememberPosition(dialog);
    return {static_cast<std::int64_t>(dialog.Window()), std::string()};
  }
  // The result is set to kResultWaiting before showing; the backend's WaitForResult handles events
  // until something changes it.
  dialog.SetResult(kResultWaiting);
  Show(dialog, true);
  FWindows->WaitForResult(dialog);
  const std::int64_t result = dialog.Result();
  // The current key is cleared after a modal display, so progress updates no longer go to this
  // dialog.
  FCurrentKey.clear();
  RememberPosition(dialog);
  // The dialog is hidden only if it is still the one on screen; another dialog may have been shown
  // during the wait.
  if (FShown == &dialog) {
    FWindows->HideDialogWindow(dialog);
    FShown = nullptr;
  }
  // A dialog postponed and never shown is dropped, so a later restore does not bring back a
  // finished page.
  if (FPostponed == &dialog) FPostponed = nullptr;
  return {result, result == kResultCustom ? dialog.CustomResult() : std::string()};
}

void TDialogHost::HideCurrentDialog() {
  // With a current key, that dialog is hidden; otherwise whichever dialog is on screen.
  TPoolTemplate* dialog = FCurrentKey.empty() ? FShown : Dialog(FCurrentKey);
  if (dialog && FWindows) FWindows->HideDialogWindow(*dialog);
  if (dialog == FShown) FShown = nullptr;
  if (dialog == FPostponed) FPostponed = nullptr;
  FCurrentKey.clear();
}

void TDialogHost::HideWindow(std::uintptr_t window) {
  TPoolTemplate* dialog = DialogOfWindow(window);
  // Unknown windows and a missing backend are ignored; otherwise the dialogs count as hidden in
  // the notification area.
  if (!dialog || !FWindows) return;
  FWindows->HideDialogWindow(*dialog);
  FTrayHidden = true;
}

void TDialogHost::RestoreWindow(std::uintptr_t window) {
  // Window 0 restores only while the dialogs are hidden; any other handle always leads to a
  // restore.
  if (window == 0 && !FTrayHidden) return;
  RestoreFromTray();
}

void TDialogHost::RestoreFromTray() {
  if (!FWindows) return;
  if (FTrayHidden) {
    FTrayHidden = false;
    if (FPostponed) {
      // FPostponed is cleared before Show so the same dialog cannot be shown twice. FTrayHidden is
      // already false here, so Show does not postpone it again. Its modality comes from NotModal.
      TPoolTemplate* postponed = FPostponed;
      FPostponed = nullptr;
      Show(*postponed, !postponed->NotModal());
    }
  }
  // After a postponed show, FShown is that dialog, so the newly shown page is the one brought to
  // the front.
  if (FShown) FWindows->RestoreDialogWindow(*FShown);
}

void TDialogHost::DialogMinimised(TPoolTemplate& dialog) {
  // Without the notification-area icon, a minimised dialog stays as the backend left it.
  if (!FWindows || !FServices.Taskbar.TrayIconVisible()) return;
  FWindows->HideDialogWindow(dialog);
  FTrayHidden = true;
}

// Closing never ends the dialog; it is only brought back.
void TDialogHost::CloseRequested(TPoolTemplate&) { RestoreFromTray(); }

void TDialogHost::SetDrawingFrozen(std::uintptr_t window, bool frozen) {
  if (TPoolTemplate* dialog = DialogOfWindow(window); dialog && FWindows) FWindows->SetDrawingFrozen(*dialog, frozen);
}

bool TDialogHost::UpdateProgressDisplay(const std::string& text, bool publishCancel, std::int64_t minimum,
                                        std::int64_t maximum, std::int64_t position) {
  TVariableManager& variables = FServices.Variables;
  const bool cancel = TextToBool(variables.GetValue("DRAV_IsCancelled"));
  // DRAV_thCancelled is published before the silent return, so silent runs see the cancel request
  // too.
  if (publishCancel) FContext.Set("DRAV_thCancelled", BoolToText(cancel), "ShowDesign");
  if (FServices.RunState.Silent()) return cancel;
  TProgressValues values{text, minimum, maximum, position, true, variables.GetValue("PROGRESSMODE")};
  // With "$DRAV$", text and numbers come from variables. A number that is not an integer leaves
  // its passed value and marks the values unshowable; "forty" as DRAV_thProgress is one such case.
  if (text == "$DRAV$") {
    values.Text = variables.GetValue("DRAV_thProgressText");
    const auto read = [&](const char* name, std::int64_t& into) {
      if (const auto number = FormInteger(variables.GetValue(name))) {
        into = *number;
      } else {
        values.Showable = false;
      }
    };
    read("DRAV_thProgress", values.Position);
    read("DRAV_thMax", values.Maximum);
    read("DRAV_thMin", values.Minimum);
  }
  // Only the current dialog receives progress, so after a modal display has ended nothing is
  // updated.
  if (TPoolTemplate* dialog = FCurrentKey.empty() ? nullptr : Dialog(FCurrentKey)) {
    dialog->ShowProgress(values);
    if (FWindows) FWindows->ProgressShown(*dialog, values);
  }
  return cancel;
}

std::vector<std::string> TDialogHost::SecretVariables() const {
  std::vector<std::string> names;
  for (const auto& [key, dialog] : FDialogs) {
    const TDialogForm& form = dialog->Form();
    for (int control = 0; control < form.Count(); ++control) {
      const TControlKind kind = form.Control(control).Kind;
      // An edit or mask edit with a PasswordChar names its secret variable through its Hint.
      // Controls lacking either one are skipped. Names follow key order, then control order.
      if ((kind == TControlKind::Edit || kind == TControlKind::MaskEdit) &&
          !form.Text(control, "PasswordChar").empty() && !form.Hint(control).empty())
        names.push_back(form.Hint(control));
    }
  }
  return names;
}

void TDialogHost::ReleaseDialogs() {
  for (auto& [key, dialog] : FDialogs) {
    // Each window is hidden before it is destroyed.
    if (FWindows) {
      FWindows->HideDialogWindow(*dialog);
      FWindows->DestroyDialogWindow(*dialog);
    }
  }
  FDialogs.clear();
  // The pointers and the key are cleared because they would otherwise refer to destroyed dialogs.
  FShown = nullptr;
  FPostponed = nullptr;
  FCurrentKey.clear();
}

}  // namespace setup
