/*
 * Tests for the main window, run against a temporary folder and a fake dialogs object instead of
 * Qt's boxes. The fixture builds a TForm_Main whose ini file, help file and paths all point into
 * the folder. Most tests queue the fake's answers (Answers, SaveAnswers, OpenAnswers) before
 * triggering a handler or QAction, since each dialog call consumes the next queued answer. They
 * then check tab captions, editor lines, bytes on disk, the recorded questions and boxes, and
 * which actions are enabled. Errors that the window reports through the application exception
 * handler are collected in Errors, so tests can count them without a box.
 */
#include "scrivet/shell/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTextBlock>
#include <QUrl>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scrivet/engine/script_file.h"
#include "scrivet/shell/application_errors.h"
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"
#include "scrivet/shell/fake_shell_dialogs.h"
#include "scrivet/shell/help_viewer.h"
#include "scrivet/testing/scoped_trace_recording.h"

namespace scrivet {
namespace {

// Members are declared Folder, Dialogs, Errors, and each test's form is a local, so the form is
// destroyed before the fake dialogs it points to.
class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    // Reported errors land in Errors instead of a message box, so a test can assert how many
    // errors there were and what they said.
    SetApplicationExceptionHandler([this](const std::string& text) { Errors.push_back(text); });
  }
  // Resetting the handler keeps a later test from writing into this fixture's Errors after it is
  // gone.
  ~MainFormTest() override { SetApplicationExceptionHandler(nullptr); }

  // The window after its first activation (unless `activate` is false), with `arguments` after the
  // program path.
  std::unique_ptr<TForm_Main> MakeForm(std::vector<std::string> arguments = {}, bool activate = true) {
    TMainFormSettings settings;
    // Argument 0 is the program path, so the test's own arguments start at index 1, the way a real
    // command line does.
    settings.Arguments = {"/opt/scrivet/scrivet"};
    settings.Arguments.insert(settings.Arguments.end(), arguments.begin(), arguments.end());
    // The ini file sits in the temporary folder, so reading and writing the placement never
    // touches a real configuration.
    settings.IniFileName = Path("SCRIVET.ini");
    settings.HelpFileName = Path("HELP/SCRIVET.chm");
    settings.ApplicationPath = Path("app/");
    settings.CommonDataPath = Path("common/");
    settings.Dialogs = &Dialogs;
    auto form = std::make_unique<TForm_Main>(std::move(settings));
    // Tests that expect FormActivate to throw pass false and call it themselves inside
    // EXPECT_THROW.
    if (activate) form->FormActivate();
    return form;
  }

  std::string Path(const std::string& name) const { return Folder.Path() + "/" + name; }

  std::vector<std::string> Captions(const TForm_Main& form) const {
    std::vector<std::string> captions;
    for (int i = 0; i < form.PageCount(); ++i) captions.push_back(form.PageCaption(i));
    return captions;
  }

  // Moving to the end first makes the text an append. insertPlainText fires the editor's change
  // and selection notifications the same way typing does.
  static void Type(TScriptEditor* editor, const QString& text) {
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(text);
  }

  TTempFolder Folder;
  TFakeShellDialogs Dialogs;
  std::vector<std::string> Errors;
};

// --- Start-up and captions ---------------------------------------------------------------------

TEST_F(MainFormTest, FirstActivationOpensOneEmptyPageOnce) {
  auto form = MakeForm();
  // A second activation must not add another page, so the window still holds exactly one.
  form->FormActivate();
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"ScrivetScript1"}));
  EXPECT_TRUE(form->Page(0)->Editor()->Lines().empty());
  EXPECT_FALSE(form->Action(cmdCut)->isEnabled());
  EXPECT_FALSE(form->Action(cmdSave)->isEnabled());
  EXPECT_EQ(form->windowTitle().toStdString(), "Scrivet");
  EXPECT_EQ(form->Ribbon()->Caption().toStdString(), "Scrivet");
  EXPECT_TRUE(form->Ribbon()->HelpTabSelected());
}

// The switch is matched without regard to case, and the last name that exists wins. b.qvs follows
// a.qvs, missing.qvs is skipped, and a trailing /script with no name is ignored. The tab in "B\tx"
// loads as four spaces, and the CRLF is stripped.
TEST_F(MainFormTest, ScriptArgumentOpensTheLastExistingFile) {
  WriteBytes(Path("a.qvs"), "A\r\n");
  WriteBytes(Path("b.qvs"), "B\tx\r\n");
  auto form = MakeForm({"/Script", Path("a.qvs"), "other", "/SCRIPT", Path("b.qvs"), "/script",
                        Path("missing.qvs"), "/script"});
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"b.qvs"}));
  EXPECT_EQ(form->Page(0)->Editor()->Lines(), (std::vector<std::string>{"B    x"}));
  EXPECT_EQ(form->Page(0)->Editor()->FilePath(), Path("b.qvs"));
  EXPECT_FALSE(form->Page(0)->Editor()->Changed());
  EXPECT_EQ(form->TabFileNameToOpen(), "");
  EXPECT_FALSE(form->InsertingPage());
}

