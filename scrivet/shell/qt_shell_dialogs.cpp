/*
 * Implements the shell dialogs as modal Qt boxes and file dialogs built on the stack, each
 * prepared by a helper before exec, plus the event pump and the busy cursor. Texts reach Qt
 * through MessageText or FromCodePage.
 */
#include "scrivet/shell/qt_shell_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include "scrivet/shell/dialog_sizing.h"
#include "scrivet/shell/qt_text.h"

namespace scrivet {

void TQtShellDialogs::Show(TMessageKind kind, const std::string& text) {
  // Information unless the kind is Warning or Error.
  QMessageBox::Icon icon = QMessageBox::Information;
  if (kind == TMessageKind::Warning) icon = QMessageBox::Warning;
  if (kind == TMessageKind::Error) icon = QMessageBox::Critical;
  // The title is the kind's name, read as Latin-1.
  QMessageBox box(icon, QString::fromLatin1(MessageKindName(kind)), MessageText(text),
                  QMessageBox::Ok, FParent);
  box.setDefaultButton(QMessageBox::Ok);
  PrepareMessageBox(box);
  box.exec();
}

TConfirmAnswer TQtShellDialogs::ConfirmYesNoCancel(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), MessageText(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, FParent);
  // Esc and the close button give Cancel.
  box.setEscapeButton(QMessageBox::Cancel);
  PrepareMessageBox(box);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return TConfirmAnswer::Yes;
    case QMessageBox::No:
      return TConfirmAnswer::No;
    // Any other result, including Cancel, counts as Cancel.
    default:
      return TConfirmAnswer::Cancel;
  }
}

std::optional<std::string> TQtShellDialogs::SaveFileName(const TSaveDialogOptions& options) {
  QFileDialog dialog(FParent, QStringLiteral("Save As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setSizeGripEnabled(true);
  if (!options.DefaultExtension.empty()) {
    dialog.setDefaultSuffix(QString::fromStdString(options.DefaultExtension));
  }
  // The option is inverted: ConfirmOverwrite true clears DontConfirmOverwrite, so Qt asks before
  // an existing file is replaced.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.ConfirmOverwrite);
  // The proposed name is converted from the code page before it is preselected.
  if (!options.ProposedName.empty()) dialog.selectFile(FromCodePage(options.ProposedName));
  PrepareFileDialog(dialog);
  // Rejection or an empty selection gives no name; otherwise the first selected path is returned
  // through toStdString.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> TQtShellDialogs::OpenFileName() {
  QFileDialog dialog(FParent, QStringLiteral("Open"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile accepts a name whether or not the file exists.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setSizeGripEnabled(true);
  PrepareFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

// Handles the events pending now and returns without waiting.
void TQtMessagePump::ProcessMessages() { QCoreApplication::processEvents(); }

// Qt keeps override cursors on a stack, so each ShowBusy needs one RestoreNormal.
void TQtBusyCursor::ShowBusy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void TQtBusyCursor::RestoreNormal() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace scrivet
