// The smaller parts of the window layer: progress panel, trace window, script files, the top-level
// error handler and the program start.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <fstream>
#include <sstream>

#include "scrivet/testing/temp_folder.h"
#include "scrivet/shell/dialog_sizing.h"
#include "scrivet/shell/application_errors.h"
#include "scrivet/shell/fake_shell_dialogs.h"
#include "scrivet/shell/gui_main.h"
#include "scrivet/shell/main_form.h"
#include "scrivet/shell/qt_text.h"
#include "scrivet/engine/script_file.h"
#include "scrivet/shell/status_progress.h"
#include "scrivet/shell/trace_window.h"
#include "scrivet/trace/data_module_debug.h"
#include "scrivet/testing/recording_trace_view.h"

namespace scrivet {
namespace {

// 1/3 gives 33% and 2/3 gives 66%, so the percentage is cut, not rounded; an empty range shows 0%,
// and a position past the maximum shows 100%.
TEST(StatusProgress, ShowsThePositionAsAPercentageOfTheRange) {
  struct TCase {
    int Position, Maximum;
    const char* Text;
  };
  for (const TCase& c : {TCase{0, 100, "Processing Status: 0%"}, TCase{1, 3, "Processing Status: 33%"},
                         TCase{2, 3, "Processing Status: 66%"}, TCase{3, 3, "Processing Status: 100%"},
                         TCase{0, 0, "Processing Status: 0%"}, TCase{5, 4, "Processing Status: 100%"}}) {
    EXPECT_EQ(ProgressText(c.Position, c.Maximum).toStdString(), c.Text) << c.Position << "/" << c.Maximum;
  }
  TStatusProgress bar;
  EXPECT_EQ(bar.Maximum(), 100);
  bar.SetPosition(0);
  // Maximum reports the range as set, even where the underlying Qt range differs from it.
  bar.SetMaximum(0);
  EXPECT_EQ(bar.Maximum(), 0);
  // An empty range draws an empty bar, not Qt's busy animation.
  EXPECT_GT(bar.maximum(), bar.minimum());
  EXPECT_EQ(bar.text().toStdString(), "Processing Status: 0%");
}

TEST(StatusProgress, TheWidestTextFitsThePanel) {
  // In the status bar the panel is 130 pixels wide; the text must never be cut.
  TStatusProgress bar;
  bar.setFixedWidth(130);
  // 4 of 4 gives the widest text, the one ending in 100%.
  bar.SetMaximum(4);
  bar.SetPosition(4);
  // Two pixels are kept spare inside the contents rectangle.
  const int room = bar.contentsRect().width() - 2;
  EXPECT_LE(bar.fontMetrics().horizontalAdvance(bar.text()), room) << bar.text().toStdString();
}

TEST(TraceWindow, IsAnAlwaysOnTopReadOnlyViewPlacedWhereItIsTold) {
  TTraceWindow window;
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  // The window has no minimize or maximize buttons, and closing it does not end the application.
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
  EXPECT_TRUE(window.TextView()->isReadOnly());
  EXPECT_EQ(window.TextView()->lineWrapMode(), QPlainTextEdit::NoWrap);
  window.SetCaption("Debug Box");
  EXPECT_EQ(window.windowTitle().toStdString(), "Debug Box");
  window.ShowAt(20, 0, 500, 300);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.size(), QSize(500, 300));
  // A leading TAB is kept as it is in the view.
  window.AppendLine("BEG    X.Y");
  window.AppendLine("\tEND    X.Y");
  EXPECT_EQ(window.TextView()->toPlainText().toStdString(), "BEG    X.Y\n\tEND    X.Y");
  window.HideView();
  EXPECT_FALSE(window.isVisible());
  int width = 0, height = 0;
  // ScreenSize reports the whole primary screen, not its available area.
  window.ScreenSize(width, height);
  EXPECT_EQ(QSize(width, height), QGuiApplication::primaryScreen()->size());
}

TEST(ScriptFile, TabsBecomeFourSpacesAndTrailingBlanksGo) {
  TTempFolder folder;
  const std::string path = folder.Path() + "/t.qvs";
  // The file mixes CR LF and LF line ends; both split lines, and each TAB becomes four spaces
  // wherever it stands.
  std::ofstream(path, std::ios::binary) << "\tFILEROWDIVIDE\t-f a\r\nx\n";
  EXPECT_EQ(LoadScriptLines(path), (std::vector<std::string>{"    FILEROWDIVIDE    -f a", "x"}));
  // Control characters such as 0x01 and 0x1F are cut along with spaces and TABs.
  EXPECT_EQ(TrimTrailingBlanks("a b \t\x01\x1f "), "a b");
  EXPECT_EQ(TrimTrailingBlanks(" \t"), "");
  EXPECT_THROW(LoadScriptLines(folder.Path() + "/none.qvs"), std::exception);
}

TEST(MessageText, EveryKindOfLineBreakIsOneBreak) {
  // The run LF CR LF CR reads as two LF CR pairs, giving two breaks, while CR LF, a lone CR and a
  // lone LF each give one.
  EXPECT_EQ(MessageText("Save changes to...\n\r\n\rA").toStdString(), "Save changes to...\n\nA");
  EXPECT_EQ(MessageText("a\r\nb\rc\nd").toStdString(), "a\nb\nc\nd");
}

class TThrowingObject : public QObject {
 public:
  // Throws from inside event delivery, for User events only, so the handler around the event loop
  // gets tested.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("Cannot open file \"x\"");
    return QObject::event(event);
  }
};

