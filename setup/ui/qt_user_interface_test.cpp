#include "setup/ui/qt_user_interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "setup/ui/qt_host_window.h"

namespace setup {
namespace {

QApplication& App() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "setup_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// Acts on the modal dialog once it is shown.
template <typename TDialog>
void WhenShown(std::function<void(TDialog*)> action) {
  QTimer::singleShot(0, [action] {
    auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    action(dialog);
  });
}

TEST(QtUserInterface, MessageBoxAnswersWithTheButtonPressed) {
  App();
  TQtUserInterface ui;
  TMessageBoxRequest request;
  request.Caption = "Setup";
  request.Text = "Line one\rLine two";
  request.Icon = TMessageIcon::Warning;
  request.Buttons = TMessageButtons::AbortRetryIgnore;
  request.DefaultButton = 1;
  WhenShown<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->text(), QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Retry));
    box->button(QMessageBox::Ignore)->click();
  });
  EXPECT_EQ(ui.ShowMessageBox(request), "IGNORE");

  request.Buttons = TMessageButtons::YesNo;
  request.DefaultButton = 0;
  WhenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
  EXPECT_EQ(ui.ShowMessageBox(request), "YES");  // closed without a button: the default

  request.Buttons = TMessageButtons::OkCancel;
  WhenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
  EXPECT_EQ(ui.ShowMessageBox(request), "CANCEL");
}

TEST(QtUserInterface, LanguageDialogPreselectsAndReturnsTheChoice) {
  App();
  TQtUserInterface ui;
  TLanguageRequest request;
  request.Caption = "Select Setup Language";
  request.Prompt = "Please select the language to use during the installation:";
  request.Languages = {"English", "French", "German"};
  request.Preselected = "French";
  WhenShown<QInputDialog>([](QInputDialog* dialog) {
    EXPECT_EQ(dialog->textValue(), QStringLiteral("French"));
    dialog->setTextValue(QStringLiteral("German"));
    dialog->accept();
  });
  EXPECT_EQ(ui.ChooseLanguage(request), std::optional<std::string>("German"));
  WhenShown<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(ui.ChooseLanguage(request), std::nullopt);
}

TEST(QtHostWindow, TrayIconBalloonTimerAndTaskbarState) {
  App();
  TQtHostWindow host;
  host.ShowTrayIcon("Demo");
  host.ShowBalloon("Ready", "Installed", TBalloonIcon::Warning, 10000);
  host.HideTrayIcon();
  EXPECT_FALSE(host.TrayIconVisible());

  host.SetTaskbarState(TTaskbarState::Paused);
  host.SetTaskbarOverlay(true, "Demo");
  EXPECT_EQ(host.TaskbarState(), TTaskbarState::Paused);
  EXPECT_TRUE(host.TaskbarOverlay());

  bool expired = false;
  host.StartBalloonTimer(0, [&] { expired = true; });
  EXPECT_TRUE(host.BalloonTimerActive());
  for (int turn = 0; turn < 1000 && !expired; ++turn) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  EXPECT_TRUE(expired);
  EXPECT_FALSE(host.BalloonTimerActive());

  host.StartBalloonTimer(60000, [&] { expired = false; });
  host.StopBalloonTimer();
  EXPECT_FALSE(host.BalloonTimerActive());
}

}  // namespace
}  // namespace setup
