#include "setup/platform/headless_user_interface.h"

#include <algorithm>
#include <stdexcept>

#include "setup/platform/environment.h"

namespace setup {
namespace {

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
  return "Information";
}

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
  if (!environment.ReadFile(path, text).Ok()) throw std::runtime_error("Cannot read the answer file " + path);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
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
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  flush();
  FOut.flush();
}

void THeadlessUserInterface::Note(const std::string& line) { Write(line); }

std::optional<std::string> THeadlessUserInterface::TakeAnswer() {
  if (FNext >= FAnswers.size()) return std::nullopt;
  return FAnswers[FNext++];
}

std::string THeadlessUserInterface::ShowMessageBox(const TMessageBoxRequest& request) {
  const std::vector<std::string> buttons = ButtonAnswers(request.Buttons);
  const std::size_t defaultIndex =
      request.DefaultButton >= 0 && static_cast<std::size_t>(request.DefaultButton) < buttons.size()
          ? static_cast<std::size_t>(request.DefaultButton)
          : 0;
  Write("[MessageBox] " + request.Caption + " (" + IconName(request.Icon) + "; " +
        Join(buttons, "/") + "; default " + buttons[defaultIndex] + ")");
  Write(request.Text);
  std::string answer = buttons[defaultIndex];
  std::string how = "default";
  if (const auto given = TakeAnswer(); given && !given->empty()) {
    const std::string word = Upper(*given);
    if (std::find(buttons.begin(), buttons.end(), word) != buttons.end()) {
      answer = word;
      how = "answer file";
    } else {
      Write("[Note] answer \"" + *given + "\" does not fit this box; the default is used");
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
  if (const auto given = TakeAnswer(); given && !given->empty()) {
    const std::string word = Upper(*given);
    const auto match = std::find_if(request.Languages.begin(), request.Languages.end(),
                                    [&](const std::string& name) { return Upper(name) == word; });
    if (word == "CANCEL") {
      answer.reset();
      how = "answer file";
    } else if (match != request.Languages.end()) {
      answer = *match;
      how = "answer file";
    } else {
      Write("[Note] answer \"" + *given + "\" is not one of the languages; the default is used");
    }
  }
  Write("[Answer] " + (answer ? *answer : std::string("CANCEL")) + " (" + how + ")");
  return answer;
}

std::optional<std::string> THeadlessUserInterface::BrowseForFolder(const TFolderRequest& request) {
  Write("[Folder] " + request.Caption + " (default " + request.InitialFolder + ")");
  std::optional<std::string> answer = request.InitialFolder;
  std::string how = "default";
  if (const auto given = TakeAnswer(); given && !given->empty()) {
    if (Upper(*given) == "CANCEL") {
      answer.reset();
    } else {
      answer = *given;
    }
    how = "answer file";
  }
  Write("[Answer] " + (answer ? *answer : std::string("CANCEL")) + " (" + how + ")");
  return answer;
}

std::string THeadlessUserInterface::AskDialog(const std::string& dialogName,
                                              const std::string& fallback) {
  Write("[Dialog] " + dialogName);
  std::string answer = fallback;
  std::string how = "default";
  if (const auto given = TakeAnswer(); given && !given->empty()) {
    answer = Upper(*given);
    how = "answer file";
  }
  Write("[Answer] " + answer + " (" + how + ")");
  return answer;
}

}  // namespace setup
