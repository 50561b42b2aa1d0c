#pragma once

// The dialogs' timers as single-shot QTimers of the user-interface thread.

#include <map>
#include <memory>

#include "setup/dialogs/dialog_services.h"

class QTimer;

namespace setup {

class TQtDialogClock : public IDialogClock {
public:
  TQtDialogClock();
  ~TQtDialogClock() override;
  TTimerId StartTimer(int milliseconds, std::function<void()> expired) override;
  void StopTimer(TTimerId id) override;

private:
  TTimerId FLastId = 0;
  std::map<TTimerId, std::unique_ptr<QTimer>> FTimers;
};

}  // namespace setup