TEST_F(MainFormTest, ScriptArgumentNamingAMissingFileOpensAnEmptyPage) {
  auto form = MakeForm({"/script", Path("missing.qvs")});
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"ScrivetScript1"}));
}

// FormActivate throws while reading the socket, yet the window must still be usable: one untitled
// page, the pending-file and inserting flags cleared, and the command states of an unchanged page.
TEST_F(MainFormTest, AScriptArgumentThatCannotBeReadStillLeavesAnEmptyPage) {
  // A socket exists and is no folder, but cannot be opened for reading, even by root.
  const std::string socketPath = Path("s.qvs");
  const int socketHandle = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socketHandle, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  auto form = MakeForm({"/script", socketPath}, false);
  EXPECT_THROW(form->FormActivate(), std::exception);
  close(socketHandle);
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"ScrivetScript1"}));
  EXPECT_EQ(form->Page(0)->Editor()->FilePath(), "");
  EXPECT_EQ(form->TabFileNameToOpen(), "");
  EXPECT_FALSE(form->InsertingPage());
  EXPECT_FALSE(form->Action(cmdCut)->isEnabled());
  EXPECT_TRUE(form->Action(cmdExecute)->isEnabled());
}

// An untitled caption is taken from the page's position when it is made and is never renumbered.
// After pages 3 and 1 close, the survivor keeps "ScrivetScript2", and the new page at index 1 also
// gets "ScrivetScript2".
TEST_F(MainFormTest, UntitledCaptionsFollowThePositions) {
  auto form = MakeForm();
  form->AddNewPage();
  form->AddNewPage();
  EXPECT_EQ(Captions(*form),
            (std::vector<std::string>{"ScrivetScript1", "ScrivetScript2", "ScrivetScript3"}));
  form->ClosePage(2);
  form->ClosePage(0);
  form->AddNewPage();
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"ScrivetScript2", "ScrivetScript2"}));
}

// --- Closing pages and the program -------------------------------------------------------------

TEST_F(MainFormTest, OnlyTheActiveChangedPageAsksBeforeClosing) {
  // Only the active page asks before closing. Cancel keeps it, and No closes it without saving.
  auto form = MakeForm();
  form->AddNewPage();
  Type(form->Page(0)->Editor(), "edited");
  Type(form->Page(1)->Editor(), "edited too");
  form->Pager()->setCurrentIndex(1);
  // Page 0 is not active: it goes without a question, changes and all.
  form->ClosePage(0);
  EXPECT_TRUE(Dialogs.Questions.empty());
  ASSERT_EQ(form->PageCount(), 1);
  Dialogs.Answers = {TConfirmAnswer::Cancel};
  form->ClosePage(0);
  // The question is the fixed prefix "Save changes to...", then "\n\r\n\r", then the page caption.
  EXPECT_EQ(Dialogs.Questions, (std::vector<std::string>{"Save changes to...\n\r\n\rScrivetScript2"}));
  EXPECT_EQ(form->PageCount(), 1);
  Dialogs.Answers = {TConfirmAnswer::No};
  form->ClosePage(0);
  EXPECT_EQ(form->PageCount(), 0);
}

TEST_F(MainFormTest, AnUnchangedPageClosesWithoutAQuestion) {
  auto form = MakeForm();
  form->ClosePage(0);
  EXPECT_EQ(form->PageCount(), 0);
  EXPECT_TRUE(Dialogs.Questions.empty());
}

// Saving leaves the editor's Changed flag set (see SaveTrimsTrailingBlanksOnDiskAndOnScreen), so
// closing still asks. Yes writes to the page's file path without a second save dialog.
TEST_F(MainFormTest, APageSavedAfterEditingStillAsks) {
  auto form = MakeForm();
  Type(form->Page(0)->Editor(), "FILEROWDIVIDE -f x -c 2");
  Dialogs.SaveAnswers = {Path("saved.qvs")};
  form->Action_SaveExecute();
  EXPECT_EQ(form->PageCaption(0), "saved.qvs");
  Dialogs.Answers = {TConfirmAnswer::Yes};
  form->ClosePage(0);
  EXPECT_EQ(Dialogs.Questions, (std::vector<std::string>{"Save changes to...\n\r\n\rsaved.qvs"}));
  // Yes saved to the page's own file without a dialog.
  EXPECT_EQ(Dialogs.SaveDialogs.size(), 1u);
  EXPECT_EQ(form->PageCount(), 0);
}

