// A dialog runtime for tests whose runs show no dialog of their own choosing: it records every call
// as one line of Events, knows the dialogs loaded into it, and answers every modal display with
// Next.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "setup/interpreter/dialog_runtime.h"

namespace setup::testing {

class TRecordingDialogRuntime : public IDialogRuntime {
public:
  void PrepareDialogHost(const std::string&, const std::string&) override {}
  std::uintptr_t LoadDialog(const std::string& key, const std::string& formFilePath) override;
  bool HasDialog(const std::string& key) const override { return FDialogs.count(key) > 0; }
  void BindDialog(const std::string& key) override { Events.push_back("bind " + key); }
  void UnbindDialog(const std::string& key) override { Events.push_back("unbind " + key); }
  // Modal: DialogNext; modeless: the dialog's window. An unknown key is an std::out_of_range.
  TDialogDisplay ShowDialog(const std::string& key, bool modal) override;
  void HideCurrentDialog() override { Events.push_back("hide"); }
  void HideWindow(std::uintptr_t window) override {
    Events.push_back("hide window " + std::to_string(window));
  }
  void RestoreWindow(std::uintptr_t window) override {
    Events.push_back("restore window " + std::to_string(window));
  }
  void SetDrawingFrozen(std::uintptr_t, bool) override {}
  bool UpdateProgressDisplay(const std::string& text, bool publishCancel, std::int64_t minimum,
                             std::int64_t maximum, std::int64_t position) override;
  void ReleaseDialogs() override;
  std::vector<std::string> SecretVariables() const override { return {}; }

  std::vector<std::string> Events;

private:
  std::map<std::string, std::uintptr_t> FDialogs;
  std::uintptr_t FNextWindow = 1000;
};

}  // namespace setup::testing
