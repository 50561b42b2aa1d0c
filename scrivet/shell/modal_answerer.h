#pragma once
// For tests that use Qt's real message boxes: closes every message box that comes up, recording
// its title and text, by pressing its default button (OK) or `Answer` when the box offers it.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace scrivet {

class TModalAnswerer {
 public:
  explicit TModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : Answer(answer) {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      Titles.push_back(box->windowTitle().toStdString());
      Texts.push_back(box->text().toStdString());
      if (WhileOpen) WhileOpen();
      QAbstractButton* button = box->button(Answer);
      if (button == nullptr) button = box->defaultButton();
      if (button == nullptr) button = box->escapeButton();
      if (button != nullptr) button->click();
    });
    FTimer.start();
  }

  QMessageBox::StandardButton Answer;
  // Runs while each box is still open, after its title and text were recorded.
  std::function<void()> WhileOpen;
  std::vector<std::string> Titles;
  std::vector<std::string> Texts;

 private:
  QTimer FTimer;
};

}  // namespace scrivet