TEST(ApplicationErrors, AnExceptionFromAnEventIsShownAndTheProgramGoesOn) {
  std::vector<std::string> shown;
  // The handler receives each exception's text in order; resetting it afterwards keeps other tests
  // from reporting into this vector.
  SetApplicationExceptionHandler([&](const std::string& text) { shown.push_back(text); });
  TThrowingObject object;
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&object, &event);
  RunGuarded([] { throw std::runtime_error("second"); });
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"Cannot open file \"x\"", "second"}));
}

TEST(StartProgram, DebugAsFirstArgumentShowsTheTraceWindowAtItsMainWindowSize) {
  // The debug data module is global, so it is reset before, between and after the two starts.
  ResetDataModule_Debug();
  TRecordingTraceView view(1920, 1080);
  TFakeShellDialogs dialogs;
  {
    auto form = StartProgram({"/opt/scrivet/scrivet", "/debug"}, view, &dialogs);
    ASSERT_FALSE(view.Placements.empty());
    // With a screen 1920 pixels wide, both placements end at the right edge: 1920 - 500 = 1420 and
    // 1920 - 1000 = 920.
    EXPECT_EQ(view.Placements.front(), (TRecordingTraceView::TPlacement{1420, 0, 500, 1000}));
    EXPECT_EQ(view.Placements.back(), (TRecordingTraceView::TPlacement{920, 0, 1000, 1200}));
    EXPECT_EQ(form->windowTitle().toStdString(), "Scrivet");
    EXPECT_NE(form->Settings().HelpFileName.find("/HELP/SCRIVET.chm"), std::string::npos);
  }
  ResetDataModule_Debug();
  {
    TRecordingTraceView hidden;
    // Here the debug switch is not the first argument, so the trace box stays hidden and receives
    // no lines.
    auto form = StartProgram({"/opt/scrivet/scrivet", "/script", "x", "/DEBUG"}, hidden, &dialogs);
    EXPECT_FALSE(DataModule_Debug().cscDebugBox1().Visible());
    EXPECT_TRUE(hidden.Lines.empty());
  }
  ResetDataModule_Debug();
}

TEST(MainFormRun, ClosingDuringARunWaitsForTheRunToEnd) {
  TTempFolder folder;
  TFakeShellDialogs dialogs;
  TMainFormSettings settings;
  // Only the program path is given, so no script is opened by argument; the ini file lives in the
  // temporary folder.
  settings.Arguments = {"/opt/scrivet/scrivet"};
  settings.IniFileName = folder.Path() + "/SCRIVET.ini";
  settings.Dialogs = &dialogs;
  TForm_Main form(settings);
  form.show();
  form.FormActivate();
  form.Page(0)->Editor()->setPlainText("FILEROWDIVIDE");
  bool closedDuringRun = true;
  dialogs.OnShow = [&] {
    // Only the first box counts; it opens during the run, while Execute is disabled, and a close
    // asked for then is refused.
    if (dialogs.Boxes.size() != 1) return;
    EXPECT_TRUE(form.Running());
    EXPECT_FALSE(form.Action(cmdExecute)->isEnabled());
    closedDuringRun = form.close();
  };
  form.Action(cmdExecute)->trigger();
  // The close was refused but not forgotten: the window stays up until the event loop runs once
  // more after the run.
  EXPECT_FALSE(closedDuringRun);
  EXPECT_FALSE(form.Running());
  EXPECT_TRUE(form.isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(dialogs.Boxes.back().Text, "Process finished.");
}

}  // namespace
}  // namespace scrivet

namespace scrivet {
namespace {

TEST(DialogSizingTest, MessageBoxesAreWideEnoughForTheirTitleAndFileDialogsForTheirColumns) {
  // Each standard box title gets at least the minimum width, even with a one-letter text.
  for (const char* title : {"Information", "Warning", "Error", "Confirm"}) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(title), QStringLiteral("x"), QMessageBox::Ok);
    PrepareMessageBox(box);
    EXPECT_GE(box.sizeHint().width(), kMinimumMessageBoxWidth) << title;
  }
  // A 60-character title makes the box wider than the title's own text width.
  QMessageBox long_(QMessageBox::Information, QString(60, QLatin1Char('W')), QStringLiteral("x"), QMessageBox::Ok);
  PrepareMessageBox(long_);
  EXPECT_GT(long_.sizeHint().width(), QFontMetrics(long_.font()).horizontalAdvance(long_.windowTitle()));

  QFileDialog dialog(nullptr, QStringLiteral("Save As"));
  // The save dialog gets room for its file list columns: at least 820 by 500 pixels.
  PrepareFileDialog(dialog);
  EXPECT_GE(dialog.width(), 820);
  EXPECT_GE(dialog.height(), 500);
}

}  // namespace
}  // namespace scrivet
