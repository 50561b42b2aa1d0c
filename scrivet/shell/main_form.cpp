/*
 * Builds the main window of script pages: actions feed a ribbon, a tab pager holds one script
 * editor per page, and a status bar holds a progress bar and two panels. User events run through
 * RunGuarded, and enabled states live in FStates, whose OnChanged callback pushes each change onto
 * its action. Pages are created through AddNewPage, which hands the file to load to
 * AdvOfficePager1InsertPage through FTabFileNameToOpen. The placement is read at construction,
 * centring is applied on the first show, and the placement is written back when the window is
 * allowed to close.
 */
#include "scrivet/shell/main_form.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "scrivet/engine/execute_command_list.h"
#include "scrivet/engine/script_file.h"
#include "scrivet/shell/about_form.h"
#include "scrivet/shell/app_icons.h"
#include "scrivet/shell/application_errors.h"
#include "scrivet/shell/form_placement.h"
#include "scrivet/shell/help_viewer.h"
#include "scrivet/shell/page_captions.h"
#include "scrivet/shell/page_control.h"
#include "scrivet/shell/page_questions.h"
#include "scrivet/shell/qt_text.h"
#include "scrivet/shell/screen_centre.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

TDataModule_Debug& Debug() { return DataModule_Debug(); }
void AddLine(const std::string& text) { DataModule_Debug().cscDebugBox1().AddLine(text); }

const char* const FormName = "Form_Main";
const char* const ProvisionalPageCaption = "New Page";

// Only ASCII letters change, which is enough to match "/SCRIPT" or "/Script" against "/script".
std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The error_code overloads turn file system errors into false instead of exceptions; a directory
// of that name does not count as a file.
bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error);
}

}  // namespace

