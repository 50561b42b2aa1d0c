#pragma once
// TForm_About: the About box. Product name, version, computer name and address, legal notice,
// company and the product web page. While it is open it listens for three code words typed with
// the Alt key held: "QUIRX" switches the trace window on or off, "MOLP" opens the data-folder dialog,
// "VYNK8" shows a test message.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "scrivet/platform/message_box.h"
#include "scrivet/shell/code_words.h"
#include "scrivet/shell/main_form.h"

namespace scrivet {

// The product web page and the company shown in the About box.
inline constexpr const char* ProductWebPage = "https://www.corvale-pc-services.example/scrivet/";
inline constexpr const char* CompanyDisplayName = "Corvale PC Services";

class TForm_About : public QDialog {
  Q_OBJECT

 public:
  // `settings` and `messages` must outlive the box.
  TForm_About(const TMainFormSettings& settings, IMessageBox& messages, QWidget* parent);
  ~TForm_About() override;

  // Key handling as the box sees keys before its controls. `virtualKey` as TCodeWordMachine takes it.
  void FormKeyDown(int virtualKey, bool onlyAlt);
  void FormKeyUp(bool altReleased);
  void fcLabel_WebPageClick();
  // Opens the data-folder dialog modally.
  void EasterEggActivity_DataDialog();

  const TCodeWordMachine& CodeWords() const { return FCodeWords; }
  QLabel* VersionLabel() const { return FVersion; }
  QLabel* ComputerLabel() const { return FComputer; }
  QLabel* AddressLabel() const { return FAddress; }
  QLabel* WebLink() const { return FWebLink; }

  // Runs instead of opening the data-folder dialog, for tests.
  std::function<void()> OnDataDialog;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FormCreate();
  void CodeWordHit(TCodeWord word);

  const TMainFormSettings& FSettings;
  IMessageBox& FMessages;
  TCodeWordMachine FCodeWords;
  QLabel* FProductName = nullptr;
  QLabel* FVersion = nullptr;
  QLabel* FComputer = nullptr;
  QLabel* FAddress = nullptr;
  QLabel* FLegal = nullptr;
  QLabel* FCompany = nullptr;
  QLabel* FRights = nullptr;
  QLabel* FWebLink = nullptr;
  QPushButton* FOk = nullptr;
  bool FShown = false;
};

// The key code the code words compare for a Qt key event: letters as upper-case characters, digits
// of the main keyboard as digit characters, keypad digits as 0x60 + digit; 0 for modifier keys.
int CodeWordKey(int qtKey, Qt::KeyboardModifiers modifiers);
// True when the shift state is exactly Alt (no Shift, no Ctrl, no mouse button).
bool ShiftStateIsAlt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace scrivet
