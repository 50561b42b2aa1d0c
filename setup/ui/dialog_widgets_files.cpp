/*
 * Qt views of the file-system controls: a folder's entries, the folder tree, the mounted volumes,
 * a filter list and a folder path combo. Each view builds its widget, and for the list and tree a
 * QFileSystemModel, in its constructor. Signal lambdas report user actions to the dialog model
 * through FileSelected and FolderChanged, and most of them return early while Syncing(). Sync
 * copies the model's Folder or File back into the widget. The file list and tree keep the folder
 * they last showed, so a Sync with an unchanged folder does not set it again. A filter combo finds
 * its file list through the window's views and changes that list's mask directly.
 */
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStorageInfo>
#include <QTreeView>

#include "setup/dialogs/pool_template.h"
#include "setup/dialogs/target_folder.h"
#include "setup/dialogs/text_compare.h"
#include "setup/ui/dialog_style.h"
#include "setup/ui/dialog_widgets.h"
#include "setup/ui/dialog_window.h"

namespace setup {
namespace {

// Turns a Qt path into engine text and passes it through FolderPath; used where a folder comes
// from a file-system model path or from typed text.
std::string FolderText(const QString& path) { return FolderPath(EngineText(path)); }

// Splits a ';'-separated mask into name filters, trimming each part and skipping empty ones; "*.*"
// becomes "*" so names without a dot also match. Example: " *.txt ; *.*" gives {"*.txt", "*"}.
QStringList MaskPatterns(const std::string& mask) {
  QStringList patterns;
  for (const QString& part : DialogText(mask).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString trimmed = part.trimmed();
    patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
  }
  return patterns;
}

// TFileListBox and TPTShellList: the entries of one folder.
class TFileListView : public TControlView {
public:
  TFileListView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    // FShell is set first because the filter, the mask and the activation lambda all depend on it.
    FShell = Model().Kind == TControlKind::ShellList;
    FList = new QListView(parent);
    FList->setObjectName(DialogText(Model().Name));
    FModel = new QFileSystemModel(FList);
    // Shell lists show folders and files without . and ..; file lists show files only.
    FModel->setFilter(FShell ? QDir::AllEntries | QDir::NoDotAndDotDot : QDir::Files);
    // Entries that fail the name filters are hidden rather than shown greyed out.
    FModel->setNameFilterDisables(false);
    // Shell lists show every name; a file list takes its form's Mask property.
    SetMask(FShell ? std::string("*") : Form().Text(control, "Mask"));
    FList->setModel(FModel);
    // Connected after setModel, which creates the selection model. Only files are reported;
    // folders and changes made by Sync are skipped.
    QObject::connect(FList->selectionModel(), &QItemSelectionModel::currentChanged, FList,
                     [this](const QModelIndex& index) {
                       if (Syncing() || !index.isValid() || FModel->isDir(index)) return;
                       Dialog().FileSelected(FControl, EngineText(FModel->filePath(index)));
                     });
    // Activating a folder in a shell list reports it as the new folder; files, and anything in a
    // plain file list, report nothing here.
    QObject::connect(FList, &QListView::activated, FList, [this](const QModelIndex& index) {
      if (FShell && FModel->isDir(index)) Dialog().FolderChanged(FControl, FolderText(FModel->filePath(index)));
    });
  }
  QWidget* Widget() const override { return FList; }

  // Public so the filter combo can call it. An empty mask counts as "*", so the list always has a
  // name filter.
  void SetMask(const std::string& mask) {
    const QStringList patterns = MaskPatterns(mask.empty() ? std::string("*") : mask);
    FModel->setNameFilters(patterns);
  }