TForm_Main::TForm_Main(TMainFormSettings settings) : FSettings(std::move(settings)) {
  Debug().TraceBegin("TForm_Main.FormCreate");
  // Dialogs passed in the settings are used but not owned; otherwise the window makes and owns
  // Qt's dialogs, parented to itself.
  if (FSettings.Dialogs != nullptr) {
    FDialogs = FSettings.Dialogs;
  } else {
    FOwnDialogs = std::make_unique<TQtShellDialogs>(this);
    FDialogs = FOwnDialogs.get();
  }
  setObjectName(QString::fromLatin1(FormName));
  setWindowIcon(ProgramIcon());
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  // Tahoma at 8 points is used only when the font system resolves that family; otherwise the
  // window keeps its default font.
  if (QFontInfo(font).family() == QLatin1String("Tahoma")) setFont(font);

  MakeAction(cmdExecute, QStringLiteral("Execute"), &TForm_Main::Action_CommandExecuteExecute);
  MakeAction(cmdOpen, QStringLiteral("&Open..."), &TForm_Main::FileOpen1Execute);
  MakeAction(cmdSave, QStringLiteral("&Save"), &TForm_Main::Action_SaveExecute);
  MakeAction(cmdSaveAs, QStringLiteral("Save &As..."), &TForm_Main::FileSaveAs1Execute);
  MakeAction(cmdContents, QStringLiteral("&Contents"), &TForm_Main::HelpContents1Execute);
  MakeAction(cmdHelpCommands, QStringLiteral("Processing Commands"),
             &TForm_Main::Action_HelpCommandsExecute);
  MakeAction(cmdAbout, QStringLiteral("About"), &TForm_Main::Action_HelpAboutExecute);
  MakeAction(cmdCut, QStringLiteral("Cut"), &TForm_Main::EditCut1Execute);
  MakeAction(cmdCopy, QStringLiteral("Copy"), &TForm_Main::EditCopy1Execute);
  MakeAction(cmdPaste, QStringLiteral("Paste"), &TForm_Main::EditPaste1Execute);
  // Exit has no handler, so its triggered signal runs only the ActionManager1Execute trace, and
  // the next connection closes the window.
  QAction* exit = MakeAction(cmdExit, QStringLiteral("E&xit"), nullptr);
  connect(exit, &QAction::triggered, this, [this] { close(); });
  FActions[cmdOpen]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  FActions[cmdOpen]->setToolTip(QStringLiteral("Open"));
  FActions[cmdOpen]->setStatusTip(QStringLiteral("Opens an existing file"));
  FActions[cmdSaveAs]->setToolTip(QStringLiteral("Save As"));
  FActions[cmdSaveAs]->setStatusTip(QStringLiteral("Saves the active file with a new name"));
  FActions[cmdContents]->setToolTip(QStringLiteral("Help Contents"));
  FActions[cmdContents]->setStatusTip(QStringLiteral("Help Contents"));
  FActions[cmdExit]->setToolTip(QStringLiteral("Exit"));
  FActions[cmdExit]->setStatusTip(QStringLiteral("Quits the application"));
  Debug().TraceBegin("TForm_Main.ActionManager1Change");
  Debug().TraceEnd();
  // OnChanged is set before the loop so that every later state change reaches its action; the loop
  // applies the initial state of each command once.
  FStates.OnChanged = [this](TCommand command) { ShowCommandState(command); };
  for (int i = 0; i < cmdCount; ++i) ShowCommandState(static_cast<TCommand>(i));

  FRibbon = new TRibbon({FActions[cmdExecute], FActions[cmdOpen], FActions[cmdSave],
                         FActions[cmdSaveAs], FActions[cmdContents], FActions[cmdHelpCommands],
                         FActions[cmdAbout], FActions[cmdCut], FActions[cmdCopy],
                         FActions[cmdPaste], FActions[cmdExit]},
                        this);
  connect(FRibbon, &TRibbon::HelpButtonClicked, this,
          [this] { RunGuarded([this] { Ribbon1HelpButtonClick(); }); });
  connect(FRibbon, &TRibbon::RecentItemClicked, this, [this](const QString& fileName, int index) {
    RunGuarded([&] { Ribbon1RecentItemClick(fileName.toStdString(), index); });
  });
  BuildPager();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FRibbon);
  layout->addWidget(FPager, 1);
  setCentralWidget(central);
  BuildStatusBar();
  // This size is in place before ReadPlacement, which uses it as the default for keys that are
  // missing or unreadable.
  resize(670, 516);

  // The application title on the window and the ribbon; F1 shows the window's help topic.
  QCoreApplication::setApplicationName(QString::fromStdString(FSettings.ApplicationName));
  setWindowTitle(QString::fromStdString(FSettings.ApplicationName));
  FRibbon->SetCaption(QString::fromStdString(FSettings.ApplicationName));
  // F1 shows topic 2000 for as long as FHelpContext keeps this value.
  FHelpContext = 2000;
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this,
          [this] { RunGuarded([this] { ShowHelpTopic(FHelpContext); }); });
  // The window takes the place and size stored when it last closed.
  ReadPlacement();
  // A visible trace window grows to its working size once the main window exists.
  TcscDebugBox& debugBox = Debug().cscDebugBox1();
  if (debugBox.Visible()) {
    debugBox.SetHeight(1200);
    debugBox.SetWidth(1000);
  }
  // Selects the ribbon's command tab at index 1 at start.
  FRibbon->CommandTabs()->setCurrentIndex(1);
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this] {
            // Each time the event loop is about to wait, the states are refreshed with two facts:
            // whether the window is visible with the help tab selected, and whether a help file
            // name exists.
            FStates.IdleUpdate(isVisible() && FRibbon->HelpTabSelected(),
                               !FSettings.HelpFileName.empty());
          });
  Debug().TraceEnd();
}

TForm_Main::~TForm_Main() {
  // The pages go after this body: no notification may reach the window while it is torn down.
  FPager->disconnect(this);
  FPager->tabBar()->disconnect(this);
  for (int i = 0; i < PageCount(); ++i) {
    // Each editor's signals to this window are cut as well, since AdvOfficePager1InsertPage
    // connects the editors one by one.
    if (Page(i)->Editor() != nullptr) Page(i)->Editor()->disconnect(this);
  }
}

