/*
 * Builds the ribbon: a title row with quick-access buttons, the caption and a help button; a File
 * menu with a recent-documents list; and Home and Help tabs whose buttons wrap the given actions,
 * some through relabelled proxies. Recent file names live in FRecent, and after each change
 * RebuildRecentMenu replaces the menu's recent entries, always inserting them before the exit
 * separator. The style sheet picks widgets by object name, so those names must stay in step with
 * it.
 */
#include "scrivet/shell/ribbon.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

// A ribbon group: its buttons above, its caption below, a separator line on the right.
QWidget* Group(const QString& caption, const QList<QWidget*>& buttons, bool vertical) {
  // Widgets are made without a parent; adding them to the layouts gives them the group as parent.
  auto* group = new QWidget;
  auto* outer = new QHBoxLayout(group);
  outer->setContentsMargins(2, 2, 2, 0);
  outer->setSpacing(6);
  auto* inner = new QVBoxLayout;
  inner->setSpacing(2);
  // Vertical groups stack their buttons, horizontal ones line them up.
  QBoxLayout* row = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout)
                             : static_cast<QBoxLayout*>(new QHBoxLayout);
  row->setSpacing(2);
  for (QWidget* button : buttons) row->addWidget(button);
  inner->addLayout(row);
  // The stretch pushes the caption to the bottom of the group.
  inner->addStretch(1);
  auto* label = new QLabel(caption);
  label->setAlignment(Qt::AlignCenter);
  // This name is the selector the ribbon's style sheet uses to colour captions.
  label->setObjectName(QStringLiteral("RibbonGroupCaption"));
  inner->addWidget(label);
  outer->addLayout(inner);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  outer->addWidget(line);
  return group;
}

// A 32-pixel icon with the text below and a minimum width of 64.
QToolButton* LargeButton(QAction* action) {
  auto* button = new QToolButton;
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setIconSize(QSize(32, 32));
  button->setAutoRaise(true);
  button->setMinimumWidth(64);
  return button;
}

QToolButton* SmallButton(QAction* action) {
  auto* button = new QToolButton;
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(true);
  // Fixed height so stacked small buttons keep their size in a vertical group.
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return button;
}

// Icon only, for the title row.
QToolButton* QuickButton(QAction* action) {
  auto* button = new QToolButton;
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(true);
  return button;
}

QWidget* TabPage(const QList<QWidget*>& groups) {
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);
  for (QWidget* group : groups) layout->addWidget(group);
  // The trailing stretch keeps the groups packed to the left.
  layout->addStretch();
  return page;
}

// The ribbon's labels differ from the actions' captions for some commands.
QAction* Labelled(QAction* action, const QString& label, QObject* owner) {
  // The proxy copies the icon, tooltips and enabled state once; afterwards only the enabled state
  // follows the action.
  auto* proxy = new QAction(action->icon(), label, owner);
  proxy->setToolTip(action->toolTip());
  proxy->setStatusTip(action->statusTip());
  proxy->setEnabled(action->isEnabled());
  QObject::connect(action, &QAction::changed, proxy, [action, proxy] {
    proxy->setEnabled(action->isEnabled());
  });
  // Triggering the proxy triggers the original action, which runs the command.
  QObject::connect(proxy, &QAction::triggered, action, [action] { action->trigger(); });
  return proxy;
}

}  // namespace

