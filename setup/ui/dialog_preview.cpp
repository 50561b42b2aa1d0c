/*
 * Draws one dialog description to a PNG without a screen. RenderDialogPreview connects a
 * TDialogHost to a variable store filled from the caller's map, environment-backed dialog files, a
 * Qt clock and one TPreviewServices object that answers every other service with empty or negative
 * values. It then loads, binds, shows, grabs and hides dialog "0". An exception from any step
 * becomes the returned text, and the host is released either way.
 */
#include "setup/ui/dialog_preview.h"

#include <QApplication>
#include <QString>

#include <filesystem>

#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/dialog_host.h"
#include "setup/dialogs/environment_dialog_files.h"
#include "setup/runtime/variable_manager.h"
#include "setup/ui/dialog_view.h"
#include "setup/ui/dialog_window.h"
#include "setup/ui/qt_dialog_clock.h"

namespace setup {
namespace {

// A preview has no user, no language, no components and no running work.
class TPreviewServices : public IDialogTranslations,
                         public IDialogPrompts,
                         public IDialogTaskbar,
                         public IDialogComponents,
                         public IDialogShell,
                         public IDialogRunState {
public:
  std::string ActiveLanguage() const override { return std::string(); }
  // With no translations, each control keeps the text from its description.
  std::optional<std::string> ControlText(const std::string&, const std::string&) const override { return {}; }
  // Cancelling is never confirmed, so a preview cannot end a setup.
  bool ConfirmCancel(std::uintptr_t) override { return false; }
  std::optional<std::string> BrowseForFolder(std::uintptr_t, const std::string&) override { return {}; }
  void SetTaskbarProgressMode(bool, bool) override {}
  void ShowProgress(std::int64_t, std::int64_t) override {}
  bool TrayIconVisible() const override { return false; }
  std::vector<TTreeNode> FeatureTree() const override { return {}; }
  std::vector<std::pair<std::string, bool>> FeatureList() const override { return {}; }
  void CheckFeature(const std::string&, bool) override {}
  std::optional<std::string> Description(const std::string&) const override { return {}; }
  std::optional<std::int64_t> Size(const std::string&) const override { return {}; }
  std::optional<std::int64_t> RequiredSpace() const override { return {}; }
  std::optional<std::int64_t> FreeSpace() const override { return {}; }
  // The size is shown as a plain number of bytes, e.g. 2048 as "2048".
  std::string FormatByteSize(std::int64_t bytes) const override { return std::to_string(bytes); }
  void OpenAddress(const std::string&) override {}
  void PlaySound(const std::string&) override {}
  void StartProgram(const std::string&, const std::string&) override {}
  bool Silent() const override { return false; }
  // Neither silent nor busy, so controls are drawn as they are in an idle, interactive setup.
  bool WorkerBusy() const override { return false; }
  std::string FlashUnavailableText() const override { return "Unable to play Flash movie"; }
};

}  // namespace

std::string RenderDialogPreview(IEnvironment& environment, const std::string& formPath, const std::string& outputPath,
                                const std::map<std::string, std::string>& variables, const std::string& codePage) {
  TVariableManager store(false);
  // The variables are set in map order, before anything is loaded, so binding sees all of them.
  for (const auto& [name, value] : variables) store.SetValue(name, value);
  TEnvironmentDialogFiles files(environment);
  TQtDialogClock clock;
  TPreviewServices others;
  // The one `others` object fills six service slots, since it implements all six interfaces.
  TDialogServices services{store, files, others, clock, others, others, others, others, others};
  TDialogHost host(services, nullptr);
  TQtDialogWindows windows(host);
  // The host has to know the windows before dialogs are loaded; this link is cleared at the end,
  // because `windows` is destroyed before `host`.
  host.SetWindows(&windows);
  std::string problem;
  try {
    // Making the path absolute gives a bare name such as "Welcome.dfm" a non-empty parent folder,
    // which is handed to the host as the folder to load from.
    const std::filesystem::path path = std::filesystem::absolute(formPath);
    host.PrepareDialogHost(path.parent_path().string(), codePage);
    host.LoadDialog("0", path.string());
    host.BindDialog("0");
    TDialogWindow* window = windows.Window(*host.Dialog("0"));
    window->show();
    // Pending layout and paint events are processed so the grab below captures a fully drawn
    // window.
    QApplication::processEvents();
    // A failed save only sets the problem; the window is still hidden afterwards.
    if (!window->grab().save(QString::fromLocal8Bit(outputPath.c_str()), "PNG")) problem = "Cannot write " + outputPath;
    window->hide();
  } catch (const std::exception& error) {
    // A throw from any step skips the rest of the try block, including hide(), and its message
    // becomes the result.
    problem = error.what();
  }
  // This cleanup runs on both success and failure.
  host.ReleaseDialogs();
  host.SetWindows(nullptr);
  return problem;
}

}  // namespace setup
