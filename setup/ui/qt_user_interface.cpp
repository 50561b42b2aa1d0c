/*
 * Shows the engine's message boxes, language choice and folder prompts as modal Qt dialogs and
 * turns the user's answer back into engine text. Texts cross through the local 8-bit code page in
 * both directions, with line breaks made LF for display. Message box answers are the upper-case
 * names from ButtonAnswers, each matched to a Qt standard button.
 */
#include "setup/ui/qt_user_interface.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace setup {
namespace {

QString FromText(const std::string& text) {
  // Line breaks of the engine's texts are CR, CR LF or LF.
  QString result = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
  // CR LF is replaced first so it becomes one LF rather than two.
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

std::string ToText(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QWidget* OwnerWindow(std::uintptr_t owner) {
  // An owner that is not one of this process's windows is ignored: the box is shown without owner.
  return owner == 0 ? nullptr : QWidget::find(static_cast<WId>(owner));
}

QMessageBox::StandardButton ButtonOf(const std::string& answer) {
  if (answer == "OK") return QMessageBox::Ok;
  if (answer == "CANCEL") return QMessageBox::Cancel;
  if (answer == "ABORT") return QMessageBox::Abort;
  if (answer == "RETRY") return QMessageBox::Retry;
  if (answer == "IGNORE") return QMessageBox::Ignore;
  if (answer == "YES") return QMessageBox::Yes;
  // Any answer not listed above maps to No.
  return QMessageBox::No;
}

QMessageBox::Icon IconOf(TMessageIcon icon) {
  switch (icon) {
    case TMessageIcon::Question: return QMessageBox::Question;
    case TMessageIcon::Warning: return QMessageBox::Warning;
    case TMessageIcon::Error: return QMessageBox::Critical;
    case TMessageIcon::Information: break;
  }
  return QMessageBox::Information;
}

}  // namespace

std::string TQtUserInterface::ShowMessageBox(const TMessageBoxRequest& request) {
  const std::vector<std::string> answers = ButtonAnswers(request.Buttons);
  // An out-of-range default falls back to the first button; for example, DefaultButton 5 with
  // three buttons gives index 0.
  const std::size_t defaultIndex =
      request.DefaultButton >= 0 && static_cast<std::size_t>(request.DefaultButton) < answers.size()
          ? static_cast<std::size_t>(request.DefaultButton)
          : 0;
  QMessageBox box(IconOf(request.Icon), FromText(request.Caption), FromText(request.Text),
                  QMessageBox::NoButton, OwnerWindow(request.Owner));
  std::vector<std::pair<QAbstractButton*, std::string>> buttons;
  for (const std::string& answer : answers) buttons.emplace_back(box.addButton(ButtonOf(answer)), answer);
  box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex].first));
  const bool hasCancel = std::find(answers.begin(), answers.end(), "CANCEL") != answers.end();
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, answer] : buttons) {
    if (button == clicked) return answer;
  }
  // Closed without a button: the answer is CANCEL when offered, otherwise the default, e.g. YesNo
  // with default 0 gives "YES".
  return hasCancel ? "CANCEL" : answers[defaultIndex];
}

std::optional<std::string> TQtUserInterface::ChooseLanguage(const TLanguageRequest& request) {
  QStringList items;
  int current = 0;
  for (std::size_t i = 0; i < request.Languages.size(); ++i) {
    items << FromText(request.Languages[i]);
    // The last matching language is preselected; with no match the first item is.
    if (request.Languages[i] == request.Preselected) current = static_cast<int>(i);
  }
  bool accepted = false;
  const QString chosen = QInputDialog::getItem(nullptr, FromText(request.Caption),
                                               FromText(request.Prompt), items, current, false, &accepted);
  if (!accepted) return std::nullopt;
  return ToText(chosen);
}

std::optional<std::string> TQtUserInterface::BrowseForFolder(const TFolderRequest& request) {
  const QString folder = QFileDialog::getExistingDirectory(
      OwnerWindow(request.Owner), FromText(request.Caption), FromText(request.InitialFolder));
  // A cancelled chooser gives an empty path, reported as no choice.
  if (folder.isEmpty()) return std::nullopt;
  std::string result = ToText(folder);
  // The folder always ends in '/', e.g. "/home/u" becomes "/home/u/".
  if (result.back() != '/') result += '/';
  return result;
}

}  // namespace setup
