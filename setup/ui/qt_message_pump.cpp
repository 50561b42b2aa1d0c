#include "setup/ui/qt_message_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace setup {

void TQtMessagePump::ProcessPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool TQtMessagePump::ProcessOneMessage() {
  // Qt hands out pending events in batches; one non-waiting pass is the smallest step it offers.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) return false;
  QCoreApplication::sendPostedEvents();
  return dispatcher->processEvents(QEventLoop::AllEvents);
}

}  // namespace setup
