/*
 * Tests the About box and the data dialog through Qt's own key and show paths. The fixture resets
 * the trace module, attaches a recording trace view, replaces the data dialog with a counter and
 * sends keys to the focused control as the system would. The cases cover the label texts, the
 * window-manager hints for a buttonless frame, each code word, and breaking a word by releasing
 * Alt or adding Shift. They also cover the data dialog's one-time listing and OK placement, and
 * centring both dialogs on the screen.
 */
#include "scrivet/testing/temp_folder.h"
#include "scrivet/shell/about_form.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "scrivet/engine/version_information.h"
#include "scrivet/testing/recording_message_box.h"
#include "scrivet/shell/about_data_form.h"
#include "scrivet/shell/network_identity.h"
#include "scrivet/shell/window_buttons.h"
#include "scrivet/trace/data_module_debug.h"
#include "scrivet/testing/recording_trace_view.h"

namespace scrivet {
namespace {

class AboutFormTest : public ::testing::Test {
 protected:
  AboutFormTest() {
    // Reset first so trace state from an earlier test cannot leak into this one.
    ResetDataModule_Debug();
    DataModule_Debug().cscDebugBox1().SetView(&TraceView);
    // Counts calls instead of opening a modal dialog that would block the test.
    About.OnDataDialog = [this] { ++DataDialogs; };
    About.show();
    // Activating the box gives it keyboard focus, so Target finds the box or one of its controls.
    QApplication::setActiveWindow(&About);
  }
  ~AboutFormTest() override { ResetDataModule_Debug(); }

  // Keys go to the focused control first, as the system delivers them.
  QWidget* Target() {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->window() == &About ? focus : &About;
  }

  // Types `keys` into the box while Alt stays held, through Qt's own key delivery.
  void TypeWithAlt(const char* keys) {
    // The Alt press is sent once per held period; FAltDown carries it across calls, so
    // TypeWithAlt("MO") then TypeWithAlt("LP") keep the same Alt held.
    if (!FAltDown) QTest::simulateEvent(Target(), true, Qt::Key_Alt, Qt::NoModifier, QString(), false);
    FAltDown = true;
    for (const char* key = keys; *key != '\0'; ++key) {
      const QString text(QChar::fromLatin1(*key));
      // The character codes of A to Z and 0 to 9 equal their Qt key codes, so the character serves
      // as the key.
      QTest::simulateEvent(Target(), true, *key, Qt::AltModifier, text, false);
      QTest::simulateEvent(Target(), false, *key, Qt::AltModifier, text, false);
    }
  }
  void ReleaseAlt() {
    QTest::simulateEvent(Target(), false, Qt::Key_Alt, Qt::NoModifier, QString(), false);
    FAltDown = false;
  }