// Closing walks the pages from last to first and asks only for changed ones. Page 3 gets No, page
// 2 is unchanged and skipped, and Cancel on page 1 stops the close, so close() returns false.
TEST_F(MainFormTest, ClosingTheProgramAsksFromTheLastPageAndCancelStops) {
  auto form = MakeForm();
  form->AddNewPage();
  form->AddNewPage();
  Type(form->Page(0)->Editor(), "one");
  Type(form->Page(2)->Editor(), "three");
  form->show();
  Dialogs.Answers = {TConfirmAnswer::No, TConfirmAnswer::Cancel};
  EXPECT_FALSE(form->close());
  EXPECT_EQ(Dialogs.Questions,
            (std::vector<std::string>{"Save changes to...\n\r\n\rScrivetScript3",
                                      "Save changes to...\n\r\n\rScrivetScript1"}));
  // The next attempt starts again from the last page; Exit asks the same way.
  Dialogs.Questions.clear();
  Dialogs.Answers = {TConfirmAnswer::No, TConfirmAnswer::No};
  // Exit runs the same close query. Both No answers let the window hide, and closing writes the
  // placement section to the ini file.
  form->Action(cmdExit)->trigger();
  EXPECT_EQ(Dialogs.Questions.size(), 2u);
  EXPECT_FALSE(form->isVisible());
  // Closing wrote the placement.
  EXPECT_NE(ReadBytes(Path("SCRIVET.ini")).find("[Form_Main]\r\n(TForm)_Height="), std::string::npos);
}

// Yes followed by a cancelled save dialog counts as a refusal. The dialog proposes the caption as
// the name, with extension qvs and an overwrite check.
TEST_F(MainFormTest, ACancelledSaveDialogKeepsTheProgramOpen) {
  auto form = MakeForm();
  Type(form->Page(0)->Editor(), "text");
  Dialogs.Answers = {TConfirmAnswer::Yes};
  Dialogs.SaveAnswers = {std::nullopt};
  EXPECT_FALSE(form->FormCloseQuery());
  ASSERT_EQ(Dialogs.SaveDialogs.size(), 1u);
  EXPECT_EQ(Dialogs.SaveDialogs[0].ProposedName, "ScrivetScript1");
  EXPECT_EQ(Dialogs.SaveDialogs[0].DefaultExtension, "qvs");
  EXPECT_TRUE(Dialogs.SaveDialogs[0].ConfirmOverwrite);
}

// --- Saving --------------------------------------------------------------------------------------

TEST_F(MainFormTest, SaveTrimsTrailingBlanksOnDiskAndOnScreen) {
  // Trailing blanks and tabs are cut from every line. The file gets CRLF after each line,
  // including the last, while the editor holds the trimmed text with no final newline. Save is
  // disabled afterwards, but Changed() stays true.
  auto form = MakeForm();
  TScriptEditor* editor = form->Page(0)->Editor();
  Type(editor, "TOKENFOUND -t a   \nnote\t \n\nlast ");
  Dialogs.SaveAnswers = {Path("out.qvs")};
  form->Action_SaveExecute();
  EXPECT_EQ(ReadBytes(Path("out.qvs")), "TOKENFOUND -t a\r\nnote\r\n\r\nlast\r\n");
  EXPECT_EQ(editor->toPlainText().toStdString(), "TOKENFOUND -t a\nnote\n\nlast");
  EXPECT_EQ(editor->FilePath(), Path("out.qvs"));
  EXPECT_FALSE(form->Action(cmdSave)->isEnabled());
  EXPECT_TRUE(editor->Changed());
}

// A page with a file path saves straight to it, recreating the file even after it was deleted, and
// shows no dialog.
TEST_F(MainFormTest, SaveWithAFilePathNeverShowsADialog) {
  WriteBytes(Path("s.qvs"), "old\r\n");
  auto form = MakeForm({"/script", Path("s.qvs")});
  Type(form->Page(0)->Editor(), " new");
  std::filesystem::remove(Path("s.qvs"));
  form->Action_SaveExecute();
  EXPECT_TRUE(Dialogs.SaveDialogs.empty());
  EXPECT_EQ(ReadBytes(Path("s.qvs")), "old new\r\n");
}

// A cancelled save dialog leaves the caption, the empty file path and the enabled Save exactly as
// they were.
TEST_F(MainFormTest, ACancelledSaveChangesNothing) {
  auto form = MakeForm();
  Type(form->Page(0)->Editor(), "x");
  ASSERT_TRUE(form->Action(cmdSave)->isEnabled());
  Dialogs.SaveAnswers = {std::nullopt};
  form->Action_SaveExecute();
  EXPECT_EQ(form->PageCaption(0), "ScrivetScript1");
  EXPECT_EQ(form->Page(0)->Editor()->FilePath(), "");
  EXPECT_TRUE(form->Action(cmdSave)->isEnabled());
}

