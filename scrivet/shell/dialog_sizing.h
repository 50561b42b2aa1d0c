#pragma once
// Sizes for Qt's standard boxes and file dialogs that keep their texts readable: a message box is
// at least wide enough for its whole title (window managers cut a long title in a narrow frame to
// "Inf...on"), and a file dialog opens large enough for the name, size, type and date columns.
class QFileDialog;
class QMessageBox;

namespace scrivet {

// Widens `box` so that its title and a margin for the frame's buttons fit.
void PrepareMessageBox(QMessageBox& box);
// Gives `dialog` a size at which its detail columns are not cut.
void PrepareFileDialog(QFileDialog& dialog);

// The smallest width PrepareMessageBox gives a box.
inline constexpr int kMinimumMessageBoxWidth = 360;

}  // namespace scrivet
