/*
 * Records dialog-runtime calls as text lines in Events. Each loaded dialog gets the next fake
 * window handle from FNextWindow, starting at 1000. Modeless displays return that handle, and
 * ReleaseDialogs forgets every handle while the counter keeps counting.
 */
#include "setup/testing/fake_dialog_runtime.h"

namespace setup::testing {

std::uintptr_t TRecordingDialogRuntime::LoadDialog(const std::string& key, const std::string& formFilePath) {
  Events.push_back("load " + key + " " + formFilePath);
  // Loading a key again replaces its handle with a fresh one, for example 1000 and then 1001.
  return FDialogs[key] = FNextWindow++;
}

TDialogDisplay TRecordingDialogRuntime::ShowDialog(const std::string& key, bool modal) {
  // An unknown key throws here, before any event is recorded.
  const std::uintptr_t window = FDialogs.at(key);
  Events.push_back("show " + key + (modal ? " modal" : " modeless"));
  if (modal) return {DialogNext, std::string()};
  // A modeless display reports the dialog's window handle as its result.
  return {static_cast<std::int64_t>(window), std::string()};
}

bool TRecordingDialogRuntime::UpdateProgressDisplay(const std::string& text, bool, std::int64_t minimum,
                                                    std::int64_t maximum, std::int64_t position) {
  Events.push_back("progress " + text + " " + std::to_string(minimum) + ".." + std::to_string(maximum) + " " +
                   std::to_string(position));
  return false;
}

void TRecordingDialogRuntime::ReleaseDialogs() {
  Events.push_back("release");
  FDialogs.clear();
}

}  // namespace setup::testing