  void Sync() override {
    SyncCommon(FList, true);
    // An empty folder shows the root "/".
    const std::string folder = Model().Folder.empty() ? std::string("/") : Model().Folder;
    // Only a changed folder sets the root again, so a repeated Sync does not reset the list's root
    // index.
    if (folder != FShownFolder) {
      FList->setRootIndex(FModel->setRootPath(DialogText(folder)));
      FShownFolder = folder;
    }
    // The model's file is made current on every Sync; the Syncing check in the selection lambda
    // keeps this from being reported back.
    if (!Model().File.empty()) FList->setCurrentIndex(FModel->index(DialogText(Model().File)));
  }

private:
  QListView* FList;
  QFileSystemModel* FModel;
  // The folder last set as root, compared in Sync.
  std::string FShownFolder;
  bool FShell = false;
};

// TDirectoryListBox and TPTShellTree: the folder tree, opened at the control's folder.
class TFolderTreeView : public TControlView {
public:
  TFolderTreeView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FTree = new QTreeView(parent);
    FTree->setObjectName(DialogText(Model().Name));
    FModel = new QFileSystemModel(FTree);
    // Folders only, without . and .., so the tree lists no files.
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FModel->setRootPath(QStringLiteral("/"));
    FTree->setModel(FModel);
    FTree->setHeaderHidden(true);
    // Column 0 holds the name; the size, type and date columns are hidden.
    for (int column = 1; column < FModel->columnCount(); ++column) FTree->hideColumn(column);
    QObject::connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, FTree,
                     [this](const QModelIndex& index) {
                       // Changes made by Sync are skipped; every other change of the current
                       // folder is reported through FolderText.
                       if (Syncing() || !index.isValid()) return;
                       Dialog().FolderChanged(FControl, FolderText(FModel->filePath(index)));
                     });
  }
  QWidget* Widget() const override { return FTree; }

  void Sync() override {
    SyncCommon(FTree, true);
    // Nothing to do for an empty folder or for the one already shown.
    if (Model().Folder.empty() || Model().Folder == FShownFolder) return;
    QString path = DialogText(Model().Folder);
    // Drops a trailing slash except on the root: "/home/user/" becomes "/home/user", while "/"
    // stays.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    const QModelIndex index = FModel->index(path);
    // A folder the model does not know leaves the tree and FShownFolder unchanged, so the next
    // Sync tries again.
    if (!index.isValid()) return;
    // Expands every ancestor so the current item can be seen.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
    FTree->setCurrentIndex(index);
    FTree->scrollTo(index);
    FShownFolder = Model().Folder;
  }

private:
  QTreeView* FTree;
  QFileSystemModel* FModel;
  std::string FShownFolder;
};

// TDriveComboBox: the mount points of the machine.
class TDriveComboView : public TControlView {
public:
  TDriveComboView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FCombo = new QComboBox(parent);
    FCombo->setObjectName(DialogText(Model().Name));
    // One item per valid and ready volume. The text is the root with a trailing slash, plus the
    // display name in brackets when it differs from the root; the data is the folder alone.
    // Example: root "/mnt/usb" named "USB" gives text "/mnt/usb/  [USB]" and data "/mnt/usb/".
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
      if (!volume.isValid() || !volume.isReady()) continue;
      const QString root = volume.rootPath();
      const QString folder = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
      const QString name = volume.displayName() == root ? QString() : QStringLiteral("  [%1]").arg(volume.displayName());
      FCombo->addItem(folder + name, folder);
    }
    // Reports the item's data, so the bracketed name is never part of the folder.
    QObject::connect(FCombo, &QComboBox::activated, FCombo, [this](int index) {
      if (!Syncing()) Dialog().FolderChanged(FControl, EngineText(FCombo->itemData(index).toString()));
    });
  }
  QWidget* Widget() const override { return FCombo; }
  void Sync() override {
    SyncCommon(FCombo, true);
    const QString folder = DialogText(Model().Folder.empty() ? std::string("/") : Model().Folder);
    // Items are matched by their folder data; a folder that is not among the volumes is appended,
    // so it can still be shown.
    int index = FCombo->findData(folder);
    if (index < 0) {
      FCombo->addItem(folder, folder);
      index = FCombo->count() - 1;
    }
    FCombo->setCurrentIndex(index);
  }

