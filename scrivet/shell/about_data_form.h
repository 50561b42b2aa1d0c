#pragma once
// TForm_AboutData: the data-folder dialog. On its first activation it lists the common data folder
// or, when that folder does not exist, moves the legacy "DATA/" folder of the program into it and
// lists the result of each step.
#include <QDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

namespace scrivet {

class TForm_AboutData : public QDialog {
  Q_OBJECT

 public:
  // Both paths end with "/".
  TForm_AboutData(std::string applicationPath, std::string commonDataPath, QWidget* parent);
  ~TForm_AboutData() override;

  // The work of the first activation; later calls do nothing.
  void FormActivate();
  QGroupBox* GroupBox_Data() const { return FGroup; }
  QPlainTextEdit* Memo_List() const { return FList; }
  QPushButton* OkButton() const { return FOk; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void FormResize();

  std::string FApplicationPath;
  std::string FCommonDataPath;
  QGroupBox* FGroup;
  QPlainTextEdit* FList;
  QPushButton* FOk;
  int FTag = 0;
};

}  // namespace scrivet
