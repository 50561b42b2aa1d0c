/*
 * Answers message boxes, language and folder prompts and wizard dialogs without any window. Each
 * request writes its lines through Write, which splits text at line breaks and copies every line
 * to the log callback. It then asks TakeAnswer for a word and ends with an "[Answer] word
 * (source)" line. TakeAnswer picks its source from state set after construction: first a refusal
 * stream set by RefuseQuestions, then a terminal set by AskOnTerminal, else the answer list, whose
 * read position FNext only moves forward. An empty result from TakeAnswer always means the
 * request's own default.
 */
#include "setup/platform/headless_user_interface.h"

#include <algorithm>
#include <stdexcept>

#include "setup/platform/environment.h"
#include "setup/platform/text_lines.h"

namespace setup {
namespace {

// Only ASCII letters change; other bytes, including those of non-ASCII names, stay as they are, so
// such letters are compared with their case.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string IconName(TMessageIcon icon) {
  switch (icon) {
    case TMessageIcon::Information: return "Information";
    case TMessageIcon::Question: return "Question";
    case TMessageIcon::Warning: return "Warning";
    case TMessageIcon::Error: return "Error";
  }
  // Reached only for a value outside the four named ones.
  return "Information";
}

// The separator goes only between items: {"YES","NO"} with "/" gives "YES/NO", and no items give
// "".
std::string Join(const std::vector<std::string>& items, const std::string& separator) {
  std::string result;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) result += separator;
    result += items[i];
  }
  return result;
}

}  // namespace

THeadlessUserInterface::THeadlessUserInterface(std::vector<std::string> answers, std::ostream& out,
                                               TLogLine log)
    : FAnswers(std::move(answers)), FOut(out), FLog(std::move(log)) {}

std::vector<std::string> THeadlessUserInterface::ReadAnswerFile(IEnvironment& environment, const std::string& path) {
  std::string text;
  // A failed read throws rather than returning no lines, which would otherwise make every question
  // take its default.
  if (!environment.ReadFile(path, text).Ok()) throw std::runtime_error("Cannot read the answer file " + path);
  return SplitTextLines(text);
}