private:
  QComboBox* FCombo;
};

// TFilterComboBox: "Text files (*.txt)|*.txt|All files|*.*"; a choice filters its file list.
class TFilterComboView : public TControlView {
public:
  TFilterComboView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FCombo = new QComboBox(parent);
    FCombo->setObjectName(DialogText(Model().Name));
    // The Filter property alternates description and pattern. "Text files (*.txt)|*.txt|All
    // files|*.*" gives two items whose data are "*.txt" and "*.*"; a trailing part without a
    // pattern is dropped.
    const QStringList parts = DialogText(Form().Text(control, "Filter")).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) FCombo->addItem(parts[i], parts[i + 1]);
    QObject::connect(FCombo, &QComboBox::activated, FCombo, [this](int index) {
      // The FileList property is looked up on each choice. Nothing happens when the list is
      // missing or is not a file list view, and the choice is never reported to the dialog model.
      const int list = Form().Find(Form().Text(FControl, "FileList"));
      if (auto* files = list >= 0 ? dynamic_cast<TFileListView*>(FWindow.View(list)) : nullptr)
        files->SetMask(EngineText(FCombo->itemData(index).toString()));
    });
  }
  QWidget* Widget() const override { return FCombo; }
  void Sync() override { SyncCommon(FCombo, true); }

private:
  QComboBox* FCombo;
};

// TPTShellCombo: the folder and the folders above it; a folder typed and confirmed is taken.
class TShellComboView : public TControlView {
public:
  TShellComboView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FCombo = new QComboBox(parent);
    FCombo->setObjectName(DialogText(Model().Name));
    // Editable so a folder can be typed; NoInsert keeps typed text out of the items, which Sync
    // rebuilds.
    FCombo->setEditable(true);
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(FCombo, &QComboBox::activated, FCombo, [this](int index) {
      if (!Syncing()) Dialog().FolderChanged(FControl, EngineText(FCombo->itemData(index).toString()));
    });
    // Enter takes the typed text only if it names an existing folder; other text stays in the edit
    // and is not reported.
    QObject::connect(FCombo->lineEdit(), &QLineEdit::returnPressed, FCombo, [this] {
      const QString typed = FCombo->currentText();
      if (QFileInfo(typed).isDir()) Dialog().FolderChanged(FControl, FolderText(typed));
    });
  }
  QWidget* Widget() const override { return FCombo; }
  void Sync() override {
    SyncCommon(FCombo, true);
    const std::string folder = Model().Folder.empty() ? std::string("/") : Model().Folder;
    // The items are rebuilt on every Sync: the folder first, then each parent above it.
    FCombo->clear();
    // Stops at an empty string or at a folder that is its own parent, so the walk ends at the top.
    for (std::string at = folder;; at = ParentFolder(at)) {
      FCombo->addItem(DialogText(at), DialogText(at));
      if (at.empty() || ParentFolder(at) == at) break;
    }
    // Item 0 is the current folder itself.
    FCombo->setCurrentIndex(0);
  }

private:
  QComboBox* FCombo;
};

}  // namespace

// Picks the view by the control's kind; every other kind gets null.
std::unique_ptr<TControlView> MakeFileView(TDialogWindow& window, int control, QWidget* parent) {
  switch (window.Dialog().Form().Control(control).Kind) {
    case TControlKind::FileListBox:
    case TControlKind::ShellList: return std::make_unique<TFileListView>(window, control, parent);
    case TControlKind::DirectoryListBox:
    case TControlKind::ShellTree: return std::make_unique<TFolderTreeView>(window, control, parent);
    case TControlKind::DriveComboBox: return std::make_unique<TDriveComboView>(window, control, parent);
    case TControlKind::FilterComboBox: return std::make_unique<TFilterComboView>(window, control, parent);
    case TControlKind::ShellCombo: return std::make_unique<TShellComboView>(window, control, parent);
    default: return nullptr;
  }
}

}  // namespace setup
