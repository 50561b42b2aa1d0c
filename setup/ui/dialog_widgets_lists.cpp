/*
 * Qt views of the list-like controls: list and check list boxes, the combo box, the tree view, the
 * page control with its tab sheets, and the HTML viewer. Each view makes its widget in the
 * constructor and connects lambdas that report selection, checks, typing or link clicks to the
 * dialog model; all of them except the link lambda skip changes made while Syncing(). Sync reads
 * items from the form or the model, and rebuilds the widget's contents only when they differ from
 * what is shown, then sets selection and state. ChildAdded links each tab sheet to its page
 * control by inserting the sheet's page and giving it the tab widget. From then on, the sheet's
 * own Sync sets its tab's caption, visibility and enabled state.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

#include "setup/dialogs/pool_template.h"
#include "setup/dialogs/text_compare.h"
#include "setup/ui/dialog_style.h"
#include "setup/ui/dialog_widgets.h"
#include "setup/ui/dialog_window.h"

namespace setup {
namespace {

// The form's Items.Strings as Qt text, in order.
QStringList ItemsOf(const TDialogForm& form, int control) {
  QStringList items;
  for (const std::string& item : form.Strings(control, "Items.Strings")) items << DialogText(item);
  return items;
}

// The texts now shown, compared with the form's items to decide whether to refill.
QStringList TextsOf(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// TListBox and TCheckListBox.
class TListView : public TControlView {
public:
  TListView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FList = new QListWidget(parent);
    FList->setObjectName(DialogText(Model().Name));
    // Check lists report check states and plain lists report the selection; only one of the two
    // signals is connected.
    FChecks = Model().Kind == TControlKind::CheckListBox;
    if (FChecks) {
      // Any item change sends the full list of checked rows in ascending order; for example, rows
      // 0 and 2 checked give {0, 2}.
      QObject::connect(FList, &QListWidget::itemChanged, FList, [this] {
        if (Syncing()) return;
        std::vector<int> checked;
        for (int i = 0; i < FList->count(); ++i)
          if (FList->item(i)->checkState() == Qt::Checked) checked.push_back(i);
        Dialog().CheckListChanged(FControl, checked);
      });
    } else {
      QObject::connect(FList, &QListWidget::itemSelectionChanged, FList, [this] {
        if (Syncing()) return;
        std::vector<int> selected;
        // Sends the row of every selected item.
        for (const QModelIndex& index : FList->selectionModel()->selectedRows()) selected.push_back(index.row());
        Dialog().ListSelectionChanged(FControl, selected);
      });
    }
  }
  QWidget* Widget() const override { return FList; }

  void Sync() override {
    const TDialogForm& form = Form();
    SyncCommon(FList, true);
    const QStringList items = ItemsOf(form, FControl);
    // Refills only when the texts differ; clear deletes the items, and the checks and selection
    // set below apply to the new ones.
    if (TextsOf(FList) != items) {
      FList->clear();
      FList->addItems(items);
    }
    if (FChecks) {
      for (int i = 0; i < FList->count(); ++i) {
        QListWidgetItem* item = FList->item(i);
        // Each item is made checkable again, because a refill creates new items.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // CheckedItems must be sorted ascending for binary_search.
        const bool checked = std::binary_search(Model().CheckedItems.begin(), Model().CheckedItems.end(), i);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      }
      return;
    }
    // MultiSelect off gives single selection. With it on, ExtendedSelect (default true) picks
    // extended selection over the mode where each click toggles a row.
    const bool multi = form.Bool(FControl, "MultiSelect", false);
    FList->setSelectionMode(!multi ? QAbstractItemView::SingleSelection
                            : form.Bool(FControl, "ExtendedSelect", true) ? QAbstractItemView::ExtendedSelection
                                                                          : QAbstractItemView::MultiSelection);
    // Every row is set to match Selected; entries past the list's end change nothing here.
    for (int i = 0; i < FList->count(); ++i) {
      const bool selected = std::find(Model().Selected.begin(), Model().Selected.end(), i) != Model().Selected.end();
      FList->item(i)->setSelected(selected);
    }
    // The first selected row becomes current without changing the selection set above.
    if (!Model().Selected.empty()) FList->setCurrentRow(Model().Selected.front(), QItemSelectionModel::NoUpdate);
  }

private:
  QListWidget* FList;
  bool FChecks = false;
};

// TComboBox.
class TComboView : public TControlView {
public:
  TComboView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FCombo = new QComboBox(parent);
    FCombo->setObjectName(DialogText(Model().Name));
    // Only the csDropDownList style is read-only; any other Style value gives an editable combo.
    FCombo->setEditable(!SameTextIgnoringCase(Form().Text(control, "Style"), "csDropDownList"));
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(FCombo, &QComboBox::activated, FCombo, [this](int index) {
      if (!Syncing()) Dialog().ComboSelected(FControl, index);
    });
    // Only editable combos have a line edit, so typing is reported only for them.
    if (FCombo->lineEdit()) {
      // textEdited comes from user typing only, not from setEditText in Sync.
      QObject::connect(FCombo->lineEdit(), &QLineEdit::textEdited, FCombo, [this](const QString& text) {
        if (!Syncing()) Dialog().ComboTyped(FControl, EngineText(text));
      });
    }
  }
  QWidget* Widget() const override { return FCombo; }

  void Sync() override {
    const TDialogForm& form = Form();
    SyncCommon(FCombo, true);
    const QStringList items = ItemsOf(form, FControl);
    QStringList shown;
    for (int i = 0; i < FCombo->count(); ++i) shown << FCombo->itemText(i);
    if (shown != items) {
      FCombo->clear();
      FCombo->addItems(items);
    }
    // ItemIndex defaults to -1, meaning no item. An index at or past the item count becomes -1, so
    // ItemIndex 5 with 3 items shows nothing.
    const int index = static_cast<int>(form.Integer(FControl, "ItemIndex", -1));
    FCombo->setCurrentIndex(index < FCombo->count() ? index : -1);
    if (FCombo->isEditable()) {
      const QString text = DialogText(form.Text(FControl, "Text"));
      // Set only when it differs from the text shown.
      if (FCombo->currentText() != text) FCombo->setEditText(text);
    }
  }

private:
  QComboBox* FCombo;
};

// TTreeView.
class TTreeView : public TControlView {
public:
  TTreeView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FTree = new QTreeWidget(parent);
    FTree->setObjectName(DialogText(Model().Name));
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    // The path is built from the item up to the top, inserting at the front; the second child of
    // the first top-level item gives {0, 1}.
    QObject::connect(FTree, &QTreeWidget::currentItemChanged, FTree, [this](QTreeWidgetItem* item) {
      if (Syncing() || !item) return;
      std::vector<int> path;
      for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        path.insert(path.begin(), at->parent() ? at->parent()->indexOfChild(at) : FTree->indexOfTopLevelItem(at));
      }
      Dialog().TreeSelectionChanged(FControl, path);
    });
  }
  QWidget* Widget() const override { return FTree; }

  void Sync() override {
    const TDialogForm& form = Form();
    SyncCommon(FTree, true);
    // Rebuilds only when a caption or the shape differs, and then expands every node.
    if (!SameNodes(Model().Nodes)) {
      FTree->clear();
      for (const TTreeNode& node : Model().Nodes) FTree->addTopLevelItem(MakeItem(node));
      FTree->expandAll();
    }
    // Root decorations show only when both ShowRoot and ShowButtons are true; both default to
    // true.
    FTree->setRootIsDecorated(form.Bool(FControl, "ShowRoot", true) && form.Bool(FControl, "ShowButtons", true));
    QTreeWidgetItem* selected = nullptr;
    // SelectedNode lists positions from the top level down. An out-of-range position yields null,
    // and the rest of the path stays null, so no item is made current.
    for (std::size_t i = 0; i < Model().SelectedNode.size(); ++i) {
      const int position = Model().SelectedNode[i];
      selected = i == 0 ? FTree->topLevelItem(position) : (selected ? selected->child(position) : nullptr);
    }
    if (selected) FTree->setCurrentItem(selected);
  }

private:
  // Builds a caption-only item and its children, recursively; ownership passes to the parent or
  // the tree.
  static QTreeWidgetItem* MakeItem(const TTreeNode& node) {
    auto* item = new QTreeWidgetItem(QStringList{DialogText(node.Caption)});
    for (const TTreeNode& child : node.Children) item->addChild(MakeItem(child));
    return item;
  }
  // Compares the caption and child count, then each child recursively.
  static bool SameItem(const QTreeWidgetItem* item, const TTreeNode& node) {
    if (item->text(0) != DialogText(node.Caption) || item->childCount() != static_cast<int>(node.Children.size()))
      return false;
    for (int i = 0; i < item->childCount(); ++i)
      if (!SameItem(item->child(i), node.Children[static_cast<std::size_t>(i)])) return false;
    return true;
  }
  // True only when the top-level count matches and every item matches its node.
  bool SameNodes(const std::vector<TTreeNode>& nodes) const {
    if (FTree->topLevelItemCount() != static_cast<int>(nodes.size())) return false;
    for (int i = 0; i < FTree->topLevelItemCount(); ++i)
      if (!SameItem(FTree->topLevelItem(i), nodes[static_cast<std::size_t>(i)])) return false;
    return true;
  }

  QTreeWidget* FTree;
};

class TTabSheetView;

// TPageControl: its tab sheets are its pages.
class TPageControlView : public TControlView {
public:
  TPageControlView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FTabs = new QTabWidget(parent);
    FTabs->setObjectName(DialogText(Model().Name));
    // tpTop or any other value keeps the tabs at the top.
    const std::string position = Form().Text(control, "TabPosition");
    if (SameTextIgnoringCase(position, "tpBottom")) FTabs->setTabPosition(QTabWidget::South);
    if (SameTextIgnoringCase(position, "tpLeft")) FTabs->setTabPosition(QTabWidget::West);
    if (SameTextIgnoringCase(position, "tpRight")) FTabs->setTabPosition(QTabWidget::East);
  }
  QWidget* Widget() const override { return FTabs; }
  QTabWidget* Tabs() const { return FTabs; }
  void ChildAdded(TControlView& child) override;
  void Sync() override {
    SyncCommon(FTabs, false);
    // ActivePage names a sheet. Its widget becomes current only if it is already one of the tabs;
    // an unknown sheet, or one not yet added, is ignored.
    const int active = FWindow.Dialog().Form().Find(Form().Text(FControl, "ActivePage"));
    if (QWidget* page = active >= 0 ? FWindow.ControlWidget(active) : nullptr) {
      if (FTabs->indexOf(page) >= 0) FTabs->setCurrentWidget(page);
    }
  }

private:
  QTabWidget* FTabs;
};

// TTabSheet: a page of its page control.
class TTabSheetView : public TControlView {
public:
  TTabSheetView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FPage = new QWidget(parent);
    FPage->setObjectName(DialogText(Model().Name));
  }
  QWidget* Widget() const override { return FPage; }
  void SetTabs(QTabWidget* tabs) { FTabs = tabs; }
  void Sync() override {
    SyncCommon(FPage, true);
    FPage->setVisible(true);  // the tab widget shows its current page; TabVisible hides the tab
    // Until ChildAdded gives the sheet its tab widget, only the common properties and visibility
    // are set.
    if (!FTabs) return;
    const int index = FTabs->indexOf(FPage);
    if (index < 0) return;
    FTabs->setTabText(index, DialogText(Form().Text(FControl, "Caption")));
    FTabs->setTabVisible(index, Form().Bool(FControl, "TabVisible", true));
    FTabs->setTabEnabled(index, Form().Bool(FControl, "Enabled", true));
  }

private:
  QWidget* FPage;
  QTabWidget* FTabs = nullptr;
};

void TPageControlView::ChildAdded(TControlView& child) {
  // Only tab sheets become pages; other children are left where they were made.
  auto* sheet = dynamic_cast<TTabSheetView*>(&child);
  if (!sheet) return;
  // Pages in the order of their PageIndex, else as written.
  const std::int64_t pageIndex = Form().Integer(child.Control(), "PageIndex", FTabs->count());
  // PageIndex defaults to the current tab count, which appends, and is clamped to 0..count. With 2
  // tabs, PageIndex 7 inserts at 2 and -1 at 0.
  const int at = static_cast<int>(std::clamp<std::int64_t>(pageIndex, 0, FTabs->count()));
  FTabs->insertTab(at, sheet->Widget(), DialogText(Form().Text(child.Control(), "Caption")));
  // From now on, the sheet's Sync can find its own tab and set its caption, visibility and enabled
  // state.
  sheet->SetTabs(FTabs);
}

// THTMLViewer: pages of the support folder, links by the engine's rules.
class THtmlView : public TControlView {
public:
  THtmlView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FBrowser = new QTextBrowser(parent);
    FBrowser->setObjectName(DialogText(Model().Name));
    // The browser follows no links itself; each click goes to the dialog model, and the view only
    // scrolls to the fragment returned.
    FBrowser->setOpenLinks(false);
    FBrowser->setOpenExternalLinks(false);
    QObject::connect(FBrowser, &QTextBrowser::anchorClicked, FBrowser, [this](const QUrl& url) {
      const TLinkOutcome outcome = Dialog().LinkClicked(FControl, EngineText(url.toString()));
      // Scrolls only for a shown outcome with a non-empty fragment; any other outcome leaves the
      // browser as it is.
      if (outcome.Show && !outcome.Fragment.empty()) FBrowser->scrollToAnchor(DialogText(outcome.Fragment));
    });
    const TDialogForm& form = Form();
    // DefFontName sets the document's font family; DefFontSize is read only together with it, and
    // an unparsable size gives 10 points.
    if (const TFormValue* name = form.Value(control, "DefFontName")) {
      QFont font = FBrowser->document()->defaultFont();
      font.setFamily(DialogText(FormValueText(*name)));
      if (const TFormValue* size = form.Value(control, "DefFontSize"))
        font.setPointSize(static_cast<int>(FormInteger(FormValueText(*size)).value_or(10)));
      FBrowser->document()->setDefaultFont(font);
    }
  }
  QWidget* Widget() const override { return FBrowser; }

  void Sync() override {
    SyncCommon(FBrowser, true);
    const TDialogForm& form = Form();
    QPalette palette = FBrowser->palette();
    // Each colour changes only when the form has its property; ColourOf also gets the palette's
    // current colour.
    if (const TFormValue* background = form.Value(FControl, "DefBackground"))
      palette.setColor(QPalette::Base, ColourOf(FormValueText(*background), palette, palette.color(QPalette::Base)));
    if (const TFormValue* colour = form.Value(FControl, "DefFontColor"))
      palette.setColor(QPalette::Text, ColourOf(FormValueText(*colour), palette, palette.color(QPalette::Text)));
    FBrowser->setPalette(palette);
    const TDialogControl& model = Model();
    // A notice comes before a page and is shown as plain text; FShown stores it with a "notice:"
    // prefix, so it is set again only when it changes.
    if (!model.Notice.empty()) {
      if (FShown != "notice:" + model.Notice) {
        FBrowser->setPlainText(DialogText(model.Notice));
        FShown = "notice:" + model.Notice;
      }
    } else if (!model.Page.empty() && FShown != model.Page) {
      FBrowser->setSource(QUrl::fromLocalFile(DialogText(model.Page)));
      FShown = model.Page;
    }
  }

private:
  QTextBrowser* FBrowser;
  std::string FShown;
};

}  // namespace

// Picks the view by the control's kind; every other kind gets null.
std::unique_ptr<TControlView> MakeListView(TDialogWindow& window, int control, QWidget* parent) {
  switch (window.Dialog().Form().Control(control).Kind) {
    case TControlKind::ListBox:
    case TControlKind::CheckListBox: return std::make_unique<TListView>(window, control, parent);
    case TControlKind::ComboBox: return std::make_unique<TComboView>(window, control, parent);
    case TControlKind::TreeView: return std::make_unique<TTreeView>(window, control, parent);
    case TControlKind::PageControl: return std::make_unique<TPageControlView>(window, control, parent);
    case TControlKind::TabSheet: return std::make_unique<TTabSheetView>(window, control, parent);
    case TControlKind::HtmlViewer: return std::make_unique<THtmlView>(window, control, parent);
    default: return nullptr;
  }
}

}  // namespace setup