// Unlike Save's dialog, Save As asks for no overwrite confirmation and proposes no default
// extension. It replaces the existing bytes and renames the page to the chosen file.
TEST_F(MainFormTest, SaveAsRenamesThePageAndReplacesFilesWithoutAsking) {
  WriteBytes(Path("taken.qvs"), "previous\r\n");
  auto form = MakeForm();
  Type(form->Page(0)->Editor(), "content");
  Dialogs.SaveAnswers = {Path("taken.qvs")};
  form->Action(cmdSaveAs)->trigger();
  ASSERT_EQ(Dialogs.SaveDialogs.size(), 1u);
  EXPECT_FALSE(Dialogs.SaveDialogs[0].ConfirmOverwrite);
  EXPECT_EQ(Dialogs.SaveDialogs[0].DefaultExtension, "");
  EXPECT_EQ(ReadBytes(Path("taken.qvs")), "content\r\n");
  EXPECT_EQ(form->PageCaption(0), "taken.qvs");
  EXPECT_EQ(form->Page(0)->Editor()->FilePath(), Path("taken.qvs"));
}

// A write into a folder that does not exist is reported once, with the file name in the text. The
// page keeps its untitled caption and empty path.
TEST_F(MainFormTest, AFileThatCannotBeWrittenIsReportedAndThePageStays) {
  auto form = MakeForm();
  Type(form->Page(0)->Editor(), "content");
  Dialogs.SaveAnswers = {Path("no/such/folder/x.qvs")};
  form->Action(cmdSaveAs)->trigger();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("x.qvs"), std::string::npos) << Errors[0];
  EXPECT_EQ(form->PageCaption(0), "ScrivetScript1");
  EXPECT_EQ(form->Page(0)->Editor()->FilePath(), "");
  EXPECT_EQ(form->PageCount(), 1);
}

// --- Opening -------------------------------------------------------------------------------------

TEST_F(MainFormTest, OpenAddsAPageAndTheRecentListKeepsEachFileOnce) {
  // Each Open adds a page at the end and makes it active, even for a file that is already open.
  // The recent list keeps one entry per path, so opening a.qvs twice still leaves two entries.
  WriteBytes(Path("a.qvs"), "A\r\n");
  WriteBytes(Path("b.qvs"), "B\r\n");
  auto form = MakeForm();
  Dialogs.OpenAnswers = {Path("a.qvs"), Path("b.qvs"), Path("a.qvs")};
  for (int i = 0; i < 3; ++i) form->Action(cmdOpen)->trigger();
  EXPECT_EQ(Captions(*form),
            (std::vector<std::string>{"ScrivetScript1", "a.qvs", "b.qvs", "a.qvs"}));
  EXPECT_EQ(form->ActivePageIndex(), 3);
  EXPECT_EQ(form->Ribbon()->RecentItems(),
            (QStringList{QString::fromStdString(Path("a.qvs")), QString::fromStdString(Path("b.qvs"))}));
  // Clicking a recent item opens the file again as a fifth page and does not grow the list.
  form->Ribbon1RecentItemClick(Path("b.qvs"), 1);
  EXPECT_EQ(form->PageCaption(4), "b.qvs");
  EXPECT_EQ(form->Ribbon()->RecentItems().size(), 2);
}

// The text a tab draws: "&&" shows as "&", a single "&" only underlines the next letter.
std::string DrawnTabText(const QString& text) {
  std::string drawn;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char('&')) {
      // For a pair, the first "&" emits one "&", and the index then steps onto the second, which
      // the check below skips.
      if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) drawn += '&';
      ++i;
      // A lone "&" at the very end draws nothing, because the index has already gone past the
      // text.
      if (i < text.size() && text.at(i) != QLatin1Char('&')) drawn += text.at(i).toLatin1();
      continue;
    }
    drawn += text.at(i).toLatin1();
  }
  return drawn;
}

// PageCaption keeps the file name literally, while the tab text is escaped so that it draws the
// same name. The closing question uses the literal caption.
TEST_F(MainFormTest, AFileNameWithAnAmpersandIsTheTabsCaptionAndTheProposedName) {
  WriteBytes(Path("R&D.qvs"), "A\r\n");
  auto form = MakeForm();
  form->FileOpen1Accept(Path("R&D.qvs"));
  EXPECT_EQ(form->PageCaption(1), "R&D.qvs");
  EXPECT_EQ(DrawnTabText(form->Pager()->tabText(1)), "R&D.qvs");
  Type(form->Page(0)->Editor(), "x");
  form->Pager()->setCurrentIndex(0);
  Dialogs.SaveAnswers = {Path("a&&b.qvs")};
  form->Action_SaveExecute();
  EXPECT_EQ(form->PageCaption(0), "a&&b.qvs");
  EXPECT_EQ(DrawnTabText(form->Pager()->tabText(0)), "a&&b.qvs");
  form->Pager()->setCurrentIndex(1);
  Type(form->Page(1)->Editor(), "y");
  Dialogs.Answers = {TConfirmAnswer::Cancel};
  form->ClosePage(1);
  EXPECT_EQ(Dialogs.Questions, (std::vector<std::string>{"Save changes to...\n\r\n\rR&D.qvs"}));
}

