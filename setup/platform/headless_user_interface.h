#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "setup/platform/user_interface.h"

namespace setup {

class IEnvironment;

// The user interface of runs without windows and of tests. Every box, prompt and dialog it is
// asked to show is written to the output stream (and to the log callback, one call per line),
// then answered from one of three sources:
// - answers (the default): the next line of the answer list, or the request's default when the
//   list is used up. An empty answer line, or one that does not fit the request, takes the
//   default (a note saying so is written). Never waits.
// - a terminal (AskOnTerminal): a prompt naming the possible answers and the default is written
//   and a line is read; an empty line takes the default, one that does not fit asks again, the end
//   of the input takes the default.
// - nobody (RefuseQuestions): the first question ends the run with ENoOneToAsk.
// A box with the OK button alone asks nothing on a terminal or of nobody: it is written and
// answered OK (an answer list still spends a line on it).
// An answer is the word the script would see: "OK", "CANCEL", "YES", "NO", "ABORT", "RETRY",
// "IGNORE" for boxes, a language name for the language dialog, a folder for a folder prompt
// ("CANCEL" cancels those two), "NEXT", "BACK", "CANCEL" or a control name for dialogs. Words are
// compared without regard to letter case.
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

  // From now on questions are asked on a terminal: prompts go to the output, answers come from
  // `in`, which must outlive the object.
  void AskOnTerminal(std::istream& in);
  // From now on the first question writes why it cannot be asked to `errors` (which must outlive
  // the object), calls `refused` and raises ENoOneToAsk.
  void RefuseQuestions(std::ostream& errors, std::function<void()> refused);

  // Answers not used yet.
  std::size_t RemainingAnswers() const { return FAnswers.size() - FNext; }

private:
  // The answer to the question `what` when one fits: `choices` and `fallback` make the terminal's
  // prompt, `fits` tells whether a line answers it, `misfit` ends the note on an answer-file line
  // that does not. Nothing takes the default.
  std::optional<std::string> TakeAnswer(const std::string& what, const std::string& choices,
                                        const std::string& fallback,
                                        const std::function<bool(const std::string&)>& fits,
                                        const std::string& misfit = "does not fit");
  // How an answer was found, for the "[Answer]" line.
  std::string AnswerSource() const;
  void Write(const std::string& text);

  std::vector<std::string> FAnswers;
  std::size_t FNext = 0;
  std::ostream& FOut;
  TLogLine FLog;
  std::istream* FTerminal = nullptr;
  std::ostream* FRefusalOut = nullptr;
  std::function<void()> FRefused;
};

}  // namespace setup
