#include "setup/ui/qt_dialog_clock.h"

#include <QTimer>

namespace setup {

TQtDialogClock::TQtDialogClock() = default;

TQtDialogClock::~TQtDialogClock() = default;

IDialogClock::TTimerId TQtDialogClock::StartTimer(int milliseconds, std::function<void()> expired) {
  const TTimerId id = ++FLastId;
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(true);
  QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id, expired = std::move(expired)] {
    // The callback may start and stop timers; this one is done before it runs.
    const auto found = FTimers.find(id);
    if (found == FTimers.end()) return;
    found->second.release()->deleteLater();
    FTimers.erase(found);
    expired();
  });
  timer->start(milliseconds);
  FTimers[id] = std::move(timer);
  return id;
}

void TQtDialogClock::StopTimer(TTimerId id) { FTimers.erase(id); }

}  // namespace setup
