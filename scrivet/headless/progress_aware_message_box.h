#pragma once
// TProgressAwareMessageBox: shows boxes through another box after taking the progress line off the
// terminal, so that a printed box never stands in the middle of "Processing Status: NN%".
#include <string>

#include "scrivet/platform/message_box.h"
#include "scrivet/platform/terminal_progress_indicator.h"

namespace scrivet {

class TProgressAwareMessageBox : public IMessageBox {
 public:
  // Borrows both; they must outlive the box.
  TProgressAwareMessageBox(IMessageBox& inner, TTerminalProgressIndicator& progress)
      : FInner(inner), FProgress(progress) {}
  void Show(TMessageKind kind, const std::string& text) override {
    FProgress.Clear();
    FInner.Show(kind, text);
  }

 private:
  IMessageBox& FInner;
  TTerminalProgressIndicator& FProgress;
};

}  // namespace scrivet
