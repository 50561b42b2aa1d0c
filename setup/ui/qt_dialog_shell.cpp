/*
 * Carries a dialog's link actions to the desktop through Qt: addresses go to the desktop's URL
 * opener, sounds go to the first installed of two command-line players, and programs start
 * detached. Nothing waits for the started processes or reports whether they started.
 */
#include "setup/ui/qt_dialog_shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "setup/ui/dialog_style.h"

namespace setup {

void TQtDialogShell::OpenAddress(const std::string& address) {
  QDesktopServices::openUrl(QUrl(DialogText(address)));
}

void TQtDialogShell::PlaySound(const std::string& file) {
  for (const char* player : {"paplay", "aplay"}) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(player));
    if (program.isEmpty()) continue;
    QProcess::startDetached(program, {DialogText(file)});
    return;
  }
}

void TQtDialogShell::StartProgram(const std::string& file, const std::string& parameters) {
  const QString program = DialogText(file);
  QStringList arguments;
  if (!parameters.empty()) arguments << DialogText(parameters);
  // A relative program path resolves its working folder against the current folder.
  QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}

}  // namespace setup
