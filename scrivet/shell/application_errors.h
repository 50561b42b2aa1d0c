#pragma once
// The application's standard error report: an exception that reaches the window layer is shown with
// its text in an error box and the program goes on. Every entry from Qt into the program's own code
// (button, menu, drop and key handlers) runs through RunGuarded; TScrivetApplication catches what
// escapes an event handler all the same.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>

namespace scrivet {

// Shows `text` in the application's error box (title: the application title). Returns when closed.
void ApplicationShowException(const std::string& text);

// Replaces the error box, for tests; an empty function restores it.
void SetApplicationExceptionHandler(std::function<void(const std::string&)> handler);

// Runs `action`; an exception it raises is shown by ApplicationShowException.
template <typename TAction>
void RunGuarded(TAction&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    ApplicationShowException(error.what());
  } catch (...) {
    ApplicationShowException("Unknown exception.");
  }
}

class TScrivetApplication : public QApplication {
 public:
  TScrivetApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace scrivet