// A NUL byte ends the text that is loaded, so " the rest of the file" is lost and a warning box
// appears. After that, any write over that file first asks ShortenedSaveQuestion, and an answer
// other than Yes leaves its bytes untouched.
TEST_F(MainFormTest, AScriptWithANulByteOpensWithAWarningAndIsNeverSavedOverWithoutAsking) {
  const std::string path = Path("nul.qvs");
  static const char kBytes[] = "FILEROWDIVIDE -f a.txt -c 2\r\nhalf\0 the rest of the file\r\n";
  const std::string bytes(kBytes, sizeof kBytes - 1);
  WriteBytes(path, bytes);
  auto form = MakeForm();
  Dialogs.OpenAnswers = {path};
  form->Action(cmdOpen)->trigger();
  ASSERT_EQ(form->PageCount(), 2);
  EXPECT_EQ(Dialogs.Boxes, (std::vector<TRecordedBox>{{TMessageKind::Warning, NulInScriptFileWarning(path)}}));
  EXPECT_EQ(form->Page(1)->Editor()->Lines(), (std::vector<std::string>{"FILEROWDIVIDE -f a.txt -c 2", "half"}));

  // Save, Save As onto the file and the Yes of the closing question all ask; "No" writes nothing.
  Type(form->Page(1)->Editor(), " edited");
  // Save's question gets No and the Save As overwrite question gets Cancel, so there are two
  // questions and the file is not changed.
  Dialogs.Answers = {TConfirmAnswer::No, TConfirmAnswer::Cancel};
  form->Action(cmdSave)->trigger();
  Dialogs.SaveAnswers = {path};
  form->Action(cmdSaveAs)->trigger();
  EXPECT_EQ(Dialogs.Questions, (std::vector<std::string>{ShortenedSaveQuestion(path), ShortenedSaveQuestion(path)}));
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_TRUE(form->Action(cmdSave)->isEnabled()) << "nothing was saved";

  // Yes answers the closing question, and No then declines the overwrite question. The close is
  // abandoned, which is the third and fourth question.
  Dialogs.Answers = {TConfirmAnswer::Yes, TConfirmAnswer::No};
  form->ClosePage(1);
  EXPECT_EQ(form->PageCount(), 2) << "declining the overwrite keeps the page";
  EXPECT_EQ(ReadBytes(path), bytes);

  // Saving under another name needs no question; saving over the file after "Yes" writes the text.
  Dialogs.SaveAnswers = {Path("copy.qvs")};
  // A different target asks nothing. The final Save As over the original file, answered Yes, is
  // the fifth question and writes the edited text.
  form->Action(cmdSaveAs)->trigger();
  EXPECT_EQ(ReadBytes(Path("copy.qvs")), "FILEROWDIVIDE -f a.txt -c 2\r\nhalf edited\r\n");
  Dialogs.SaveAnswers = {path};
  Dialogs.Answers = {TConfirmAnswer::Yes};
  form->Action(cmdSaveAs)->trigger();
  EXPECT_EQ(ReadBytes(path), "FILEROWDIVIDE -f a.txt -c 2\r\nhalf edited\r\n");
  EXPECT_EQ(Dialogs.Questions.size(), 5u);
}

// A failed open is reported once and leaves no page, no recent entry and no pending flags behind.
// The remaining page gets its own command states back.
TEST_F(MainFormTest, AFileThatCannotBeReadLeavesNoPageBehind) {
  auto form = MakeForm();
  Dialogs.OpenAnswers = {Path("gone.qvs")};
  form->Action(cmdOpen)->trigger();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("gone.qvs"), std::string::npos) << Errors[0];
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"ScrivetScript1"}));
  EXPECT_TRUE(form->Ribbon()->RecentItems().isEmpty());
  EXPECT_EQ(form->TabFileNameToOpen(), "");
  EXPECT_FALSE(form->InsertingPage());
  // The page shown again keeps its own states: unchanged, no selection.
  EXPECT_FALSE(form->Action(cmdSave)->isEnabled());
  EXPECT_FALSE(form->Action(cmdCut)->isEnabled());
  EXPECT_FALSE(form->Action(cmdCopy)->isEnabled());
  EXPECT_TRUE(form->Action(cmdExecute)->isEnabled());
  // Later pages and notifications work normally.
  form->AddNewPage();
  Type(form->Page(1)->Editor(), "x");
  EXPECT_TRUE(form->Action(cmdSave)->isEnabled());
}

