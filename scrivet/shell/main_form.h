#pragma once
// TForm_Main: Scrivet's main window. Script pages in a tab control, the command area (TRibbon) above
// them and the status bar with the progress panel below. The handlers carry the names the rest of
// the program and its trace use; the rules they follow live in TCommandStates, page_captions,
// page_questions and form_placement.
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "scrivet/shell/command_states.h"
#include "scrivet/shell/qt_shell_dialogs.h"
#include "scrivet/shell/ribbon.h"
#include "scrivet/shell/script_page.h"
#include "scrivet/shell/status_progress.h"

namespace scrivet {

class THelpViewer;

// What the main window needs from the program's start.
struct TMainFormSettings {
  std::vector<std::string> Arguments;  // the command line; argument 0 is the program path
  std::string ApplicationName = "Scrivet";
  std::string HelpFileName;  // the help file (its pages, see THelpViewer)
  std::string IniFileName;   // the placement's configuration file; empty: ReturnIniFileNameFullName
  std::string ApplicationPath;
  std::string CommonDataPath;
  IShellDialogs* Dialogs = nullptr;  // null: Qt's boxes and file dialogs; must outlive the window
};

class TForm_Main : public QMainWindow {
  Q_OBJECT

 public:
  // FormCreate: application title, help file, captions, help topic 2000, the stored placement, and
  // the trace window's size when it is visible.
  explicit TForm_Main(TMainFormSettings settings);
  ~TForm_Main() override;

  // Page life cycle.
  void FormActivate();
  // What the page control's insert button does: adds a page at the end, makes it active and calls
  // AdvOfficePager1InsertPage with it.
  void AddNewPage();
  void AdvOfficePager1InsertPage(TScriptPage* page);
  // A tab's close button: asks AdvOfficePager1ClosePage, then removes the page and calls
  // AdvOfficePager1ClosedPage.
  void ClosePage(int index);
  bool AdvOfficePager1ClosePage(int index);
  void AdvOfficePager1ClosedPage(int index);
  void AdvOfficePager1Change();
  void HandleMemoOnChange();
  void HandleMemoSelectionChange();
  void SetTabFileNameToOpen(const std::string& fileName);
  void SetInsertingPage(bool inserting);
  const std::string& TabFileNameToOpen() const { return FTabFileNameToOpen; }
  bool InsertingPage() const { return FInsertingPage; }
  // Asks about every page (last to first); true when the window may close.
  bool FormCloseQuery();
  // Writes the placement.
  void FormClose();

  // Commands.
  void Action_CommandExecuteExecute();
  void Action_SaveExecute();
  void FileOpen1Execute();
  void FileOpen1Accept(const std::string& fileName);
  void FileSaveAs1Execute();
  void FileSaveAs1Accept(const std::string& fileName);
  void Ribbon1RecentItemClick(const std::string& fileName, int index);
  void EditCut1Execute();
  void EditCopy1Execute();
  void EditPaste1Execute();
  void AdvMemoAction(int kind);
  void HelpContents1Execute();
  void Action_HelpCommandsExecute();
  void Ribbon1HelpButtonClick();
  void Action_HelpAboutExecute();

  // Command states.
  void RibbonSetButtons(bool enabled);
  void EvaluateRibbonButtons();
  void UpdateActions();
  TCommandStates& States() { return FStates; }
  QAction* Action(TCommand command) const { return FActions[command]; }

  // Parts, for the program and for tests.
  int PageCount() const;
  TScriptPage* Page(int index) const;
  TScriptPage* ActivePage() const;
  int ActivePageIndex() const;
  std::string PageCaption(int index) const;
  QTabWidget* Pager() const { return FPager; }
  TRibbon* Ribbon() const { return FRibbon; }
  TStatusProgress* Progress() const { return FProgress; }
  THelpViewer* HelpViewer() const { return FHelpViewer; }
  IShellDialogs& Dialogs() { return *FDialogs; }
  const TMainFormSettings& Settings() const { return FSettings; }
  bool Running() const { return FRunning; }
  bool PlacementCentred() const { return FPlacementCentred; }
  // Shows a help topic in the help viewer.
  void ShowHelpTopic(int topic);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* MakeAction(TCommand command, const QString& caption, void (TForm_Main::*handler)());
  void BuildPager();
  void BuildStatusBar();
  void ShowCommandState(TCommand command);
  void SetPageCaption(int index, const std::string& caption);
  void ActionManager1Execute();
  void ReadPlacement();
  std::string IniFileName() const;

  TMainFormSettings FSettings;
  std::unique_ptr<TQtShellDialogs> FOwnDialogs;
  IShellDialogs* FDialogs;
  TQtMessagePump FPump;
  TQtBusyCursor FBusyCursor;
  TCommandStates FStates;
  std::array<QAction*, cmdCount> FActions{};
  TRibbon* FRibbon = nullptr;
  QTabWidget* FPager = nullptr;
  TStatusProgress* FProgress = nullptr;
  QLabel* FStatusPanel2 = nullptr;
  QLabel* FStatusPanel3 = nullptr;
  THelpViewer* FHelpViewer = nullptr;
  std::string FTabFileNameToOpen;
  bool FInsertingPage = false;
  int FTag = 0;
  int FHelpContext = 0;
  bool FPlacementCentred = true;
  bool FRunning = false;
  bool FCloseAfterRun = false;
  bool FClosed = false;
};

}  // namespace scrivet
