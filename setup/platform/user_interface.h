#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace setup {

// Icon of an engine message box.
enum class TMessageIcon { Information, Question, Warning, Error };

// Button set of an engine message box, in the order the "MessageBox" command numbers them.
enum class TMessageButtons { AbortRetryIgnore, Ok, OkCancel, RetryCancel, YesNo, YesNoCancel };

// The answer words of the buttons of a set, left to right: "ABORT", "RETRY", "IGNORE", "OK",
// "CANCEL", "YES", "NO".
std::vector<std::string> ButtonAnswers(TMessageButtons buttons);

struct TMessageBoxRequest {
  std::string Text;
  std::string Caption;
  TMessageIcon Icon = TMessageIcon::Information;
  TMessageButtons Buttons = TMessageButtons::Ok;
  // Zero-based position in ButtonAnswers(Buttons) of the button that Enter presses; a position
  // past the end means the first button.
  int DefaultButton = 0;
  // Opaque handle of the owner window (a modeless dialog), 0 for none.
  std::uintptr_t Owner = 0;
};

struct TLanguageRequest {
  std::string Caption;                 // "Select Setup Language"
  std::string Prompt;                  // "Please select the language to use during the installation:"
  std::vector<std::string> Languages;  // names as offered, for example "English", "German"
  std::string Preselected;             // one of Languages, or empty
};

struct TFolderRequest {
  std::string Caption;
  std::string InitialFolder;
  std::uintptr_t Owner = 0;
};

// Raised by a user interface that has nobody to ask: no display, no terminal, no answer file and
// not silent. The text says so and how to run the setup instead.
class ENoOneToAsk : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Everything the engine asks the user through its own boxes (not the author's dialogs).
// Implementations: the Qt one (setup/ui/qt_user_interface.h) and the headless one, which writes
// every request to standard output and answers from an answer file. All calls are made on the
// user-interface thread and block until the user has answered.
class IUserInterface {
public:
  virtual ~IUserInterface() = default;

  // Shows a modal box and returns the answer word of the button pressed; one of
  // ButtonAnswers(request.Buttons). Closing the box without a button gives the answer of the
  // "CANCEL" button when the set has one, else that of the default button.
  virtual std::string ShowMessageBox(const TMessageBoxRequest& request) = 0;

  // Lets the user choose a language; the chosen name (one of request.Languages), or nothing
  // when the user cancelled.
  virtual std::optional<std::string> ChooseLanguage(const TLanguageRequest& request) = 0;

  // Lets the user choose a folder; the folder chosen, or nothing when the user cancelled.
  virtual std::optional<std::string> BrowseForFolder(const TFolderRequest& request) = 0;
};

}  // namespace setup