// Each dropped file replaces the whole text, so the last one wins. The editor counts as unchanged
// and nothing is asked. The page keeps its caption and file path, so Save writes the dropped text
// into own.qvs.
TEST_F(MainFormTest, DroppedFilesReplaceTheTextButNotThePagesFile) {
  WriteBytes(Path("own.qvs"), "own\r\n");
  WriteBytes(Path("d1.txt"), "first\r\n");
  WriteBytes(Path("d2.txt"), "second\r\n");
  auto form = MakeForm({"/script", Path("own.qvs")});
  TScriptEditor* editor = form->Page(0)->Editor();
  Type(editor, " edited");
  editor->LoadDroppedFiles({Path("d1.txt"), Path("d2.txt")});
  EXPECT_TRUE(Dialogs.Questions.empty());
  EXPECT_EQ(editor->Lines(), (std::vector<std::string>{"second"}));
  EXPECT_FALSE(editor->Changed());
  EXPECT_EQ(form->PageCaption(0), "own.qvs");
  form->Action_SaveExecute();
  EXPECT_EQ(ReadBytes(Path("own.qvs")), "second\r\n");
}

// --- Command states ------------------------------------------------------------------------------

TEST_F(MainFormTest, WithoutPagesOnlyOpenSaveAsAndExitAreEnabled) {
  // With no page, the commands that need an editor are disabled, and Contents and About are too.
  // Open, Save As and Exit stay enabled.
  auto form = MakeForm();
  form->ClosePage(0);
  for (TCommand command : {cmdExecute, cmdSave, cmdCut, cmdCopy, cmdPaste, cmdHelpCommands,
                           cmdAbout, cmdContents}) {
    EXPECT_FALSE(form->Action(command)->isEnabled()) << command;
  }
  for (TCommand command : {cmdOpen, cmdSaveAs, cmdExit}) {
    EXPECT_TRUE(form->Action(command)->isEnabled()) << command;
  }
  // Save As without a page does nothing.
  form->Action(cmdSaveAs)->trigger();
  EXPECT_TRUE(Dialogs.SaveDialogs.empty());
}

// Lets the event loop run until it has waited for events once (the idle time of the window).
void RunUntilIdle() {
  QEventLoop loop;
  QTimer::singleShot(5, &loop, &QEventLoop::quit);
  loop.exec();
}

// The insert button is the tab widget's top-right corner widget. After the last page closes, it
// must keep its size and be the widget at its own centre, so that a real click adds a page.
TEST_F(MainFormTest, TheInsertButtonStaysUsableAfterTheLastPageIsClosed) {
  auto form = MakeForm();
  form->show();
  RunUntilIdle();
  auto* insert = qobject_cast<QToolButton*>(form->Pager()->cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(insert, nullptr);
  const QSize withPages = insert->size();
  form->ClosePage(0);
  RunUntilIdle();
  ASSERT_EQ(form->PageCount(), 0);
  EXPECT_TRUE(insert->isVisible());
  EXPECT_EQ(insert->size(), withPages) << "a button squeezed to nothing cannot be clicked";
  // A click where the button is on screen reaches it.
  const QPoint centre = insert->mapTo(form.get(), insert->rect().center());
  EXPECT_EQ(form->childAt(centre), insert);
  QTest::mouseClick(insert, Qt::LeftButton);
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"ScrivetScript1"}));
}

// Closing the last page disables Contents. At idle time Contents stays off while tab 0 is shown
// and comes back only when tab 1, the help tab, is current. About stays disabled.
TEST_F(MainFormTest, ContentsComesBackAtIdleTimeWhileTheHelpTabShows) {
  auto form = MakeForm();
  form->show();
  form->Ribbon()->CommandTabs()->setCurrentIndex(0);
  form->ClosePage(0);
  EXPECT_FALSE(form->Action(cmdContents)->isEnabled());
  RunUntilIdle();
  EXPECT_FALSE(form->Action(cmdContents)->isEnabled());
  form->Ribbon()->CommandTabs()->setCurrentIndex(1);
  RunUntilIdle();
  EXPECT_TRUE(form->Action(cmdContents)->isEnabled());
  EXPECT_FALSE(form->Action(cmdAbout)->isEnabled());
}

// The recent item for a file deleted after opening reports one error. It adds no page and stays in
// the list.
TEST_F(MainFormTest, ARecentFileRemovedMeanwhileIsReported) {
  WriteBytes(Path("r.qvs"), "R\r\n");
  auto form = MakeForm();
  form->FileOpen1Accept(Path("r.qvs"));
  std::filesystem::remove(Path("r.qvs"));
  emit form->Ribbon()->RecentItemClicked(QString::fromStdString(Path("r.qvs")), 0);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"ScrivetScript1", "r.qvs"}));
  EXPECT_EQ(form->Ribbon()->RecentItems().size(), 1);
}

