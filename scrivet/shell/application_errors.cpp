/*
 * Reports exceptions raised during event handling. The application's notify wraps every event
 * delivery in a try block and passes the error text to ApplicationShowException. That function
 * calls the installed handler when one is set and otherwise shows a modal critical message box
 * over the active window.
 */
#include "scrivet/shell/application_errors.h"

#include <QMessageBox>

#include "scrivet/shell/dialog_sizing.h"

#include "scrivet/shell/qt_text.h"

namespace scrivet {
namespace {

std::function<void(const std::string&)>& Handler() {
  // A function-local static that stays empty until a handler is set; setting an empty function
  // brings the message box back.
  static std::function<void(const std::string&)> handler;
  return handler;
}

}  // namespace

void SetApplicationExceptionHandler(std::function<void(const std::string&)> handler) {
  Handler() = std::move(handler);
}

void ApplicationShowException(const std::string& text) {
  if (Handler()) {
    Handler()(text);
    return;
  }
  std::string message = text;
  // "Disk full" becomes "Disk full."; empty text stays empty.
  if (!message.empty() && message.back() != '.') message += '.';
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                  MessageText(message), QMessageBox::Ok, QApplication::activeWindow());
  PrepareMessageBox(box);
  box.exec();
}

bool TScrivetApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ApplicationShowException(error.what());
  } catch (...) {
    ApplicationShowException("Unknown exception.");
  }
  // After a caught exception the event is reported as not handled.
  return false;
}

}  // namespace scrivet
