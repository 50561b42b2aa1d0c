#include "setup/ui/qt_user_interface.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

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

constexpr int kDialogTimeoutMs = 5000;

// The watch for the dialog a test expects next; null when none is pending.
QPointer<QTimer>& PendingWatch() {
  static QPointer<QTimer> watch;
  return watch;
}

// Stops a watch that is over.
void EndWatch(QTimer* watch) {
  watch->stop();
  watch->deleteLater();
  if (PendingWatch() == watch) PendingWatch() = nullptr;
}

// Fails the test when the watched-for dialog never appeared, and stops watching.
void DropPendingWatch() {
  if (QTimer* watch = PendingWatch()) {
    ADD_FAILURE() << "The expected " << watch->objectName().toStdString() << " never appeared";
    EndWatch(watch);
  }
}

// Acts on the next modal dialog of type TDialog once it is shown. Should none appear within
// `timeoutMs`, the test fails with a message naming the dialog, and whatever modal window is up
// then is closed, so that the call under test returns instead of waiting for ever.
template <typename TDialog>
void WhenShown(std::function<void(TDialog*)> action, int timeoutMs = kDialogTimeoutMs) {
  DropPendingWatch();
  auto* watch = new QTimer(QCoreApplication::instance());
  const std::string wanted = TDialog::staticMetaObject.className();
  watch->setObjectName(QString::fromStdString(wanted));
  watch->setInterval(10);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(watch, &QTimer::timeout, watch, [watch, action, clock, wanted, timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<TDialog*>(modal)) {
      EndWatch(watch);
      action(dialog);
      return;
    }
    if (clock->elapsed() < timeoutMs) return;
    EndWatch(watch);
    std::string shown = "nothing";
    if (modal != nullptr) shown = std::string("a ") + modal->metaObject()->className() + ", which is closed now";
    ADD_FAILURE() << "No " << wanted << " appeared within " << timeoutMs << " ms (shown: " << shown << ")";
    if (auto* other = qobject_cast<QDialog*>(modal)) {
      other->reject();
    } else if (modal != nullptr) {
      modal->close();
    }
  });
  watch->start();
  PendingWatch() = watch;
}

class QtUserInterfaceTest : public ::testing::Test {
protected:
  void SetUp() override { App(); }
  // A dialog still awaited at the end was never shown.
  void TearDown() override { DropPendingWatch(); }
};

TEST_F(QtUserInterfaceTest, MessageBoxAnswersWithTheButtonPressed) {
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

TEST_F(QtUserInterfaceTest, LanguageDialogPreselectsAndReturnsTheChoice) {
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

// A dialog other than the one expected: the test fails with a clear message after the time-out
// and the box is closed, so the call returns.
TEST_F(QtUserInterfaceTest, ADialogThatNeverAppearsFailsInsteadOfHanging) {
  static std::string answer;
  EXPECT_NONFATAL_FAILURE(
      {
        WhenShown<QInputDialog>([](QInputDialog* dialog) { dialog->accept(); }, 200);
        TQtUserInterface ui;
        TMessageBoxRequest request;
        request.Buttons = TMessageButtons::OkCancel;
        answer = ui.ShowMessageBox(request);
      },
      "No QInputDialog appeared within 200 ms (shown: a QMessageBox, which is closed now)");
  EXPECT_EQ(answer, "CANCEL");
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
