#pragma once
// The shell dialogs as Qt shows them: QMessageBox and QFileDialog, modal to a parent window.
#include <QPointer>
#include <QWidget>

#include "scrivet/platform/busy_cursor.h"
#include "scrivet/platform/message_pump.h"
#include "scrivet/shell/shell_dialogs.h"

namespace scrivet {

class TQtShellDialogs : public IShellDialogs {
 public:
  // `parent` may be null (boxes without owner) and may be set later.
  explicit TQtShellDialogs(QWidget* parent = nullptr) : FParent(parent) {}
  void SetParent(QWidget* parent) { FParent = parent; }

  // Title "Information", "Warning" or "Error" with the matching icon and one OK button.
  void Show(TMessageKind kind, const std::string& text) override;
  TConfirmAnswer ConfirmYesNoCancel(const std::string& text) override;
  std::optional<std::string> SaveFileName(const TSaveDialogOptions& options) override;
  std::optional<std::string> OpenFileName() override;

 private:
  QPointer<QWidget> FParent;
};

// Lets Qt process pending events (repaints, clicks) between two script lines.
class TQtMessagePump : public IMessagePump {
 public:
  void ProcessMessages() override;
};

// The application-wide hourglass cursor, over every window of the program.
class TQtBusyCursor : public IBusyCursor {
 public:
  void ShowBusy() override;
  void RestoreNormal() override;
};

}  // namespace scrivet
