#pragma once
// For tests: shell dialogs that record every box and question and answer from prepared queues.
// An unprepared question fails the running test and answers Cancel.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scrivet/testing/recording_message_box.h"
#include "scrivet/shell/shell_dialogs.h"

namespace scrivet {

class TFakeShellDialogs : public IShellDialogs {
 public:
  void Show(TMessageKind kind, const std::string& text) override {
    Boxes.push_back({kind, text});
    if (OnShow) OnShow();
  }

  TConfirmAnswer ConfirmYesNoCancel(const std::string& text) override {
    Questions.push_back(text);
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return TConfirmAnswer::Cancel;
    }
    const TConfirmAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }

  std::optional<std::string> SaveFileName(const TSaveDialogOptions& options) override {
    SaveDialogs.push_back(options);
    if (SaveAnswers.empty()) {
      ADD_FAILURE() << "unexpected save dialog for " << options.ProposedName;
      return std::nullopt;
    }
    const std::optional<std::string> answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    return answer;
  }

  std::optional<std::string> OpenFileName() override {
    ++OpenDialogs;
    if (OpenAnswers.empty()) {
      ADD_FAILURE() << "unexpected open dialog";
      return std::nullopt;
    }
    const std::optional<std::string> answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    return answer;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const TRecordedBox& box : Boxes) texts.push_back(box.Text);
    return texts;
  }

  std::vector<TRecordedBox> Boxes;
  // Runs after each box was recorded (to act while a box is "open").
  std::function<void()> OnShow;
  std::vector<std::string> Questions;
  std::deque<TConfirmAnswer> Answers;
  std::vector<TSaveDialogOptions> SaveDialogs;
  std::deque<std::optional<std::string>> SaveAnswers;
  int OpenDialogs = 0;
  std::deque<std::optional<std::string>> OpenAnswers;
};

}  // namespace scrivet
