#pragma once

// The dialog runtime of runs without a display: a dialog is announced on the headless user
// interface and answered from its answer file ("NEXT", "BACK", "CANCEL" or a control name; NEXT
// when the answers are used up). Modeless dialogs are announced and get a window number; progress
// is written when its text or percentage changes.

#include <map>
#include <string>

#include "setup/interpreter/dialog_runtime.h"

namespace setup {

class THeadlessUserInterface;
class TVariableManager;
struct TSetupState;

class THeadlessDialogRuntime : public IDialogRuntime {
public:
  // All three must outlive the object.
  THeadlessDialogRuntime(THeadlessUserInterface& userInterface, TVariableManager& variables,
                         const TSetupState& state);

  std::uintptr_t LoadDialog(const std::string& key, const std::string& formFilePath) override;
  bool HasDialog(const std::string& key) const override;
  void BindDialog(const std::string& key) override;
  void UnbindDialog(const std::string& key) override;
  TDialogDisplay ShowDialog(const std::string& key, bool modal) override;
  void HideCurrentDialog() override;
  void HideWindow(std::uintptr_t window) override;
  void RestoreWindow(std::uintptr_t window) override;
  void SetDrawingFrozen(std::uintptr_t, bool) override {}
  bool UpdateProgressDisplay(const std::string& text, bool publishCancel, std::int64_t minimum,
                             std::int64_t maximum, std::int64_t position) override;
  void ReleaseDialogs() override;

private:
  struct TDialog {
    std::string Name;        // form file name without folder and extension
    std::uintptr_t Window;   // a number unique in this runtime
  };
  const TDialog& Find(const std::string& key) const;

  THeadlessUserInterface& FUserInterface;
  TVariableManager& FVariables;
  const TSetupState& FState;
  std::map<std::string, TDialog> FDialogs;
  std::string FCurrentKey;
  std::uintptr_t FNextWindow = 1000;
  std::string FLastProgressLine;
};

}  // namespace setup
