#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "setup/platform/user_interface.h"

namespace setup {

class IEnvironment;

// The user interface of unattended runs and tests. Every box, prompt and dialog it is asked to
// show is written to the output stream (and to the log callback, one call per line), then
// answered with the next line of the answer list, or with the request's default when the list
// is used up. An answer is the word the script would see: "OK", "CANCEL", "YES", "NO", "ABORT",
// "RETRY", "IGNORE" for boxes, a language name for the language dialog, a folder for a folder
// prompt ("CANCEL" cancels those two), "NEXT", "BACK", "CANCEL" or a control name for dialogs.
// Words are compared without regard to letter case. An empty answer line, or an answer that
// does not fit the request, takes the default (a note saying so is written). Never waits.
class THeadlessUserInterface : public IUserInterface {
public:
  using TLogLine = std::function<void(const std::string& line)>;

  // `out` must outlive the object.
  THeadlessUserInterface(std::vector<std::string> answers, std::ostream& out, TLogLine log = {});

  // The lines of an answer file (CR LF, LF or CR breaks; a final empty line is dropped). A file
  // that cannot be read raises std::runtime_error naming it.
  static std::vector<std::string> ReadAnswerFile(IEnvironment& environment, const std::string& path);

  std::string ShowMessageBox(const TMessageBoxRequest& request) override;
  std::optional<std::string> ChooseLanguage(const TLanguageRequest& request) override;
  std::optional<std::string> BrowseForFolder(const TFolderRequest& request) override;

  // A wizard dialog shown by the headless dialog runtime: writes "[Dialog] <name>" and returns
  // the answer word upper-cased ("NEXT", "BACK", "CANCEL" or a control name), or `fallback`.
  std::string AskDialog(const std::string& dialogName, const std::string& fallback);

  // Writes one note line to the output and the log.
  void Note(const std::string& line);

  // Answers not used yet.
  std::size_t RemainingAnswers() const { return FAnswers.size() - FNext; }

private:
  std::optional<std::string> TakeAnswer();
  void Write(const std::string& text);

  std::vector<std::string> FAnswers;
  std::size_t FNext = 0;
  std::ostream& FOut;
  TLogLine FLog;
};

}  // namespace setup
