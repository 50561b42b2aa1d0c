/*
 * Drives THeadlessUserInterface with string streams standing for the output and the terminal,
 * checking the written lines, the log copies and the answer each source gives. The cases follow
 * the answer list through box, language, folder and dialog requests. They then cover a terminal
 * that asks again, refusal, answer-file reading and the button order from ButtonAnswers.
 */
#include "setup/platform/headless_user_interface.h"

#include <gtest/gtest.h>

#include <sstream>

#include "setup/testing/test_environment.h"

namespace setup {
namespace {

TEST(HeadlessUserInterface, AnswersBoxesFromTheListThenWithTheDefault) {
  std::ostringstream out;
  std::vector<std::string> logged;
  // Three lines serve four boxes: "no" fits, "" and "MAYBE" take the default NO (DefaultButton 1),
  // and the fourth box finds the list used up.
  THeadlessUserInterface ui({"no", "", "MAYBE"}, out, [&](const std::string& line) { logged.push_back(line); });
  TMessageBoxRequest request;
  request.Caption = "Setup";
  // The lone CR splits the text into two output lines.
  request.Text = "First line\rSecond line";
  request.Icon = TMessageIcon::Question;
  request.Buttons = TMessageButtons::YesNoCancel;
  request.DefaultButton = 1;
  EXPECT_EQ(ui.ShowMessageBox(request), "NO");
  EXPECT_EQ(ui.ShowMessageBox(request), "NO");   // empty line: default
  EXPECT_EQ(ui.ShowMessageBox(request), "NO");   // unfit answer: default
  request.DefaultButton = 7;
  EXPECT_EQ(ui.ShowMessageBox(request), "YES");  // list used up; default out of range: first
  EXPECT_EQ(ui.RemainingAnswers(), 0u);
  const std::string expectedStart =
      "[MessageBox] Setup (Question; YES/NO/CANCEL; default NO)\nFirst line\nSecond line\n"
      "[Answer] NO (answer file)\n";
  EXPECT_EQ(out.str().substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(out.str().find("[Note] answer \"MAYBE\" does not fit this box; the default is used\n"),
            std::string::npos);
  // The log gets each line without its line break.
  EXPECT_EQ(logged.front(), "[MessageBox] Setup (Question; YES/NO/CANCEL; default NO)");
  EXPECT_EQ(logged[1], "First line");
}

TEST(HeadlessUserInterface, LanguageFolderAndDialogAnswers) {
  std::ostringstream out;
  // Seven lines serve nine requests. "Klingon" is no listed language, so English is used; the two
  // cancels give nothing; "back" and "btnDetails" come back upper-cased; and the last two requests
  // take their defaults.
  THeadlessUserInterface ui({"german", "Klingon", "cancel", "/opt/x/", "CANCEL", "back", "btnDetails"}, out);
  TLanguageRequest languages;
  languages.Caption = "Select Setup Language";
  languages.Languages = {"English", "German"};
  languages.Preselected = "English";
  EXPECT_EQ(ui.ChooseLanguage(languages), std::optional<std::string>("German"));
  EXPECT_EQ(ui.ChooseLanguage(languages), std::optional<std::string>("English"));
  EXPECT_EQ(ui.ChooseLanguage(languages), std::nullopt);
  TFolderRequest folder;
  folder.InitialFolder = "/home/u/";
  EXPECT_EQ(ui.BrowseForFolder(folder), std::optional<std::string>("/opt/x/"));
  EXPECT_EQ(ui.BrowseForFolder(folder), std::nullopt);
  EXPECT_EQ(ui.AskDialog("Welcome", "NEXT"), "BACK");
  EXPECT_EQ(ui.AskDialog("Welcome", "NEXT"), "BTNDETAILS");
  EXPECT_EQ(ui.AskDialog("Welcome", "NEXT"), "NEXT");
  EXPECT_EQ(ui.BrowseForFolder(folder), std::optional<std::string>("/home/u/"));
}

TEST(HeadlessUserInterface, AsksOnATerminalUntilAnAnswerFits) {
  std::ostringstream out;
  // The typed lines: "maybe" is refused and asked again, "no" answers, the empty line takes YES,
  // and the OK notice reads nothing. Then come German and /srv/app, and the dialog meets the end
  // of the input.
  std::istringstream typed("maybe\nno\n\nGerman\n/srv/app\n");
  THeadlessUserInterface ui({"YES"}, out);
  ui.AskOnTerminal(typed);
  TMessageBoxRequest question;
  question.Caption = "Setup";
  question.Text = "Replace the old version?";
  question.Buttons = TMessageButtons::YesNo;
  EXPECT_EQ(ui.ShowMessageBox(question), "NO");
  EXPECT_EQ(ui.ShowMessageBox(question), "YES");  // empty line: default
  TMessageBoxRequest notice;
  notice.Caption = "Setup";
  notice.Text = "Done";
  EXPECT_EQ(ui.ShowMessageBox(notice), "OK");  // asks nothing
  TLanguageRequest languages;
  languages.Caption = "Select Setup Language";
  languages.Languages = {"English", "German"};
  languages.Preselected = "English";
  EXPECT_EQ(ui.ChooseLanguage(languages), std::optional<std::string>("German"));
  TFolderRequest folder;
  folder.Caption = "Target";
  folder.InitialFolder = "/opt/app/";
  EXPECT_EQ(ui.BrowseForFolder(folder), std::optional<std::string>("/srv/app"));
  EXPECT_EQ(ui.AskDialog("Welcome", "NEXT"), "NEXT");  // the input ended: default
  EXPECT_EQ(ui.RemainingAnswers(), 1u);               // the answer list is not used
  // With no Icon set, the box shows Information. The prompt has no line break of its own, so the
  // note and the answer line follow it on the same line.
  const std::string expectedStart =
      "[MessageBox] Setup (Information; YES/NO; default YES)\nReplace the old version?\n"
      "Answer (YES/NO) [YES]: [Note] \"maybe\" is not one of YES/NO\n"
      "Answer (YES/NO) [YES]: [Answer] NO (terminal)\n";
  EXPECT_EQ(out.str().substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(out.str().find("[MessageBox] Setup (Information; OK; default OK)\nDone\n[Answer] OK (default)\n"),
            std::string::npos);
}

TEST(HeadlessUserInterface, WithNobodyToAskTheFirstQuestionEndsTheRun) {
  std::ostringstream out;
  std::ostringstream errors;
  int refusals = 0;
  THeadlessUserInterface ui({}, out);
  ui.RefuseQuestions(errors, [&] { ++refusals; });
  TMessageBoxRequest notice;
  notice.Text = "Done";
  // The OK-only box passes without calling the refusal callback.
  EXPECT_EQ(ui.ShowMessageBox(notice), "OK");
  EXPECT_EQ(refusals, 0);
  TMessageBoxRequest question;
  question.Text = "Replace the old version?\nIt is running.";
  question.Buttons = TMessageButtons::YesNo;
  // Only the first line of the two-line text names the question.
  const std::string expected =
      "Cannot ask \"Replace the old version?\": there is no display, no terminal and no answer file. Run the "
      "setup with /s to take the default answers silently, or with /answers=FILE to give the answers in a "
      "file, one per line.";
  try {
    ui.ShowMessageBox(question);
    FAIL() << "answered a question nobody could answer";
  } catch (const ENoOneToAsk& error) {
    EXPECT_EQ(std::string(error.what()), expected);
  }
  EXPECT_EQ(errors.str(), expected + "\n");
  EXPECT_EQ(refusals, 1);
  // The refusal throws before any answer line is written.
  EXPECT_EQ(out.str().find("[Answer] YES"), std::string::npos);
  // Refusal stays in force for every later question.
  EXPECT_THROW(ui.AskDialog("Welcome", "NEXT"), ENoOneToAsk);
}

TEST(HeadlessUserInterface, ReadsAnswerFiles) {
  testing::TTestEnvironment environment;
  // The blank line between the two CR LF pairs is kept as an empty answer, and the last line
  // counts even without a final break.
  const std::string name = environment.Temp.Write("answers", "OK\r\nNEXT\nBACK\r\n\r\nYES");
  EXPECT_EQ(THeadlessUserInterface::ReadAnswerFile(environment, name),
            (std::vector<std::string>{"OK", "NEXT", "BACK", "", "YES"}));
  try {
    THeadlessUserInterface::ReadAnswerFile(environment, name + ".missing");
    FAIL() << "read a missing answer file";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot read the answer file " + name + ".missing");
  }
}

TEST(UserInterface, ButtonAnswersInOrder) {
  // The answers follow the order in the button set's name.
  EXPECT_EQ(ButtonAnswers(TMessageButtons::AbortRetryIgnore),
            (std::vector<std::string>{"ABORT", "RETRY", "IGNORE"}));
  EXPECT_EQ(ButtonAnswers(TMessageButtons::RetryCancel), (std::vector<std::string>{"RETRY", "CANCEL"}));
}

}  // namespace
}  // namespace setup
