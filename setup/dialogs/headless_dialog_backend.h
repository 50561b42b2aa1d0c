#pragma once

// The window backend of runs without a display: a dialog shown modally is written to the
// transcript as the user would have seen it and answered from the answer file, by button role
// ("NEXT", "BACK", "CANCEL") or by the name of a custom (tag 5) button. Modeless dialogs are
// written when shown, progress when its text or percentage changes.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "setup/dialogs/dialog_host.h"

namespace setup {

class THeadlessUserInterface;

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

// The answers of the engine's headless user interface.
class TUserInterfaceAnswers : public IDialogAnswers {
public:
  // `userInterface` must outlive the object.
  explicit TUserInterfaceAnswers(THeadlessUserInterface& userInterface) : FUserInterface(userInterface) {}
  std::string AskDialog(const std::string& request, const std::string& fallback) override;
  void Note(const std::string& line) override;

private:
  THeadlessUserInterface& FUserInterface;
};

// The timers of a run without a message loop: kept until a waiting loop runs the due ones.
class THeadlessDialogClock : public IDialogClock {
public:
  // `now` gives milliseconds (the environment's tick count).
  explicit THeadlessDialogClock(std::function<std::uint64_t()> now) : FNow(std::move(now)) {}
  TTimerId StartTimer(int milliseconds, std::function<void()> expired) override;
  void StopTimer(TTimerId id) override;
  // Runs every timer that is due now (in the order they fall due); timers they start wait.
  void RunDueTimers();

private:
  struct TTimer {
    std::uint64_t Due = 0;
    std::function<void()> Expired;
  };
  std::function<std::uint64_t()> FNow;
  TTimerId FLastId = 0;
  std::map<TTimerId, TTimer> FTimers;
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