QAction* TForm_Main::MakeAction(TCommand command, const QString& caption,
                                void (TForm_Main::*handler)()) {
  auto* action = new QAction(CommandIcon(command), caption, this);
  action->setIconVisibleInMenu(true);
  addAction(action);
  // FActions is indexed by command and read by ShowCommandState; a command not made here stays
  // null there and is skipped.
  FActions[command] = action;
  if (handler != nullptr) {
    // Every triggered action traces ActionManager1Execute first and then calls its handler, both
    // inside RunGuarded.
    connect(action, &QAction::triggered, this, [this, handler] {
      RunGuarded([this, handler] {
        ActionManager1Execute();
        (this->*handler)();
      });
    });
  } else {
    connect(action, &QAction::triggered, this, [this] { RunGuarded([this] { ActionManager1Execute(); }); });
  }
  return action;
}

void TForm_Main::BuildPager() {
  FPager = new TPageControl(this);
  FPager->setObjectName(QStringLiteral("AdvOfficePager1"));
  FPager->setMovable(false);
  FPager->setDocumentMode(true);
  FPager->tabBar()->setExpanding(false);
  auto* insert = new QToolButton(FPager);
  insert->setText(QStringLiteral("+"));
  insert->setToolTip(QStringLiteral("Insert new page"));
  insert->setAutoRaise(true);
  // The "+" corner button adds a page with no file to load, so it gets an untitled caption.
  connect(insert, &QToolButton::clicked, this, [this] { RunGuarded([this] { AddNewPage(); }); });
  FPager->setCornerWidget(insert, Qt::TopRightCorner);
  connect(FPager, &QTabWidget::currentChanged, this,
          [this] { RunGuarded([this] { AdvOfficePager1Change(); }); });
  // Tab clicks only trace. The Changing trace is added when a tab other than the current one is
  // clicked, and the change itself arrives through currentChanged.
  connect(FPager->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
    Debug().TraceBegin("TForm_Main.AdvOfficePager1TabClick");
    Debug().TraceEnd();
    if (index >= 0 && index != FPager->currentIndex()) {
      Debug().TraceBegin("TForm_Main.AdvOfficePager1Changing");
      Debug().TraceEnd();
    }
  });
  connect(FPager->tabBar(), &QTabBar::tabBarDoubleClicked, this, [] {
    Debug().TraceBegin("TForm_Main.AdvOfficePager1TabDblClick");
    Debug().TraceEnd();
  });
}

void TForm_Main::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
  bar->setSizeGripEnabled(true);
  FProgress = new TStatusProgress(bar);
  FProgress->setFixedWidth(130);
  FStatusPanel2 = new QLabel(bar);
  FStatusPanel2->setFixedWidth(100);
  FStatusPanel2->setFrameShape(QFrame::StyledPanel);
  FStatusPanel3 = new QLabel(bar);
  FStatusPanel3->setFixedWidth(130);
  FStatusPanel3->setFrameShape(QFrame::StyledPanel);
  bar->addWidget(FProgress);
  bar->addWidget(FStatusPanel2);
  bar->addWidget(FStatusPanel3);
  // The filter only traces mouse button releases on the status bar.
  bar->installEventFilter(this);
}

bool TForm_Main::eventFilter(QObject* watched, QEvent* event) {
  if (watched == statusBar() && event->type() == QEvent::MouseButtonRelease) {
    Debug().TraceBegin("TForm_Main.AdvOfficeStatusBar1Click");
    Debug().TraceEnd();
  }
  // The event is always passed on, so the filter never swallows it.
  return QMainWindow::eventFilter(watched, event);
}

void TForm_Main::ActionManager1Execute() {
  Debug().TraceBegin("TForm_Main.ActionManager1Execute");
  Debug().TraceEnd();
}

void TForm_Main::ShowCommandState(TCommand command) {
  QAction* action = FActions[command];
  if (action == nullptr) return;
  // Execute stays disabled while FRunning is set even when FStates enables it, so a second run
  // cannot start during a script.
  action->setEnabled(FStates.Enabled(command) && !(command == cmdExecute && FRunning));
}

// --- Placement ---------------------------------------------------------------------------------

std::string TForm_Main::IniFileName() const {
  return FSettings.IniFileName.empty() ? ReturnIniFileNameFullName() : FSettings.IniFileName;
}