// Save follows the change notifications, and Cut and Copy follow the selection. Moving the caret
// in a freshly opened file is enough to enable Save.
TEST_F(MainFormTest, EditorNotificationsDriveSaveCutAndCopy) {
  auto form = MakeForm();
  TScriptEditor* editor = form->Page(0)->Editor();
  Type(editor, "some text");
  EXPECT_TRUE(form->Action(cmdSave)->isEnabled());
  editor->selectAll();
  EXPECT_TRUE(form->Action(cmdCut)->isEnabled());
  EXPECT_TRUE(form->Action(cmdCopy)->isEnabled());

  // A new page disables Save, Cut and Copy; moving the caret enables Save without any typing.
  form->AddNewPage();
  EXPECT_FALSE(form->Action(cmdSave)->isEnabled());
  EXPECT_FALSE(form->Action(cmdCut)->isEnabled());
  WriteBytes(Path("c.qvs"), "line one\r\nline two\r\n");
  form->FileOpen1Accept(Path("c.qvs"));
  EXPECT_FALSE(form->Action(cmdSave)->isEnabled());
  form->Page(2)->Editor()->moveCursor(QTextCursor::Down);
  EXPECT_TRUE(form->Action(cmdSave)->isEnabled());

  // Switching pages: Save follows the changed state, Cut and Copy the selection.
  form->Pager()->setCurrentIndex(1);
  EXPECT_FALSE(form->Action(cmdSave)->isEnabled());
  form->Pager()->setCurrentIndex(0);
  EXPECT_TRUE(form->Action(cmdSave)->isEnabled());
  EXPECT_TRUE(form->Action(cmdCopy)->isEnabled());
}

// Save disables itself after saving, but the editor stays Changed, so coming back to the page
// enables Save again.
TEST_F(MainFormTest, SwitchingToAPageSavedAfterEditingEnablesSave) {
  auto form = MakeForm();
  Type(form->Page(0)->Editor(), "x");
  Dialogs.SaveAnswers = {Path("x.qvs")};
  form->Action_SaveExecute();
  EXPECT_FALSE(form->Action(cmdSave)->isEnabled());
  form->AddNewPage();
  form->Pager()->setCurrentIndex(0);
  EXPECT_TRUE(form->Action(cmdSave)->isEnabled());
}

// The clipboard actions act on the active editor. After Cut empties it, two pastes give the copied
// text twice.
TEST_F(MainFormTest, ClipboardCommandsWorkOnTheActiveEditor) {
  auto form = MakeForm();
  TScriptEditor* editor = form->Page(0)->Editor();
  Type(editor, "alpha");
  editor->selectAll();
  form->Action(cmdCopy)->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "alpha");
  form->Action(cmdCut)->trigger();
  EXPECT_EQ(editor->toPlainText().toStdString(), "");
  form->Action(cmdPaste)->trigger();
  form->Action(cmdPaste)->trigger();
  EXPECT_EQ(editor->toPlainText().toStdString(), "alphaalpha");
}

// Each traced handler writes BEG and END lines, and nested calls are indented with a tab. Copy
// reaches AdvMemoAction, which traces the kind it received, 2 here.
TEST_F(MainFormTest, CopyTracesItsHandlerAndTheEditorAction) {
  auto form = MakeForm();
  TScopedTraceRecording trace;
  form->EditCopy1Execute();
  EXPECT_EQ(trace.View.Lines,
            (std::vector<std::string>{"BEG    TForm_Main.EditCopy1Execute",
                                      "\tBEG    TForm_Main.AdvMemoAction", "Value = >2<",
                                      "\tEND    TForm_Main.AdvMemoAction",
                                      "END    TForm_Main.EditCopy1Execute"}));
}

// --- Execute -------------------------------------------------------------------------------------

TEST_F(MainFormTest, ExecuteRunsTheLinesAsShownIncludingUnsavedEdits) {
  // Execute runs the lines as the editor shows them, including the unsaved FILEROWDIVIDE line, and
  // never saves the page. The run writes big1.txt next to big.txt, ends with the "Process
  // finished." box, resets the progress panel to 0 of 0, and enables Execute again.
  WriteBytes(Path("big.txt"), "1\r\n2\r\n3\r\n4\r\n");
  WriteBytes(Path("run.qvs"), "just a note\r\n");
  auto form = MakeForm({"/script", Path("run.qvs")});
  Type(form->Page(0)->Editor(), QString::fromStdString("\nFILEROWDIVIDE -f " + Path("big.txt") + " -c 2"));
  Dialogs.Boxes.clear();
  form->Action(cmdExecute)->trigger();
  ASSERT_FALSE(Dialogs.Boxes.empty());
  EXPECT_EQ(Dialogs.Boxes.back(), (TRecordedBox{TMessageKind::Information, "Process finished."}));
  EXPECT_TRUE(std::filesystem::exists(Path("big1.txt")));
  EXPECT_EQ(ReadBytes(Path("run.qvs")), "just a note\r\n");
  EXPECT_EQ(form->Progress()->Maximum(), 0);
  EXPECT_EQ(form->Progress()->Position(), 0);
  EXPECT_TRUE(form->Action(cmdExecute)->isEnabled());
}

