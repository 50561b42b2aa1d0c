#pragma once

// The window backend of runs without a display: a dialog shown modally is written to the
// transcript as the user would have seen it and answered from the answer file, by button role
// ("NEXT", "BACK", "CANCEL") or by the name of a custom (tag 5) button. Modeless dialogs are
// written when shown, progress when its text or percentage changes.

#include <map>
#include <string>

#include "setup/dialogs/dialog_host.h"

namespace setup {

// The answer file and transcript of the headless user interface.
class IDialogAnswers {
public:
  virtual ~IDialogAnswers() = default;
  // Writes the request (its lines, the first after "[Dialog] ") and returns the next answer
  // upper-cased, or `fallback` when the answers are used up.
  virtual std::string AskDialog(const std::string& request, const std::string& fallback) = 0;
  // Writes one line.
  virtual void Note(const std::string& line) = 0;
};

class THeadlessDialogBackend : public IDialogWindows {
public:
  // Both must outlive the object.
  THeadlessDialogBackend(IDialogAnswers& answers, TDialogContext& context) : FAnswers(answers), FContext(context) {}

  std::uintptr_t CreateDialogWindow(TPoolTemplate& dialog) override;
  void DestroyDialogWindow(TPoolTemplate&) override {}
  TWindowRect WorkArea() const override { return {0, 0, 1024, 768}; }
  TWindowRect Frame(TPoolTemplate& dialog) const override;
  void MoveDialogWindow(TPoolTemplate& dialog, int left, int top) override;
  void ShowDialogWindow(TPoolTemplate& dialog, bool modal) override;
  void HideDialogWindow(TPoolTemplate&) override {}
  void RestoreDialogWindow(TPoolTemplate&) override {}
  // Answers NEXT and BACK by clicking the enabled button of that role (so the page's rules run)
  // or, without one, by setting the result; CANCEL as a confirmed cancel; any other word must be
  // the name of a custom button of the dialog, else ESetupError.
  void WaitForResult(TPoolTemplate& dialog) override;
  void SetDrawingFrozen(TPoolTemplate&, bool) override {}
  void ProgressShown(TPoolTemplate& dialog, const TProgressValues& values) override;

private:
  std::string Heading(const TPoolTemplate& dialog) const;

  IDialogAnswers& FAnswers;
  TDialogContext& FContext;
  std::uintptr_t FNextWindow = 1000;
  std::map<const TPoolTemplate*, TWindowRect> FFrames;
  std::string FLastProgressLine;
};

}  // namespace setup