void TForm_Main::ReadPlacement() {
  // The current geometry, with Height before Width as in TFormPlacement, serves as the defaults; a
  // missing file leaves size and place unchanged and turns centring on.
  TFormPlacement placement{height(), width(), x(), y(), FPlacementCentred};
  ReadFormParameters(IniFileName(), FormName, placement);
  resize(placement.Width, placement.Height);
  move(placement.Left, placement.Top);
  // Kept so that showEvent can centre the window and FormClose can write the same mode back.
  FPlacementCentred = placement.Centred;
}

void TForm_Main::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Centring and the delayed FormActivate happen only before FormActivate has set FTag to 1, so
  // later shows leave the window where it is.
  if (FTag == 0 && FPlacementCentred) MoveToScreenCentre(*this);
  if (FTag == 0) {
    // The zero timer runs FormActivate from the event loop after this show event has returned.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { FormActivate(); }); });
  }
}

void TForm_Main::FormClose() {
  Debug().TraceBegin("TForm_Main.FormClose");
  // The centring flag goes back as it was read, so a stored 0 keeps the stored place being
  // restored on the next start.
  const TFormPlacement placement{height(), width(), x(), y(), FPlacementCentred};
  WriteFormParameters(IniFileName(), FormName, placement, *FDialogs);
  Debug().TraceEnd();
}

void TForm_Main::closeEvent(QCloseEvent* event) {
  // Once the window has been allowed to close, further close events are accepted without asking
  // again or writing again.
  if (FClosed) {
    event->accept();
    return;
  }
  if (FRunning) {
    // The window closes once the running script has finished.
    FCloseAfterRun = true;
    event->ignore();
    return;
  }
  bool canClose = false;
  // canClose starts false, so the close is cancelled if the query does not finish.
  RunGuarded([&] { canClose = FormCloseQuery(); });
  if (!canClose) {
    event->ignore();
    return;
  }
  // The placement is written only after all pages have agreed to close; the help viewer closes
  // with the window.
  RunGuarded([this] { FormClose(); });
  FClosed = true;
  if (FHelpViewer != nullptr) FHelpViewer->close();
  event->accept();
}

bool TForm_Main::FormCloseQuery() {
  std::vector<TPageRef> pages;
  for (int i = 0; i < PageCount(); ++i) {
    // Only pages with an editor are offered, each with its readable caption.
    if (Page(i)->Editor() != nullptr) pages.push_back({Page(i)->Editor(), PageCaption(i)});
  }
  return scrivet::FormCloseQuery(pages, *FDialogs);
}

// --- Pages -------------------------------------------------------------------------------------

int TForm_Main::PageCount() const { return FPager->count(); }

TScriptPage* TForm_Main::Page(int index) const {
  return qobject_cast<TScriptPage*>(FPager->widget(index));
}

TScriptPage* TForm_Main::ActivePage() const {
  return qobject_cast<TScriptPage*>(FPager->currentWidget());
}

int TForm_Main::ActivePageIndex() const { return FPager->currentIndex(); }

