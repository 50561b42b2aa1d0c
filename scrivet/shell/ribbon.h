#pragma once
// TRibbon: the command area at the top of the main window. An application menu (Open, Save, Save As,
// the recent documents, Exit), a quick-access bar (Open, Save), the window's title, a help button and
// two command tabs: "Home" (groups "Command" and "Clipboard") and "Help" (group "Help"). Buttons show
// the window's actions, so their states follow the actions.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace scrivet {

struct TRibbonActions {
  QAction* Execute;
  QAction* Open;
  QAction* Save;
  QAction* SaveAs;
  QAction* Contents;
  QAction* HelpCommands;
  QAction* About;
  QAction* Cut;
  QAction* Copy;
  QAction* Paste;
  QAction* Exit;
};

class TRibbon : public QWidget {
  Q_OBJECT

 public:
  TRibbon(const TRibbonActions& actions, QWidget* parent);

  void SetCaption(const QString& caption);
  QString Caption() const;

  // Puts `fileName` at the top of the recent documents; an older entry with the same text goes.
  void AddRecentItem(const QString& fileName);
  QStringList RecentItems() const { return FRecent; }

  QTabWidget* CommandTabs() const { return FTabs; }
  QMenu* ApplicationMenu() const { return FApplicationMenu; }
  // True while the "Help" tab, which holds Contents, is the selected one.
  bool HelpTabSelected() const;

 signals:
  void HelpButtonClicked();
  void RecentItemClicked(const QString& fileName, int index);

 private:
  void RebuildRecentMenu();

  QTabWidget* FTabs;
  QMenu* FApplicationMenu;
  QAction* FRecentSeparator;
  QAction* FExitSeparator;
  QList<QAction*> FRecentActions;
  QStringList FRecent;
  QLabel* FCaption;
  QAction* FExit;
};

}  // namespace scrivet