void THeadlessUserInterface::Write(const std::string& text) {
  // Line breaks inside texts (CR, LF or CR LF) become separate output lines.
  std::string line;
  auto flush = [&] {
    FOut << line << '\n';
    if (FLog) FLog(line);
    line.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      flush();
      // A CR directly followed by LF counts as one break, so "a\r\nb" gives "a" and "b" with no
      // empty line between them.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // The last part is written even when empty, so "a\n" gives "a" and then an empty line, and an
  // empty text gives one empty line.
  flush();
  FOut.flush();
}

void THeadlessUserInterface::Note(const std::string& line) { Write(line); }

void THeadlessUserInterface::AskOnTerminal(std::istream& in) { FTerminal = &in; }

void THeadlessUserInterface::RefuseQuestions(std::ostream& errors, std::function<void()> refused) {
  FRefusalOut = &errors;
  FRefused = std::move(refused);
}

std::string THeadlessUserInterface::AnswerSource() const { return FTerminal != nullptr ? "terminal" : "answer file"; }

std::optional<std::string> THeadlessUserInterface::TakeAnswer(const std::string& what, const std::string& choices,
                                                              const std::string& fallback,
                                                              const std::function<bool(const std::string&)>& fits,
                                                              const std::string& misfit) {
  // Refusal is checked before the terminal, so once RefuseQuestions has been called a terminal
  // does not help. The message goes to the errors stream and to the log, then the callback runs,
  // and only then is the exception thrown.
  if (FRefusalOut != nullptr) {
    const std::string message = "Cannot ask " + what +
                                ": there is no display, no terminal and no answer file. Run the setup with /s to "
                                "take the default answers silently, or with /answers=FILE to give the answers "
                                "in a file, one per line.";
    *FRefusalOut << message << '\n';
    FRefusalOut->flush();
    if (FLog) FLog(message);
    if (FRefused) FRefused();
    throw ENoOneToAsk(message);
  }
  if (FTerminal != nullptr) {
    for (;;) {
      FOut << "Answer (" << choices << ") [" << fallback << "]: ";
      FOut.flush();
      std::string line;
      // At the end of input a line break is written so later output does not continue the
      // unanswered prompt, and the default is taken.
      if (!std::getline(*FTerminal, line)) {
        FOut << '\n';
        return std::nullopt;
      }
      // A CR left by CR LF typed input is dropped before the empty and fit checks.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) return std::nullopt;
      if (fits(line)) return line;
      // A misfit is asked again with the same prompt; the loop ends only on a fitting line, an
      // empty line or the end of input.
      Write("[Note] \"" + line + "\" is not one of " + choices);
    }
  }
  if (FNext >= FAnswers.size()) return std::nullopt;
  // Each question spends one line, even an empty or unfitting one, so the list stays in step with
  // the questions asked.
  const std::string& line = FAnswers[FNext++];
  if (line.empty()) return std::nullopt;
  if (fits(line)) return line;
  Write("[Note] answer \"" + line + "\" " + misfit + "; the default is used");
  return std::nullopt;
}

std::string THeadlessUserInterface::ShowMessageBox(const TMessageBoxRequest& request) {
  const std::vector<std::string> buttons = ButtonAnswers(request.Buttons);
  // An out-of-range default falls back to the first button: DefaultButton 7 among YES/NO/CANCEL
  // answers YES.
  const std::size_t defaultIndex =
      request.DefaultButton >= 0 && static_cast<std::size_t>(request.DefaultButton) < buttons.size()
          ? static_cast<std::size_t>(request.DefaultButton)
          : 0;
  Write("[MessageBox] " + request.Caption + " (" + IconName(request.Icon) + "; " +
        Join(buttons, "/") + "; default " + buttons[defaultIndex] + ")");
  Write(request.Text);
  std::string answer = buttons[defaultIndex];
  std::string how = "default";
  // A box with one button asks nothing; an answer file still gives it a line.
  if (buttons.size() > 1 || (FTerminal == nullptr && FRefusalOut == nullptr)) {
    // Only the text's first line names the question; when there is no break, npos from
    // find_first_of keeps the whole text.
    const std::string firstLine = request.Text.substr(0, request.Text.find_first_of("\r\n"));
    const auto given = TakeAnswer("\"" + firstLine + "\"", Join(buttons, "/"), answer, [&](const std::string& line) {
      return std::find(buttons.begin(), buttons.end(), Upper(line)) != buttons.end();
    }, "does not fit this box");
    if (given) {
      // The fit check compared upper-cased words, so a typed "no" is returned as "NO".
      answer = Upper(*given);
      how = AnswerSource();
    }
  }
  Write("[Answer] " + answer + " (" + how + ")");
  return answer;
}

std::optional<std::string> THeadlessUserInterface::ChooseLanguage(const TLanguageRequest& request) {
  Write("[Language] " + request.Caption + " (" + Join(request.Languages, ", ") + "; default " +
        request.Preselected + ")");
  Write(request.Prompt);
  std::optional<std::string> answer = request.Preselected;
  std::string how = "default";
  // Looks up a typed name among the listed languages without regard to case.
  auto match = [&](const std::string& word) {
    return std::find_if(request.Languages.begin(), request.Languages.end(),
                        [&](const std::string& name) { return Upper(name) == Upper(word); });
  };
  const auto given = TakeAnswer("\"" + request.Caption + "\"", Join(request.Languages, ", ") + " or CANCEL",
                                request.Preselected, [&](const std::string& line) {
                                  return Upper(line) == "CANCEL" || match(line) != request.Languages.end();
                                }, "is not one of the languages");
  if (given) {
    if (Upper(*given) == "CANCEL") {
      answer.reset();
    } else {
      // The answer is the listed spelling, so "german" gives "German"; fits has already made sure
      // a match exists.
      answer = *match(*given);
    }
    how = AnswerSource();
  }
  Write("[Answer] " + (answer ? *answer : std::string("CANCEL")) + " (" + how + ")");
  return answer;
}

std::optional<std::string> THeadlessUserInterface::BrowseForFolder(const TFolderRequest& request) {
  Write("[Folder] " + request.Caption + " (default " + request.InitialFolder + ")");
  std::optional<std::string> answer = request.InitialFolder;
  std::string how = "default";
  const auto given = TakeAnswer("\"" + request.Caption + "\"", "a folder or CANCEL", request.InitialFolder,
                                [](const std::string&) { return true; });
  if (given) {
    if (Upper(*given) == "CANCEL") {
      answer.reset();
    } else {
      answer = *given;
    }
    how = AnswerSource();
  }
  Write("[Answer] " + (answer ? *answer : std::string("CANCEL")) + " (" + how + ")");
  return answer;
}

std::string THeadlessUserInterface::AskDialog(const std::string& dialogName,
                                              const std::string& fallback) {
  Write("[Dialog] " + dialogName);
  std::string answer = fallback;
  std::string how = "default";
  const auto given = TakeAnswer("the dialog " + dialogName, "NEXT, BACK, CANCEL or a control name", fallback,
                                [](const std::string&) { return true; });
  if (given) {
    // Every line fits and is upper-cased, so a control name comes back as, for example,
    // "BTNDETAILS".
    answer = Upper(*given);
    how = AnswerSource();
  }
  Write("[Answer] " + answer + " (" + how + ")");
  return answer;
}

}  // namespace setup