  bool FAltDown = false;
  TRecordingTraceView TraceView;
  TMainFormSettings Settings;
  TRecordingMessageBox Messages;
  // Declared after Settings and Messages, so they are built before the box and destroyed after it.
  TForm_About About{Settings, Messages, nullptr};
  int DataDialogs = 0;
};

TEST_F(AboutFormTest, ShowsVersionComputerAndAddress) {
  EXPECT_EQ(About.windowTitle().toStdString(), "About");
  EXPECT_EQ(About.VersionLabel()->text().toStdString(), "Version " + VersionValues.FileVersion);
  EXPECT_FALSE(VersionValues.FileVersion.empty());
  EXPECT_EQ(About.ComputerLabel()->text().toStdString(), "Computer Name " + ComputerName());
  EXPECT_EQ(About.AddressLabel()->text().toStdString(), "IP Address " + LocalIpAddress());
  EXPECT_EQ(About.WebLink()->text().toStdString(), ProductWebPage);
}

TEST_F(AboutFormTest, TheFrameOffersNoButtons) {
  // The window manager is told: a title and a border, moving, and nothing else.
  EXPECT_EQ(About.minimumSize(), About.maximumSize());
  const TMotifWmHints hints = MotifWmHintsFor(About.windowFlags(), false);
  EXPECT_EQ(hints.Flags, kMwmHintsFunctions | kMwmHintsDecorations);
  EXPECT_EQ(hints.Functions, kMwmFuncMove);
  EXPECT_EQ(hints.Decorations, kMwmDecorBorder | kMwmDecorTitle);
  // A window with buttons keeps exactly those.
  EXPECT_EQ(MotifWmHintsFor(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint, true).Functions,
            kMwmFuncMove | kMwmFuncResize | kMwmFuncClose);
}

TEST_F(AboutFormTest, TheSecondCodeWordOpensTheDataDialog) {
  TypeWithAlt("MOLP");
  EXPECT_EQ(DataDialogs, 1);
}

TEST_F(AboutFormTest, ReleasingAltHalfwayStopsTheCodeWord) {
  TypeWithAlt("MO");
  ReleaseAlt();
  TypeWithAlt("LP");
  EXPECT_EQ(DataDialogs, 0);
  // Alt has stayed held since the previous call; this sequence is expected not to count, while the
  // clean MOLP that follows does.
  TypeWithAlt("MOMOLP");
  EXPECT_EQ(DataDialogs, 0);
  TypeWithAlt("MOLP");
  EXPECT_EQ(DataDialogs, 1);
}

TEST_F(AboutFormTest, KeysWithoutAltDoNotCount) {
  // Plain clicks with no Alt held.
  for (const char key : std::string("MOLP")) QTest::keyClick(Target(), static_cast<Qt::Key>(key));
  EXPECT_EQ(DataDialogs, 0);
  // Shift held as well: the keys neither advance nor restart the code word.
  TypeWithAlt("MO");
  // Presses with Shift added are flagged as not only Alt.
  QTest::simulateEvent(Target(), true, Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier, "L", false);
  QTest::simulateEvent(Target(), true, Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier, "X", false);
  TypeWithAlt("LP");
  EXPECT_EQ(DataDialogs, 1);
}

TEST_F(AboutFormTest, TheFirstCodeWordSwitchesTheTraceWindow) {
  TcscDebugBox& box = DataModule_Debug().cscDebugBox1();
  ASSERT_FALSE(box.Visible());
  TypeWithAlt("QUIRX");
  EXPECT_TRUE(box.Visible());
  EXPECT_TRUE(TraceView.Shown);
  TypeWithAlt("QUIRX");
  EXPECT_FALSE(box.Visible());
}

TEST_F(AboutFormTest, TheThirdCodeWordShowsTheTestMessage) {
  TypeWithAlt("VYNK8");
  EXPECT_EQ(Messages.Boxes, (std::vector<TRecordedBox>{{TMessageKind::Information, "VYNK8 hit"}}));
}

TEST(AboutDataForm, ListsTheDataFolderOnActivationAndCentresOk) {
  TTempFolder folder;
  const std::string common = folder.Path() + "/common/";
  std::filesystem::create_directories(common);
  std::ofstream(common + "file.dat") << "x";
  TForm_AboutData dialog(folder.Path() + "/app/", common, nullptr);
  dialog.FormActivate();
  // The second activation must not list the folder again, so the memo still holds exactly one
  // line.
  dialog.FormActivate();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "About Data");
  EXPECT_EQ(dialog.GroupBox_Data()->title().toStdString(), " Data Directory Contents ");
  EXPECT_EQ(dialog.Memo_List()->toPlainText().toStdString(), common + "file.dat");
  dialog.resize(501, 300);
  dialog.show();
  // 501 / 2 - 84 / 2 = 208, the centred x worked out in FormResize.
  EXPECT_EQ(dialog.OkButton()->x(), 501 / 2 - 84 / 2);
  EXPECT_EQ(dialog.OkButton()->size(), QSize(84, 26));
}

TEST(AboutDialogs, OpenCentredOnTheScreenNotOverTheirOwner) {
  QWidget owner;
  // The owner sits in the screen corner, so a dialog centred over it would miss the screen centre.
  owner.setGeometry(0, 0, 200, 100);
  owner.show();
  const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
  TMainFormSettings settings;
  settings.ApplicationPath = "/nonexistent/app/";
  settings.CommonDataPath = "/nonexistent/common/";
  TRecordingMessageBox messages;
  TForm_About about(settings, messages, &owner);
  TForm_AboutData data(settings.ApplicationPath, settings.CommonDataPath, &owner);
  for (QWidget* dialog : std::initializer_list<QWidget*>{&about, &data}) {
    dialog->show();
    const QPoint centre = dialog->frameGeometry().center();
    // Allows 2 px for rounding when the frame centre is computed.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << dialog->windowTitle().toStdString();
    dialog->hide();
  }
}

}  // namespace
}  // namespace scrivet
