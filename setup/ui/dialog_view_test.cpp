/*
 * Drives real Qt dialog windows, under the offscreen platform unless another is set. The windows
 * are built from the example wizard pages and from an inline description that holds one control of
 * each class. The tests check design geometry, the result codes that clicks and keys give, the
 * licence gate, the variables the controls write, the cancel question, progress display and
 * preview rendering. The fixture wires a TDialogHost to a TQtDialogWindows back-end over the fakes
 * of TDialogFixture. ShowModal queues the test's actions on the event loop before it enters the
 * modal wait, so they run while the dialog is up.
 */
#include "setup/ui/dialog_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSlider>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "setup/dialogs/test_support.h"
#include "setup/testing/test_environment.h"
#include "setup/dialogs/engine_dialog_services.h"
#include "setup/platform/host_window.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/setup_state.h"
#include "setup/ui/dialog_preview.h"
#include "setup/ui/qt_user_interface.h"
#include "setup/ui/dialog_window.h"

namespace setup {
namespace {

using testing_fakes::TAssignment;
using testing_fakes::TDialogFixture;

// The first caller creates the application and later callers reuse it. argc and argv are static
// because QApplication keeps references to them for its whole life.
QApplication& App() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "setup_ui_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the test input devices Qt makes for clicks outlive a static application.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Reads a file of the source tree whole and in binary. A file that cannot be opened yields an
// empty string.
std::string ReadSource(const std::string& relative) {
  std::ifstream file(std::string(SCRIVET_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class DialogViewTest : public ::testing::Test, public TDialogFixture {
protected:
  // The comma expression makes sure the QApplication exists before Host is built from Services.
  // Host is declared before Windows, so Windows receives a fully constructed host, and SetWindows
  // can only run once both exist.
  DialogViewTest() : Host((App(), Services), nullptr), Windows(Host) {
    Host.SetWindows(&Windows);
    Host.PrepareDialogHost("/support", "65001");
    // The host writes into the fixture's trace, so the tests can check each assignment and the
    // handler that made it.
    Host.Context().Trace = Context.Trace;
    Variables.SetValue("TITLE", "Scrivet Demo");
    Variables.SetValue("VERSION", "1.0.0");
    Variables.SetValue("STARTMENU", "Scrivet Demo");
    Variables.SetValue("PROGRESSTEXT", "");
    Variables.SetValue("PROGRESS", "0");
    Variables.SetValue("TARGETDIR", "/opt/Scrivet Demo/");
  }
  // The dialogs are released while the window back-end is still attached. The back-end is detached
  // before the members, Windows among them, are destroyed after this body.
  ~DialogViewTest() override {
    Host.ReleaseDialogs();
    Host.SetWindows(nullptr);
  }

  // Loads a page of the example wizard (or an inline description) under `key` and binds it.
  // Puts a page of the example wizard into the support folder.
  void PlaceExample(const std::string& name) {
    // Copies the page's description, its rules file (.wdmf) and the licence text into the fake
    // file store under /support, where the host looks for them.
    const std::string folder = "examples/setup/wizard/support/";
    Files.AddFile("/support/" + name + ".dfm", ReadSource(folder + name + ".dfm"));
    Files.AddFile("/support/" + name + ".dfm.wdmf", ReadSource(folder + name + ".dfm.wdmf"));
    Files.AddFile("/support/license.txt", ReadSource(folder + "license.txt"));
  }

  // An empty `dfm` loads the example page of that name; otherwise `dfm` and `rules` become the
  // page's files. After binding, Windows must hold a window for the dialog, because the result is
  // dereferenced.
  TDialogWindow& Load(const std::string& key, const std::string& name, const std::string& dfm = std::string(),
                      const std::string& rules = std::string()) {
    if (dfm.empty()) {
      PlaceExample(name);
    } else {
      Files.AddFile("/support/" + name + ".dfm", dfm);
      Files.AddFile("/support/" + name + ".dfm.wdmf", rules);
    }
    Host.LoadDialog(key, "/support/" + name + ".dfm");
    Host.BindDialog(key);
    return *Windows.Window(*Host.Dialog(key));
  }

  template <typename TWidget>
  TWidget* Find(TDialogWindow& window, const char* name) {
    // findChild searches all descendants by object name, and the views name each widget after its
    // control. A missing widget records a failure and returns nullptr, so callers that need the
    // widget check it with ASSERT_NE.
    auto* widget = window.findChild<TWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Runs `action` once the modal display has started, then shows the dialog modally. A display
  // that the action leaves waiting fails the test after ten seconds instead of hanging it.
  TDialogDisplay ShowModal(const std::string& key, std::function<void()> action) {
    // A zero-delay single shot runs only once an event loop turns, which here is the modal wait
    // inside ShowDialog, so the action finds the dialog already shown and waiting.
    QTimer::singleShot(0, [action] { action(); });
    QTimer guard;
    guard.setSingleShot(true);
    // Setting a cancel result ends the modal wait, so a page that no action closes fails the test
    // instead of blocking it.
    QObject::connect(&guard, &QTimer::timeout, [this, key] {
      ADD_FAILURE() << "dialog " << key << " still waits for a button";
      Host.Dialog(key)->SetResult(kResultCancel);
    });
    guard.start(10000);
    // The guard is local, so it is stopped and destroyed when this returns and cannot fire into a
    // later test.
    return Host.ShowDialog(key, true);
  }

  static std::string PreviewFolder() {
    // The previews go next to the build folder, and the folder is created if it is missing.
    const std::string folder = std::string(SCRIVET_BIN_DIR) + "/../dialog_previews";
    std::filesystem::create_directories(folder);
    return folder;
  }

  TDialogHost Host;
  TQtDialogWindows Windows;
};

// Every example page must open at 530×390 with the title made from the variables, with no close
// button and with Cancel at its design place. Each page is also saved as a picture to look at.
TEST_F(DialogViewTest, ExamplePagesBuildEveryControlAtItsDesignPlace) {
  for (const char* page : {"Welcome", "Licence", "Destination", "Ready", "Progress", "Finish"}) {
    TDialogWindow& window = Load(page, page);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(530, 390)) << page;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Scrivet Demo Setup")) << page;
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint) << page;
    auto* cancel = Find<QPushButton>(window, "btnCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->geometry(), QRect(438, 352, 80, 25)) << page;
    // grab renders the widget into a pixmap even on the offscreen platform.
    EXPECT_TRUE(window.grab().save(QString::fromStdString(PreviewFolder() + "/" + page + ".png"))) << page;
    window.hide();
  }
}


TEST_F(DialogViewTest, ClicksEndTheModalWaitWithTheirResultCode) {
  TDialogWindow& window = Load("1", "Welcome");
  // On the first page Back is disabled before the dialog is ever shown.
  EXPECT_FALSE(Find<QPushButton>(window, "btnBack")->isEnabled());
  const TDialogDisplay display = ShowModal("1", [&] {
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(Find<QPushButton>(window, "btnNext"), Qt::LeftButton);
  });
  // Next ends the wait with DialogNext and hides the window.
  EXPECT_EQ(display.Value, DialogNext);
  EXPECT_FALSE(window.isVisible());

  TDialogWindow& finish = Load("2", "Finish");
  const TDialogDisplay custom =
      ShowModal("2", [&] { QTest::mouseClick(Find<QPushButton>(finish, "btnReadme"), Qt::LeftButton); });
  // A button without a standard role ends the wait as a custom result that carries its control
  // name.
  EXPECT_EQ(custom.Value, DialogCustom);
  EXPECT_EQ(custom.CustomResult, "btnReadme");
  // Return presses the default button.
  EXPECT_EQ(ShowModal("2", [&] { QTest::keyClick(&finish, Qt::Key_Return); }).Value, DialogNext);
}

// The licence page keeps the check box disabled until the memo has been read to its end, and keeps
// Next disabled until the box is ticked. The acceptance lands in the LICENSE variable.
TEST_F(DialogViewTest, TheLicenceMustBeReadToItsEndAndAccepted) {
  TDialogWindow& window = Load("3", "Licence");
  auto* memo = Find<QPlainTextEdit>(window, "memLicense");
  auto* accept = Find<QCheckBox>(window, "chkAccept");
  auto* next = Find<QPushButton>(window, "btnNext");
  auto* hint = Find<QLabel>(window, "lblScrollFirst");
  const TDialogDisplay display = ShowModal("3", [&] {
    EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("SCRIVET WIZARD EXAMPLE - LICENSE AGREEMENT")));
    EXPECT_FALSE(accept->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    QScrollBar* bar = memo->verticalScrollBar();
    // ASSERT inside the lambda leaves only the lambda. The guard timer then ends the wait.
    ASSERT_GT(bar->maximum(), 2) << "the licence must need scrolling for this test";
    // Scrolling halfway is not enough: the check box stays disabled.
    bar->setValue(bar->maximum() / 2);
    EXPECT_FALSE(accept->isEnabled());
    // The keyboard reads it to its end (the editor moves its scroll bar without a signal then).
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(accept->isEnabled());
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(next->isEnabled());
    // Clicks near the left edge, where the check box draws its indicator.
    QTest::mouseClick(accept, Qt::LeftButton, {}, QPoint(6, accept->height() / 2));
    EXPECT_TRUE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
  });
  EXPECT_EQ(display.Value, DialogNext);
  EXPECT_EQ(Variables.GetValue("LICENSE"), "TRUE");
  // The assignment is traced with the handler name the page's rules give it.
  EXPECT_EQ(Trace.back(), (TAssignment{"LICENSE", "TRUE", "CheckBox1Click"}));
}

// Clearing the folder disables Next and shows the empty-folder hint, and typing a folder enables
// Next again. Back keeps the typed folder in TARGETDIR.
TEST_F(DialogViewTest, BackKeepsTheFolderTheUserTyped) {
  TDialogWindow& window = Load("4", "Destination");
  auto* edit = Find<QLineEdit>(window, "edtFolder");
  auto* next = Find<QPushButton>(window, "btnNext");
  const TDialogDisplay back = ShowModal("4", [&] {
    EXPECT_EQ(edit->text(), QStringLiteral("/opt/Scrivet Demo/"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(next->isEnabled());  // the rules: no folder, no Next
    EXPECT_TRUE(Find<QLabel>(window, "lblEmpty")->isVisible());
    QTest::keyClicks(edit, "/srv/mine");
    EXPECT_TRUE(next->isEnabled());
    QTest::mouseClick(Find<QPushButton>(window, "btnBack"), Qt::LeftButton);
  });
  EXPECT_EQ(back.Value, DialogBack);
  EXPECT_EQ(Variables.GetValue("TARGETDIR"), "/srv/mine");
  EXPECT_EQ(Trace.back(), (TAssignment{"TARGETDIR", "/srv/mine", "Edit1Change"}));

  // Unbinding and binding again syncs the page from the variables, so the edit must show the
  // folder typed before and not the original one.
  Host.UnbindDialog("4");
  Host.BindDialog("4");
  EXPECT_EQ(ShowModal("4", [&] {
              EXPECT_EQ(edit->text(), QStringLiteral("/srv/mine"));
              QTest::mouseClick(next, Qt::LeftButton);
            }).Value,
            DialogNext);
}

// The fake browse prompt returns /mnt/d. The test expects the old target /opt/Maker/Product/ to
// become /mnt/d/Maker/Product/, so the last two folder names move under the chosen folder.
TEST_F(DialogViewTest, BrowseFillsTheTargetFolderEdit) {
  Variables.SetValue("TARGETDIR", "/opt/Maker/Product/");
  TDialogWindow& window = Load("5", "Destination");
  Prompts.FFolder = "/mnt/d";
  ShowModal("5", [&] {
    QTest::mouseClick(Find<QPushButton>(window, "btnBrowse"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>(window, "edtFolder")->text(), QStringLiteral("/mnt/d/Maker/Product/"));
    QTest::mouseClick(Find<QPushButton>(window, "btnNext"), Qt::LeftButton);
  });
  EXPECT_EQ(Variables.GetValue("TARGETDIR"), "/mnt/d/Maker/Product/");
}

// With the fake answering No, Cancel leaves the page up and usable. With Yes, Escape cancels. Both
// questions are counted, and the first is asked with the dialog window's native id as owner. After
// cancelling, Cancel is disabled and DRAV_IsCancelled is TRUE.
TEST_F(DialogViewTest, CancelAsksAndCancelsOnlyOnYes) {
  TDialogWindow& window = Load("6", "Welcome");
  auto* cancel = Find<QPushButton>(window, "btnCancel");
  const TDialogDisplay display = ShowModal("6", [&] {
    Prompts.FConfirm = false;
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    Prompts.FConfirm = true;
    QTest::keyClick(&window, Qt::Key_Escape);  // Escape presses the Cancel button
  });
  EXPECT_EQ(display.Value, DialogCancel);
  EXPECT_EQ(Prompts.FCancelQuestions.size(), 2u);
  EXPECT_EQ(Prompts.FCancelQuestions[0], static_cast<std::uintptr_t>(window.winId()));
  EXPECT_FALSE(cancel->isEnabled());
  EXPECT_EQ(Variables.GetValue("DRAV_IsCancelled"), "TRUE");
}

TEST_F(DialogViewTest, AModelessProgressPageFollowsTheProgressChannel) {
  TDialogWindow& window = Load("7", "Progress");
  // A modeless show returns at once, and its value is the window's native id.
  EXPECT_EQ(Host.ShowDialog("7", false).Value, static_cast<std::int64_t>(window.winId()));
  EXPECT_TRUE(window.isVisible());
  Variables.SetValue("DRAV_thProgressText", "Copying files");
  // These counts exceed the 32-bit range. The expected bar values are the counts divided by 1024
  // and truncated: 5000000000/1024 = 4882812.5, giving 4882812, and 2500000000/1024 gives 2441406.
  Variables.SetValue("DRAV_thProgress", "2500000000");
  Variables.SetValue("DRAV_thMax", "5000000000");
  Variables.SetValue("DRAV_thMin", "0");
  Host.UpdateProgressDisplay("$DRAV$", false, 0, 0, 0);
  auto* bar = Find<QProgressBar>(window, "prgInstall");
  EXPECT_EQ(bar->maximum(), 4882812);
  EXPECT_EQ(bar->value(), 2441406);
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("stxStatus"))->text(), QStringLiteral("Copying files"));
  // Marquee mode turns the bar into a busy bar with range 0 to 0.
  Variables.SetValue("PROGRESSMODE", "MARQUEE");
  Host.UpdateProgressDisplay("$DRAV$", false, 0, 0, 0);
  EXPECT_EQ(bar->maximum(), 0);  // an endless bar
  window.grab().save(QString::fromStdString(PreviewFolder() + "/Progress-running.png"));

  // The user cannot close a dialog window: it stays.
  window.close();
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  Host.HideCurrentDialog();
  EXPECT_FALSE(window.isVisible());
}

// One control of each class the view knows. Each Hint names the variable the control writes, which
// the test reads back. TTimer and TFormDesigner are non-visual.
const char* const kEveryClass = R"(object frmAll: TForm
  ClientWidth = 640
  ClientHeight = 480
  object lblLabel: TLabel
    Left = 8
    Top = 8
    Caption = 'Label with $TITLE$'
  end
  object edtEdit: TEdit
    Left = 8
    Top = 28
    Width = 100
    Height = 21
    MaxLength = 3
    Hint = 'EDIT'
    TabOrder = 0
  end
  object mskSerial: TMaskEdit
    Left = 112
    Top = 28
    Width = 100
    Height = 21
    EditMask = '>LL-00;1;_'
    Hint = 'SERIAL'
    TabOrder = 1
  end
  object memMemo: TMemo
    Left = 216
    Top = 8
    Width = 100
    Height = 60
  end
  object btnButton: TButton
    Left = 8
    Top = 56
    Width = 75
    Height = 25
    Caption = 'Button'
  end
  object chkCheck: TRzCheckBox
    Left = 8
    Top = 88
    Width = 100
    Height = 17
    Caption = 'Check'
  end
  object rbOne: TRzRadioButton
    Left = 8
    Top = 108
    Width = 100
    Height = 17
    Caption = 'One'
    Hint = 'ONE'
    Checked = True
  end
  object rbTwo: TRzRadioButton
    Left = 8
    Top = 128
    Width = 100
    Height = 17
    Caption = 'Two'
    Hint = 'TWO'
  end
  object lstList: TListBox
    Left = 120
    Top = 88
    Width = 90
    Height = 60
    MultiSelect = True
    Hint = 'LIST'
    Items.Strings = (
      'alpha'
      'beta'
      'gamma')
  end
  object cmbCombo: TComboBox
    Left = 216
    Top = 72
    Width = 100
    Height = 21
    Style = csDropDownList
    Hint = 'COMBO'
    Items.Strings = (
      'first'
      'second')
  end
  object grpGroup: TGroupBox
    Left = 320
    Top = 8
    Width = 150
    Height = 80
    Caption = 'Group'
    object lblInGroup: TLabel
      Left = 10
      Top = 20
      Caption = 'inside'
    end
  end
  object pnlPanel: TPanel
    Left = 480
    Top = 8
    Width = 150
    Height = 40
    Caption = 'Panel'
  end
  object btnBitBtn: TBitBtn
    Left = 480
    Top = 56
    Width = 75
    Height = 25
    Kind = bkOK
  end
  object spdSpeed: TSpeedButton
    Left = 560
    Top = 56
    Width = 70
    Height = 25
    Caption = 'Speed'
  end
  object imgImage: TImage
    Left = 320
    Top = 96
    Width = 32
    Height = 32
  end
  object shpShape: TShape
    Left = 360
    Top = 96
    Width = 32
    Height = 32
    Shape = stCircle
  end
  object bvlBevel: TBevel
    Left = 400
    Top = 96
    Width = 60
    Height = 32
  end
  object stxStatic: TStaticText
    Left = 8
    Top = 160
    Width = 100
    Height = 17
    Caption = 'Static'
  end
  object ggeGauge: TGauge
    Left = 120
    Top = 160
    Width = 100
    Height = 20
    Progress = 40
  end
  object pgcPages: TPageControl
    Left = 230
    Top = 150
    Width = 200
    Height = 100
    ActivePage = tabTwo
    object tabOne: TTabSheet
      Caption = 'One'
    end
    object tabTwo: TTabSheet
      Caption = 'Two'
      object lblOnPage: TLabel
        Left = 4
        Top = 4
        Caption = 'on page two'
      end
    end
  end
  object redRich: TRichEdit
    Left = 440
    Top = 140
    Width = 190
    Height = 60
  end
  object trkTrack: TTrackBar
    Left = 8
    Top = 190
    Width = 150
    Height = 30
    Hint = 'TRACK'
  end
  object prgBar: TProgressBar
    Left = 8
    Top = 224
    Width = 150
    Height = 16
    Position = 30
  end
  object edtUp: TEdit
    Left = 8
    Top = 248
    Width = 50
    Height = 21
    Text = '5'
    Hint = 'UPVALUE'
  end
  object updUp: TUpDown
    Left = 58
    Top = 248
    Width = 16
    Height = 21
    Associate = edtUp
    Position = 5
  end
  object aniAnimate: TAnimate
    Left = 90
    Top = 248
    Width = 40
    Height = 40
    CommonAVI = aviCopyFiles
  end
  object clbChecks: TCheckListBox
    Left = 440
    Top = 210
    Width = 190
    Height = 50
    Hint = 'CHECKS'
    Items.Strings = (
      'docs'
      'tools')
  end
  object tvwTree: TTreeView
    Left = 8
    Top = 300
    Width = 120
    Height = 80
    Hint = 'NODE'
  end
  object htmPage: THTMLViewer
    Left = 140
    Top = 300
    Width = 150
    Height = 80
    Tag = 1
  end
  object flbFiles: TFileListBox
    Left = 300
    Top = 270
    Width = 100
    Height = 60
  end
  object dirFolders: TDirectoryListBox
    Left = 410
    Top = 270
    Width = 100
    Height = 60
  end
  object drvDrives: TDriveComboBox
    Left = 520
    Top = 270
    Width = 110
    Height = 21
  end
  object fltFilter: TFilterComboBox
    Left = 520
    Top = 300
    Width = 110
    Height = 21
    Filter = 'Text files (*.txt)|*.txt|All files|*.*'
    FileList = flbFiles
  end
  object shtTree: TPTShellTree
    Left = 300
    Top = 340
    Width = 100
    Height = 60
  end
  object shlList: TPTShellList
    Left = 410
    Top = 340
    Width = 100
    Height = 60
  end
  object shcCombo: TPTShellCombo
    Left = 520
    Top = 330
    Width = 110
    Height = 21
  end
  object flaMovie: TFlashFrame
    Left = 8
    Top = 390
    Width = 200
    Height = 60
    Tag = 1
  end
  object fshShape: TRzFormShape
    Left = 0
    Top = 0
    Width = 10
    Height = 10
  end
  object bmpPicture: TRzBmpButton
    Left = 220
    Top = 400
    Width = 80
    Height = 25
    Caption = 'Picture'
    Tag = 5
  end
  object vgsGlass: TVistaGlass
  end
  object tmrTimer: TTimer
  end
  object cmpFormDesigner: TFormDesigner
  end
end
)";

// Every control except the window-less kinds gets a widget. Labels expand variables, children sit
// in their tab sheet, and each kind of user change reaches its variable.
TEST_F(DialogViewTest, EveryControlClassIsARealWidgetThatReportsTheUsersChanges) {
  Variables.SetValue("TITLE", "Scrivet");
  TDialogWindow& window = Load("8", "All", kEveryClass);
  window.show();
  QApplication::processEvents();
  const TDialogForm& form = Host.Dialog("8")->Form();
  // Index 0 is the form itself, so the loop starts at 1.
  for (int control = 1; control < form.Count(); ++control) {
    const TControlKind kind = form.Control(control).Kind;
    const bool window_less = kind == TControlKind::Inert || kind == TControlKind::FormDesigner;
    EXPECT_EQ(window.ControlWidget(control) != nullptr, !window_less) << form.Control(control).Name;
  }
  EXPECT_EQ(Find<QLabel>(window, "lblLabel")->text(), QStringLiteral("Label with Scrivet"));
  EXPECT_EQ(Find<QWidget>(window, "lblOnPage")->parentWidget()->objectName(), QStringLiteral("tabTwo"));
  EXPECT_EQ(Find<QLabel>(window, "flaMovie")->text(),
            QStringLiteral("Add a movie.swf file to your project to display it here."));
  window.grab().save(QString::fromStdString(PreviewFolder() + "/EveryClass.png"));

  // The edit moves the focus on once its maximum length is reached.
  auto* edit = Find<QLineEdit>(window, "edtEdit");
  edit->setFocus();
  // MaxLength is 3, so the third key fills the edit and focus moves on.
  QTest::keyClicks(edit, "abc");
  EXPECT_EQ(Variables.GetValue("EDIT"), "abc");
  EXPECT_FALSE(edit->hasFocus());
  auto* serial = Find<QLineEdit>(window, "mskSerial");
  serial->setFocus();
  serial->setCursorPosition(0);
  // The expected value shows the typed letters upper-cased and the mask's dash literal kept in the
  // stored text.
  QTest::keyClicks(serial, "ab12");
  EXPECT_EQ(Variables.GetValue("SERIAL"), "AB-12");

  // Clicks on the radio indicator. Choosing Two clears One's variable.
  QTest::mouseClick(Find<QWidget>(window, "rbTwo"), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_EQ(Variables.GetValue("ONE"), "FALSE");
  EXPECT_EQ(Variables.GetValue("TWO"), "TRUE");

  auto* list = Find<QListWidget>(window, "lstList");
  // Items are selected in the order 2 then 0, yet the value lists them in list order, joined with
  // $NEWLINE$.
  list->item(2)->setSelected(true);
  list->item(0)->setSelected(true);
  EXPECT_EQ(Variables.GetValue("LIST"), "alpha$NEWLINE$gamma");

  auto* checks = Find<QListWidget>(window, "clbChecks");
  // Only the checked items' texts are written: here just "tools".
  checks->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(Variables.GetValue("CHECKS"), "tools");

  auto* combo = Find<QComboBox>(window, "cmbCombo");
  combo->setFocus();
  // The expected value shows that the combo starts with no item chosen, so Down picks the first.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(Variables.GetValue("COMBO"), "first");

  auto* track = Find<QSlider>(window, "trkTrack");
  track->setFocus();
  // Right moves the slider one step up from 0.
  QTest::keyClick(track, Qt::Key_Right);
  EXPECT_EQ(Variables.GetValue("TRACK"), "1");

  // The up arrow is the child named "up". The associated edit goes from 5 to 6, and its variable
  // follows.
  QTest::mouseClick(Find<QWidget>(window, "updUp")->findChild<QWidget*>(QStringLiteral("up")), Qt::LeftButton);
  EXPECT_EQ(Find<QLineEdit>(window, "edtUp")->text(), QStringLiteral("6"));
  EXPECT_EQ(Variables.GetValue("UPVALUE"), "6");

  // The dialog is put back into waiting so the picture button's click records a custom result.
  Host.Dialog("8")->SetResult(kResultWaiting);
  QTest::mouseClick(Find<QWidget>(window, "bmpPicture"), Qt::LeftButton);
  EXPECT_EQ(Host.Dialog("8")->Result(), kResultCustom);
  EXPECT_EQ(Host.Dialog("8")->CustomResult(), "bmpPicture");
}

// Acts on the engine's message box once it is up (polling, so that a nested modal loop runs it).
void WhenBoxShown(std::function<void(QMessageBox*)> action) {
  // The timer is parented to the application so it outlives this call, and it deletes itself once
  // done. It polls every 10 ms and gives up after ten seconds. The elapsed timer is shared because
  // the lambda is copied.
  auto* watch = new QTimer(QCoreApplication::instance());
  watch->setInterval(10);
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(watch, &QTimer::timeout, watch, [watch, action, started] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      watch->stop();
      watch->deleteLater();
      action(box);
    } else if (started->elapsed() > 10000) {
      watch->stop();
      watch->deleteLater();
      ADD_FAILURE() << "no message box appeared";
    }
  });
  watch->start();
}

// Uses the engine's own dialog services, so Cancel raises the engine's real question box. The
// first box is answered No and the page stays; a second Cancel is answered Yes and ends the wait
// with DialogCancel.
TEST_F(DialogViewTest, CancelAsksTheEnginesQuestionBox) {
  // The engine's own services: the question is the engine's message box on the Qt user interface.
  testing::TTestEnvironment environment;
  TSetupState state;
  TQtUserInterface userInterface;
  TNullHostWindow hostWindow;
  TEngineDialogServices engine(environment, Variables, state, userInterface, hostWindow);
  TDialogServices services{Variables, Files, Translations, Clock, engine, Taskbar, Components, Shell, RunState};
  TDialogHost host(services, nullptr);
  TQtDialogWindows windows(host);
  host.SetWindows(&windows);
  host.PrepareDialogHost("/support", "65001");
  PlaceExample("Welcome");
  host.LoadDialog("9", "/support/Welcome.dfm");
  host.BindDialog("9");
  TDialogWindow& window = *windows.Window(*host.Dialog("9"));
  SetWizardTitleValues("Scrivet Demo", false);
  auto* cancel = window.findChild<QPushButton*>(QStringLiteral("btnCancel"));
  ASSERT_NE(cancel, nullptr);
  // The first Cancel click runs from inside the modal wait. The question box then runs a nested
  // modal loop, and that loop is where WhenBoxShown's timer finds the box.
  QTimer::singleShot(0, [&] {
    WhenBoxShown([&](QMessageBox* box) {
      EXPECT_EQ(box->text(), QStringLiteral("Are you sure you want to cancel?"));
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Scrivet Demo - Wendmoor Wizard"));
      EXPECT_EQ(box->icon(), QMessageBox::Question);
      EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
      box->button(QMessageBox::No)->click();
      // The second click is queued so the first box's loop has returned before Cancel is pressed
      // again.
      QTimer::singleShot(0, [&] {
        EXPECT_TRUE(window.isVisible());  // No: the page stays
        WhenBoxShown([](QMessageBox* second) { second->button(QMessageBox::Yes)->click(); });
        cancel->click();
      });
    });
    cancel->click();
  });
  QTimer guard;
  guard.setSingleShot(true);
  // Fifteen seconds allows for both boxes. On timeout a Back result ends the wait, so the test
  // fails with DialogBack instead of hanging.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the page still waits";
    host.Dialog("9")->SetResult(kResultBack);
  });
  guard.start(15000);
  EXPECT_EQ(host.ShowDialog("9", true).Value, DialogCancel);
  EXPECT_EQ(Variables.GetValue("DRAV_IsCancelled"), "TRUE");
  // The title values set for the box are cleared before the host is released.
  SetWizardTitleValues("", false);
  host.ReleaseDialogs();
  host.SetWindows(nullptr);
}

// A rendered preview is 530×390, with the blue banner picture at the left and the white page at
// the right, and an empty result means success. A missing description yields a message that names
// the file.
TEST(DialogPreview, DrawsADescriptionOrSaysWhyItCannot) {
  App();
  testing::TTestEnvironment environment;
  const std::string folder = std::string(SCRIVET_SOURCE_DIR) + "/examples/setup/wizard/support/";
  const std::string output = std::string(SCRIVET_BIN_DIR) + "/../dialog_previews/preview-Welcome.png";
  std::filesystem::create_directories(std::string(SCRIVET_BIN_DIR) + "/../dialog_previews");
  // The old picture is removed so that the image read back can only come from this run.
  std::filesystem::remove(output);
  EXPECT_EQ(RenderDialogPreview(environment, folder + "Welcome.dfm", output, {{"TITLE", "Preview"}}, "65001"), "");
  QImage image(QString::fromStdString(output));
  ASSERT_EQ(image.size(), QSize(530, 390));
  const QColor banner = image.pixelColor(20, 20);
  EXPECT_GT(banner.blue(), banner.red() + 40);  // the banner picture is there
  EXPECT_EQ(image.pixelColor(520, 20), QColor(Qt::white));  // the white page beside it

  EXPECT_EQ(RenderDialogPreview(environment, folder + "Missing.dfm", output, {}, "65001"),
            "Cannot read the dialog description " + folder + "Missing.dfm");
}

}  // namespace
}  // namespace setup