// Lines that hold no command produce a single box with this exact text, misspelling included.
TEST_F(MainFormTest, ExecuteOnAPageOfNotesReportsNothingProcessed) {
  auto form = MakeForm();
  Type(form->Page(0)->Editor(), "a note\n\nanother");
  form->Action(cmdExecute)->trigger();
  EXPECT_EQ(Dialogs.BoxTexts(),
            (std::vector<std::string>{"No valid commands were found.  No processing occured."}));
}

// --- Placement and help --------------------------------------------------------------------------

TEST_F(MainFormTest, TheStoredPlacementIsReadAtCreation) {
  // Each readable value from the stored placement is applied. The Width of "lots" is not a number,
  // so the width falls back to 670, and FormClose writes back 670 with the other values unchanged.
  // Position=0 leaves PlacementCentred false.
  WriteBytes(Path("SCRIVET.ini"), "[Form_Main]\r\n(TForm)_Height=400\r\n(TForm)_Width=lots\r\n"
                                 "(TForm)_Left=40\r\n(TForm)_Top=30\r\n(TForm)_Position=0\r\n");
  auto form = MakeForm();
  EXPECT_EQ(form->height(), 400);
  EXPECT_EQ(form->width(), 670);
  EXPECT_EQ(form->x(), 40);
  EXPECT_EQ(form->y(), 30);
  EXPECT_FALSE(form->PlacementCentred());
  form->FormClose();
  EXPECT_EQ(ReadBytes(Path("SCRIVET.ini")),
            "[Form_Main]\r\n(TForm)_Height=400\r\n(TForm)_Width=670\r\n(TForm)_Left=40\r\n"
            "(TForm)_Top=30\r\n(TForm)_Position=0\r\n");
}

// Each help command shows its own topic page: Contents 1100, the ribbon's help button 1200, and
// Help Commands 2000. Contents is enabled by hand so the trigger runs whatever the idle state is.
TEST_F(MainFormTest, HelpCommandsShowTheirTopics) {
  std::filesystem::create_directories(Path("HELP/SCRIVET"));
  for (const char* topic : {"1100", "1200", "2000"}) {
    WriteBytes(Path("HELP/SCRIVET/") + topic + ".html", std::string("<p>topic ") + topic + "</p>");
  }
  auto form = MakeForm();
  form->Action(cmdContents)->setEnabled(true);
  form->Action(cmdContents)->trigger();
  EXPECT_EQ(form->HelpViewer()->CurrentPage(), Path("HELP/SCRIVET/1100.html"));
  form->Ribbon1HelpButtonClick();
  EXPECT_EQ(form->HelpViewer()->CurrentPage(), Path("HELP/SCRIVET/1200.html"));
  form->Action(cmdHelpCommands)->trigger();
  EXPECT_EQ(form->HelpViewer()->CurrentPage(), Path("HELP/SCRIVET/2000.html"));
  EXPECT_NE(form->HelpViewer()->Browser()->toPlainText().indexOf(QStringLiteral("topic 2000")), -1);
  // When a topic page is missing, the viewer has no current page and its text names the missing
  // file.
  std::filesystem::remove(Path("HELP/SCRIVET/1100.html"));
  form->HelpContents1Execute();
  EXPECT_EQ(form->HelpViewer()->CurrentPage(), "");
  EXPECT_NE(form->HelpViewer()->Browser()->toPlainText().indexOf(QStringLiteral("1100.html")), -1);
}

// Only the help file's extension is dropped to form the book folder, so the dot in "sc.rivet"
// stays. A name that has no extension is used as the folder unchanged.
TEST(HelpTopicPage, NamesThePageInTheBookFolder) {
  EXPECT_EQ(HelpTopicPage("/opt/scrivet/HELP/SCRIVET.chm", 2000), "/opt/scrivet/HELP/SCRIVET/2000.html");
  EXPECT_EQ(HelpTopicPage("/opt/sc.rivet/HELP/SCRIVET", 1100), "/opt/sc.rivet/HELP/SCRIVET/1100.html");
}

}  // namespace
}  // namespace scrivet
