#pragma once

// The dialogs' services as the engine provides them: translations from the script's translation
// lists, the cancel question and the folder browser on the engine's user interface, the taskbar
// state (PROGRESSMODE on the host window), the notification-area icon of the host window, the
// desktop's opener through the environment, and the run's silent flag and worker-busy mark.

#include "setup/dialogs/dialog_services.h"
#include "setup/interpreter/taskbar_progress.h"

namespace setup {

class IEnvironment;
class IHostWindow;
class IUserInterface;
class TSetupScript;
struct TSetupState;

class TEngineDialogServices : public IDialogTranslations,
                              public IDialogPrompts,
                              public IDialogTaskbar,
                              public IDialogComponents,
                              public IDialogShell,
                              public IDialogRunState {
public:
  // All must outlive the object.
  TEngineDialogServices(IEnvironment& environment, TVariableManager& variables, const TSetupState& state,
                        IUserInterface& userInterface, IHostWindow& hostWindow);

  // The script whose translation lists and compiler variables give the control texts; null: none.
  void SetScript(const TSetupScript* script) { FScript = script; }

  // The active language is LANGUAGE; a control's text is its line of the translation lists.
  std::string ActiveLanguage() const override;
  std::optional<std::string> ControlText(const std::string& dialogFile, const std::string& control) const override;

  // Built-in message 40 with the wizard title, Yes and No, No the default.
  bool ConfirmCancel(std::uintptr_t owner) override;
  std::optional<std::string> BrowseForFolder(std::uintptr_t owner, const std::string& initialFolder) override;

  void SetTaskbarProgressMode(bool override, bool error) override;
  void ShowProgress(std::int64_t position, std::int64_t maximum) override;
  bool TrayIconVisible() const override;

  // The components' lists, sizes and feature tree come with the component commands; until then a
  // setup has no components to show and every figure is unknown (its text stays empty).
  std::vector<TTreeNode> FeatureTree() const override;
  std::vector<std::pair<std::string, bool>> FeatureList() const override;
  void CheckFeature(const std::string&, bool) override {}
  std::optional<std::string> Description(const std::string&) const override { return std::nullopt; }
  std::optional<std::int64_t> Size(const std::string&) const override { return std::nullopt; }
  std::optional<std::int64_t> RequiredSpace() const override { return std::nullopt; }
  // Free space on the file system of the deepest existing folder of TARGETDIR.
  std::optional<std::int64_t> FreeSpace() const override;
  std::string FormatByteSize(std::int64_t bytes) const override;

  // Runs "xdg-open", "paplay" (else "aplay") and the program itself; a failure does nothing.
  void OpenAddress(const std::string& address) override;
  void PlaySound(const std::string& file) override;
  void StartProgram(const std::string& file, const std::string& parameters) override;

  bool Silent() const override;
  bool WorkerBusy() const override;
  std::string FlashUnavailableText() const override;

private:
  IEnvironment& FEnvironment;
  TVariableManager& FVariables;
  const TSetupState& FState;
  IUserInterface& FUserInterface;
  IHostWindow& FHostWindow;
  const TSetupScript* FScript = nullptr;
  // The dialogs' own bracket of the taskbar state; its pauses and restores pair up like the
  // script's boxes, on the same PROGRESSMODE.
  TTaskbarProgress FTaskbar;
};

}  // namespace setup
