#include "scrivet/shell/dialog_sizing.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTreeView>

#include <algorithm>

namespace scrivet {

void PrepareMessageBox(QMessageBox& box) {
  // QMessageBox sizes itself to its text; a spacer across the bottom row is the one width it keeps.
  // The title is measured in the title-bar font, with room for the frame's icon and buttons.
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  const int width = std::max(kMinimumMessageBoxWidth, title.horizontalAdvance(box.windowTitle()) + 160);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

void PrepareFileDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.resize(std::max(dialog.width(), 820), std::max(dialog.height(), 500));
  // The name column takes what the others leave; size, type and date get the room their texts need.
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column) {
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
  }
}

}  // namespace scrivet