// A tab shows "&" as the underline of the next letter; captions are file names, so every "&" is
// doubled on the tab and halved again when read back.
std::string TForm_Main::PageCaption(int index) const {
  // A tab text of "A&&B.txt" gives "A&B.txt", which is then passed through ToCodePage.
  return ToCodePage(FPager->tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void TForm_Main::SetPageCaption(int index, const std::string& caption) {
  FPager->setTabText(index, FromCodePage(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void TForm_Main::SetTabFileNameToOpen(const std::string& fileName) {
  Debug().TraceBegin("TForm_Main.SetTabFileNameToOpen");
  AddLine("Value = >" + fileName + "<");
  FTabFileNameToOpen = fileName;
  Debug().TraceEnd();
}

void TForm_Main::SetInsertingPage(bool inserting) {
  Debug().TraceBegin("TForm_Main.SetInsertingPage");
  AddLine(std::string("Value = >") + (inserting ? "True" : "False") + "<");
  FInsertingPage = inserting;
  Debug().TraceEnd();
}

void TForm_Main::FormActivate() {
  Debug().TraceBegin("TForm_Main.FormActivate");
  if (FTag == 0) {
    FTag = 1;
    FPump.ProcessMessages();
    const std::vector<std::string>& arguments = FSettings.Arguments;
    // Arguments start at index 1. Each "/script" followed by an existing file sets the file to
    // open, so with two such pairs the last one wins, and a file that does not exist is ignored
    // without a message.
    for (size_t i = 1; i < arguments.size(); ++i) {
      if (LowerCase(arguments[i]) == "/script" && i + 1 < arguments.size() &&
          FileExists(arguments[i + 1])) {
        SetTabFileNameToOpen(arguments[i + 1]);
      }
    }
    // A page always exists after start-up: when the script file cannot be read, an empty page
    // takes its place and the error is reported once start-up is complete.
    std::exception_ptr loadError;
    try {
      AddNewPage();
    } catch (...) {
      // AddNewPage has already removed the failed page and cleared the file name, so this second
      // call adds an untitled page.
      loadError = std::current_exception();
      AddNewPage();
    }
    FStates.FirstActivation();
    FPump.ProcessMessages();
    // The error is rethrown only after FirstActivation and the second ProcessMessages have run, so
    // the window finishes starting before RunGuarded reports the error.
    if (loadError) std::rethrow_exception(loadError);
  }
  Debug().TraceEnd();
}

void TForm_Main::AddNewPage() {
  auto* page = new TScriptPage;
  // The tab first carries a provisional caption, which AdvOfficePager1InsertPage replaces.
  const int index = FPager->addTab(page, QString::fromLatin1(ProvisionalPageCaption));
  auto* close = new QToolButton(FPager->tabBar());
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setToolTip(QStringLiteral("Close"));
  close->setAutoRaise(true);
  close->setFixedSize(16, 16);
  close->setIconSize(QSize(10, 10));
  connect(close, &QToolButton::clicked, this, [this, close] {
    // The tab index is looked up at each click, because closing other tabs shifts the indices
    // after the button was made.
    for (int i = 0; i < FPager->count(); ++i) {
      if (FPager->tabBar()->tabButton(i, QTabBar::RightSide) == close) {
        RunGuarded([this, i] { ClosePage(i); });
        return;
      }
    }
  });
  FPager->tabBar()->setTabButton(index, QTabBar::RightSide, close);
  // The new page becomes current before its editor is created, so any AdvOfficePager1Change this
  // triggers runs before CreateEditor.
  FPager->setCurrentIndex(index);
  AdvOfficePager1InsertPage(page);
}

void TForm_Main::AdvOfficePager1InsertPage(TScriptPage* page) {
  Debug().TraceBegin("TForm_Main.AdvOfficePager1InsertPage");
  // FInsertingPage stays true until the page is complete, so the text and selection changes caused
  // by loading reach FStates flagged as part of inserting.
  SetInsertingPage(true);
  const int index = FPager->indexOf(page);
  std::string caption;
  if (!FTabFileNameToOpen.empty()) {
    caption = FileNamePart(FTabFileNameToOpen);
  } else {
    AddLine("AdvPageCount=" + std::to_string(PageCount()));
    std::vector<std::string> captions;
    for (int i = 0; i < PageCount(); ++i) captions.push_back(PageCaption(i));
    // The captions passed include this tab's provisional "New Page".
    caption = UntitledPageCaption(captions);
  }
  SetPageCaption(index, caption);

  TScriptEditor* editor = page->CreateEditor();
  // A script read only up to a NUL byte is never saved over its file without asking.
  editor->SetShortenedSaveGuard([this](const std::string& path) {
    return FDialogs->ConfirmYesNoCancel(ShortenedSaveQuestion(path)) == TConfirmAnswer::Yes;
  });
  connect(editor, &QPlainTextEdit::textChanged, this,
          [this] { RunGuarded([this] { HandleMemoOnChange(); }); });
  const auto selectionChanged = [this] { RunGuarded([this] { HandleMemoSelectionChange(); }); };
  connect(editor, &QPlainTextEdit::selectionChanged, this, selectionChanged);
  connect(editor, &QPlainTextEdit::cursorPositionChanged, this, selectionChanged);

  if (!FTabFileNameToOpen.empty()) {
    try {
      editor->LoadFromFile(FTabFileNameToOpen);
    } catch (...) {
      // A page whose file could not be read goes again, so that saving it can never replace the
      // file with an empty script; the error is then reported.
      SetTabFileNameToOpen("");
      SetInsertingPage(false);
      FPager->removeTab(FPager->indexOf(page));
      delete page;
      // The page shown again decides Save, Cut and Copy as if it had just been switched to.
      FStates.EvaluateRibbonButtons(PageCount());
      if (PageCount() > 0) AdvOfficePager1Change();
      throw;
    }
    editor->SetFilePath(FTabFileNameToOpen);
    FPager->setTabToolTip(index, FromCodePage(FTabFileNameToOpen));
    // A file cut at a NUL byte keeps its path, and a warning names the file.
    if (editor->CutAtNul()) FDialogs->Show(TMessageKind::Warning, NulInScriptFileWarning(FTabFileNameToOpen));
  }
  editor->setFocus();
  // PageInserted receives a count that already includes this page.
  FStates.PageInserted(PageCount());
  // The name is cleared so that the next AddNewPage, such as one from the "+" button, gets an
  // untitled page.
  if (!FTabFileNameToOpen.empty()) SetTabFileNameToOpen("");
  AddLine("TabFileNameToOpen =>" + FTabFileNameToOpen + "<");
  SetInsertingPage(false);
  Debug().TraceEnd();
}

void TForm_Main::ClosePage(int index) {
  // Out-of-range indices and a refused save leave the page in place.
  if (index < 0 || index >= PageCount()) return;
  if (!AdvOfficePager1ClosePage(index)) return;
  QWidget* page = FPager->widget(index);
  FPager->removeTab(index);
  // removeTab does not delete the widget, so the page and its editor are deleted here after the
  // tab is gone.
  delete page;
  AdvOfficePager1ClosedPage(index);
}

bool TForm_Main::AdvOfficePager1ClosePage(int index) {
  Debug().TraceBegin("TForm_Main.AdvOfficePager1ClosePage");
  AddLine("PageIndex=" + std::to_string(index));
  bool allow = true;
  // Only closing the active page offers to save it; a background tab closed with its own button
  // goes without asking.
  if (index == ActivePageIndex() && Page(index) != nullptr && Page(index)->Editor() != nullptr) {
    allow = AdvMemoSaveAttempt(*Page(index)->Editor(), PageCaption(index), *FDialogs);
  }
  Debug().TraceEnd();
  return allow;
}

void TForm_Main::AdvOfficePager1ClosedPage(int index) {
  Debug().TraceBegin("TForm_Main.AdvOfficePager1ClosedPage");
  AddLine("PageIndex=" + std::to_string(index));
  EvaluateRibbonButtons();
  Debug().TraceEnd();
}

void TForm_Main::AdvOfficePager1Change() {
  Debug().TraceBegin("TForm_Main.AdvOfficePager1Change");
  TScriptPage* page = ActivePage();
  if (page != nullptr) {
    TScriptEditor* editor = page->Editor();
    // With no editor yet, both the changed flag and the selection are reported as false.
    FStates.ActivePageChanged(editor != nullptr && editor->Changed(),
                              editor != nullptr && editor->HasSelection());
    AddLine("script filename =>" + (editor != nullptr ? editor->FilePath() : std::string()) + "<");
  }
  Debug().TraceEnd();
}

void TForm_Main::HandleMemoOnChange() {
  Debug().TraceBegin("TForm_Main.HandleMemoOnChange");
  FStates.MemoChanged(FInsertingPage);
  Debug().TraceEnd();
}

void TForm_Main::HandleMemoSelectionChange() {
  Debug().TraceBegin("TForm_Main.HandleMemoSelectionChange");
  const TScriptPage* page = ActivePage();
  const bool selection = page != nullptr && page->Editor() != nullptr && page->Editor()->HasSelection();
  FStates.MemoSelectionChanged(FInsertingPage, selection);
  Debug().TraceEnd();
}

// --- Commands ----------------------------------------------------------------------------------

void TForm_Main::Action_CommandExecuteExecute() {
  Debug().TraceBegin("TForm_Main.Action_CommandExecuteExecute");
  TScriptPage* page = ActivePage();
  // A second Execute during a run returns at once.
  if (page == nullptr || page->Editor() == nullptr || FRunning) {
    Debug().TraceEnd();
    return;
  }
  // The lines are copied, so edits made while the window answers between lines do not change the
  // running script.
  const std::vector<std::string> lines = page->Editor()->Lines();
  TEngineContext context{*FDialogs, *FProgress, FPump, &FBusyCursor};
  // Execute stays disabled while the script runs; the window answers between lines.
  struct TRunEnd {
    TForm_Main* Form;
    // The destructor runs both on normal return and when the run throws. Execute is therefore
    // always enabled again afterwards, and a close requested during the run is carried out from
    // the event loop.
    ~TRunEnd() {
      Form->FRunning = false;
      Form->ShowCommandState(cmdExecute);
      if (Form->FCloseAfterRun) {
        Form->FCloseAfterRun = false;
        QTimer::singleShot(0, Form, [form = Form] { form->close(); });
      }
    }
  } runEnd{this};
  FRunning = true;
  ShowCommandState(cmdExecute);
  {
    // The runner lives in its own block, so it is destroyed before the trace ends and before
    // runEnd clears FRunning.
    TExecuteCommandList runner(lines, context);
    runner.ExecuteProcessBuffer();
  }
  Debug().TraceEnd();
}

void TForm_Main::Action_SaveExecute() {
  Debug().TraceBegin("TForm_Main.Action_SaveExecute");
  TScriptPage* page = ActivePage();
  if (page == nullptr || page->Editor() == nullptr) {
    Debug().TraceEnd();
    return;
  }
  AddLine("ComponentCount = " + std::to_string(page->ComponentCount()));
  TScriptEditor* editor = page->Editor();
  const int index = ActivePageIndex();
  const std::string caption = PageCaption(index);
  bool saved = false;
  // A page with a path saves straight to it; an untitled page asks for a name, offering its
  // caption, and cancelling the dialog saves nothing.
  if (!editor->FilePath().empty()) {
    saved = editor->SaveToFile(editor->FilePath());
  } else if (const auto path = FDialogs->SaveFileName(ScriptSaveDialogOptions(caption))) {
    saved = editor->SaveToFile(*path);
    if (saved) {
      editor->SetFilePath(*path);
      FPager->setTabToolTip(index, FromCodePage(*path));
    }
  }
  if (saved) {
    const std::string name = FileNamePart(editor->FilePath());
    // After a save the caption follows the file name part of the path, and it is set only when
    // that differs from the current caption.
    if (name != caption) SetPageCaption(index, name);
    // Save is switched off only when FStates has it on.
    if (FStates.Enabled(cmdSave)) FStates.SetEnabled(cmdSave, false);
  }
  Debug().TraceEnd();
}

void TForm_Main::FileOpen1Execute() {
  // Cancelling the open dialog does nothing.
  if (const auto path = FDialogs->OpenFileName()) FileOpen1Accept(*path);
}

void TForm_Main::FileOpen1Accept(const std::string& fileName) {
  Debug().TraceBegin("TForm_Main.FileOpen1Accept");
  AddLine("openFileName = >" + fileName + "<");
  SetTabFileNameToOpen(fileName);
  AddNewPage();
  // This line is reached only when AddNewPage did not throw, so a file that could not be loaded is
  // not added to the recent list.
  FRibbon->AddRecentItem(QString::fromStdString(fileName));
  Debug().TraceEnd();
}

void TForm_Main::FileSaveAs1Execute() {
  // Without a page there is nothing to save.
  if (ActivePage() == nullptr) return;
  TSaveDialogOptions options;
  // Save As does not ask before replacing an existing file.
  options.ConfirmOverwrite = false;
  if (const auto path = FDialogs->SaveFileName(options)) FileSaveAs1Accept(*path);
}

void TForm_Main::FileSaveAs1Accept(const std::string& fileName) {
  Debug().TraceBegin("TForm_Main.FileSaveAs1Accept");
  AddLine("saveFileName = >" + fileName + "<");
  TScriptPage* page = ActivePage();
  // When the save fails, the page keeps its old path, caption and tool tip.
  if (page != nullptr && page->Editor() != nullptr && page->Editor()->SaveToFile(fileName)) {
    page->Editor()->SetFilePath(fileName);
    SetPageCaption(ActivePageIndex(), FileNamePart(fileName));
    FPager->setTabToolTip(ActivePageIndex(), FromCodePage(fileName));
  }
  Debug().TraceEnd();
}

void TForm_Main::Ribbon1RecentItemClick(const std::string& fileName, int index) {
  (void)index;
  Debug().TraceBegin("TForm_Main.Ribbon1RecentItemClick");
  AddLine("FileName = >" + fileName + "<");
  SetTabFileNameToOpen(fileName);
  AddNewPage();
  Debug().TraceEnd();
}

void TForm_Main::EditCut1Execute() {
  Debug().TraceBegin("TForm_Main.EditCut1Execute");
  AdvMemoAction(1);
  Debug().TraceEnd();
}

void TForm_Main::EditCopy1Execute() {
  Debug().TraceBegin("TForm_Main.EditCopy1Execute");
  AdvMemoAction(2);
  Debug().TraceEnd();
}

void TForm_Main::EditPaste1Execute() {
  Debug().TraceBegin("TForm_Main.EditPaste1Execute");
  AdvMemoAction(3);
  Debug().TraceEnd();
}

void TForm_Main::AdvMemoAction(int kind) {
  Debug().TraceBegin("TForm_Main.AdvMemoAction");
  AddLine("Value = >" + std::to_string(kind) + "<");
  TScriptPage* page = ActivePage();
  if (page != nullptr && page->Editor() != nullptr) {
    // 1 cuts, 2 copies and 3 pastes; any other value does nothing.
    switch (kind) {
      case 1: page->Editor()->cut(); break;
      case 2: page->Editor()->copy(); break;
      case 3: page->Editor()->paste(); break;
      default: break;
    }
  }
  Debug().TraceEnd();
}

void TForm_Main::ShowHelpTopic(int topic) {
  // The viewer is made once, owned by this window, and reused for every topic until closeEvent
  // closes it.
  if (FHelpViewer == nullptr) FHelpViewer = new THelpViewer(this);
  FHelpViewer->ShowTopic(FSettings.HelpFileName, topic);
}

void TForm_Main::HelpContents1Execute() {
  Debug().TraceBegin("TForm_Main.HelpContents1Execute");
  ShowHelpTopic(1100);
  Debug().TraceEnd();
}

void TForm_Main::Ribbon1HelpButtonClick() {
  Debug().TraceBegin("TForm_Main.Ribbon1HelpButtonClick");
  ShowHelpTopic(1200);
  Debug().TraceEnd();
}

void TForm_Main::Action_HelpCommandsExecute() {
  Debug().TraceBegin("TForm_Main.Action_HelpCommandsExecute");
  ShowHelpTopic(2000);
  Debug().TraceEnd();
}

void TForm_Main::Action_HelpAboutExecute() {
  Debug().TraceBegin("TForm_Main.Action_HelpAboutExecute");
  {
    // The About dialog runs modally and is destroyed before the trace ends.
    TForm_About about(FSettings, *FDialogs, this);
    about.exec();
  }
  Debug().TraceEnd();
}

void TForm_Main::RibbonSetButtons(bool enabled) { FStates.RibbonSetButtons(enabled); }

// The re-evaluation depends only on the number of pages left.
void TForm_Main::EvaluateRibbonButtons() { FStates.EvaluateRibbonButtons(PageCount()); }

void TForm_Main::UpdateActions() {
  Debug().TraceBegin("TForm_Main.UpdateActions");
  EvaluateRibbonButtons();
  Debug().TraceEnd();
}

}  // namespace scrivet