// The actions are passed in by pointer and used unchanged by the quick buttons, the menu and the
// Contents button.
TRibbon::TRibbon(const TRibbonActions& actions, QWidget* parent)
    : QWidget(parent),
      FTabs(new QTabWidget(this)),
      FApplicationMenu(new QMenu(this)),
      FCaption(new QLabel(this)),
      FExit(actions.Exit) {
  // Begin and end pairs with nothing between them: only the names reach the trace.
  DataModule_Debug().TraceBegin("TForm_Main.ActionManager1GetBarsClass");
  DataModule_Debug().TraceEnd();
  DataModule_Debug().TraceBegin("TForm_Main.ActionManager1GetBarItemClass");
  DataModule_Debug().TraceEnd();
  setObjectName(QStringLiteral("Ribbon1"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Title row: quick-access bar, caption, help button.
  auto* titleRow = new QWidget(this);
  titleRow->setObjectName(QStringLiteral("RibbonTitleRow"));
  auto* title = new QHBoxLayout(titleRow);
  title->setContentsMargins(4, 1, 4, 1);
  title->setSpacing(1);
  title->addWidget(QuickButton(actions.Open));
  title->addWidget(QuickButton(actions.Save));
  auto* quickLine = new QFrame(titleRow);
  quickLine->setFrameShape(QFrame::VLine);
  quickLine->setFrameShadow(QFrame::Sunken);
  title->addWidget(quickLine);
  title->addStretch();
  FCaption->setAlignment(Qt::AlignCenter);
  title->addWidget(FCaption);
  title->addStretch();
  auto* help = new QToolButton(titleRow);
  help->setIcon(style()->standardIcon(QStyle::SP_TitleBarContextHelpButton));
  help->setToolTip(QStringLiteral("Help"));
  help->setAutoRaise(true);
  connect(help, &QToolButton::clicked, this, &TRibbon::HelpButtonClicked);
  title->addWidget(help);
  layout->addWidget(titleRow);

  // The application menu.
  FApplicationMenu->addAction(actions.Open);
  FApplicationMenu->addAction(actions.Save);
  FApplicationMenu->addAction(actions.SaveAs);
  // The section and the separator also serve as markers; recent entries go between them.
  FRecentSeparator = FApplicationMenu->addSection(QStringLiteral("Recent Documents"));
  FExitSeparator = FApplicationMenu->addSeparator();
  FApplicationMenu->addAction(actions.Exit);
  // Must run after FExitSeparator exists, because entries are inserted before it.
  RebuildRecentMenu();
  auto* menuButton = new QToolButton(this);
  menuButton->setObjectName(QStringLiteral("RibbonApplicationButton"));
  menuButton->setText(QStringLiteral("File"));
  menuButton->setMenu(FApplicationMenu);
  // InstantPopup opens the menu on a press rather than from an arrow.
  menuButton->setPopupMode(QToolButton::InstantPopup);
  menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);

  // The command tabs.
  auto* home = TabPage({
      Group(QStringLiteral("Command"), {LargeButton(Labelled(actions.Execute, QStringLiteral("&Execute"), this))},
            false),
      Group(QStringLiteral("Clipboard"),
            {SmallButton(Labelled(actions.Cut, QStringLiteral("&Cut"), this)),
             SmallButton(Labelled(actions.Copy, QStringLiteral("C&opy"), this)),
             SmallButton(Labelled(actions.Paste, QStringLiteral("&Paste"), this))},
            true),
  });
  auto* helpPage = TabPage({
      Group(QStringLiteral("Help"),
            {LargeButton(Labelled(actions.About, QStringLiteral("&About"), this)),
             LargeButton(Labelled(actions.HelpCommands, QStringLiteral("&Processing Commands"), this)),
             LargeButton(actions.Contents)},
            false),
  });
  FTabs->addTab(home, QStringLiteral("Home"));
  FTabs->addTab(helpPage, QStringLiteral("Help"));
  // The File button sits in the tab row's left corner.
  FTabs->setCornerWidget(menuButton, Qt::TopLeftCorner);
  FTabs->setDocumentMode(true);
  // Fixed vertical policy keeps the ribbon from growing with the window.
  FTabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  layout->addWidget(FTabs);

  setStyleSheet(QStringLiteral(
      "#RibbonTitleRow { background: #dfe9f5; }"
      "#RibbonApplicationButton { background: #2b5797; color: white; font-weight: bold;"
      " padding: 3px 14px; border: none; }"
      "#RibbonApplicationButton::menu-indicator { image: none; }"
      "#RibbonGroupCaption { color: #4a5a6a; }"));
}

void TRibbon::SetCaption(const QString& caption) { FCaption->setText(caption); }

QString TRibbon::Caption() const { return FCaption->text(); }

// Index 1 is the Help page, from the order of the addTab calls.
bool TRibbon::HelpTabSelected() const { return FTabs->currentIndex() == 1; }

void TRibbon::AddRecentItem(const QString& fileName) {
  // Removing first keeps names unique: adding a name already listed moves it to the front; the
  // list has no length limit.
  FRecent.removeAll(fileName);
  FRecent.prepend(fileName);
  RebuildRecentMenu();
}

void TRibbon::RebuildRecentMenu() {
  for (QAction* action : FRecentActions) {
    FApplicationMenu->removeAction(action);
    // deleteLater rather than delete, so an entry whose triggered signal is still being handled is
    // not destroyed while it runs.
    action->deleteLater();
  }
  FRecentActions.clear();
  for (int i = 0; i < FRecent.size(); ++i) {
    const QString fileName = FRecent.at(i);
    // The name's ampersands are doubled so they show as written; "a&b.qvs" first in the list
    // becomes "&1 a&&b.qvs", with 1 as its shortcut.
    auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QString(fileName).replace(QLatin1Char('&'), QStringLiteral("&&"))), FApplicationMenu);
    // The name and index are copied into the lambda; the index is the position at rebuild time,
    // starting at 0.
    connect(action, &QAction::triggered, this, [this, fileName, i] { emit RecentItemClicked(fileName, i); });
    // Each entry goes just above the separator, so the entries keep FRecent's order from top to
    // bottom.
    FApplicationMenu->insertAction(FExitSeparator, action);
    FRecentActions.append(action);
  }
}

}  // namespace scrivet
