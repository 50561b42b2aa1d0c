/*
 * Runs MessageBox, MessageBalloon and System Tray. The first two read and convert their parameters
 * before checking for a silent run, so an icon that is not a number raises an error even when
 * nothing would be shown. They share the context's taskbar progress, which overrides the progress
 * mode while a box or balloon is up and restores it afterwards. They also share the modeless
 * window, as the box owner and the window hidden into the tray, and the host window, which draws
 * the tray icon and balloon.
 */
#include "setup/interpreter/commands_messages.h"

#include <algorithm>
#include <string>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/dialog_runtime.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/number_text.h"
#include "setup/interpreter/taskbar_progress.h"
#include "setup/platform/host_window.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

// Any number other than 1, 2 or 3, including 0, gives Information.
TMessageIcon BoxIcon(int number) {
  switch (number) {
    case 1: return TMessageIcon::Question;
    case 2: return TMessageIcon::Warning;
    case 3: return TMessageIcon::Error;
    default: return TMessageIcon::Information;
  }
}

// Button number 1 and any unlisted number give OK only.
TMessageButtons BoxButtons(int number) {
  switch (number) {
    case 0: return TMessageButtons::AbortRetryIgnore;
    case 2: return TMessageButtons::OkCancel;
    case 3: return TMessageButtons::RetryCancel;
    case 4: return TMessageButtons::YesNo;
    case 5: return TMessageButtons::YesNoCancel;
    default: return TMessageButtons::Ok;
  }
}

TBalloonIcon BalloonIcon(int number) {
  switch (number) {
    case 1: return TBalloonIcon::Warning;
    case 2: return TBalloonIcon::Error;
    default: return TBalloonIcon::Information;
  }
}

}  // namespace

int BalloonSeconds(const std::string& text) {
  // "5" gives 10, "60" gives 30, "15" stays 15, and "soon" counts as 10.
  return std::clamp(TryTextToInt32(text).value_or(10), 10, 30);
}

namespace {

void CmdMessageBox(TCommandCall& call) {
  TMessageBoxRequest request;
  request.Caption = call.Text(1);
  request.Text = call.Text(2);
  const int icon = call.Number(3);
  const int buttons = call.Number(4);
  if (call.Silent()) return;
  request.Icon = BoxIcon(icon);
  request.Buttons = BoxButtons(buttons);
  request.Owner = call.Context().ModelessWindow;
  TTaskbarProgress& taskbar = call.Context().Taskbar;
  // The taskbar is paused during the box, and shows the error state only for icon 3 (Error) with
  // buttons 1 (OK). The second call restores the mode saved by the first.
  taskbar.SetTaskbarProgressMode(true, icon == 3 && buttons == 1);
  const std::string answer = call.Run().UserInterface.ShowMessageBox(request);
  taskbar.SetTaskbarProgressMode(false, false);
  call.StoreResult(5, answer);
}

void CmdMessageBalloon(TCommandCall& call) {
  const std::string title = call.Text(1);
  const std::string text = call.Text(2);
  const int icon = call.Number(3);
  const int seconds = BalloonSeconds(call.Text(4));
  if (call.Silent()) return;
  IHostWindow& host = call.Run().HostWindow;
  host.ShowTrayIcon(call.Variables().GetValue("TITLE"));
  // The balloon and its timer take milliseconds, so 10 seconds become 10000.
  host.ShowBalloon(title, text, BalloonIcon(icon), seconds * 1000);
  TTaskbarProgress& taskbar = call.Context().Taskbar;
  taskbar.SetTaskbarProgressMode(true, false);
  // The interpreter stops the timer before the run's context goes.
  host.StartBalloonTimer(seconds * 1000, [&taskbar] { taskbar.SetTaskbarProgressMode(false, false); });
}

// The four parameters are steps taken in order, each only for the exact text "TRUE". Step 1 hides
// the window into the tray, step 2 shows the icon, step 3 restores the window, and step 4 removes
// the icon and overlay and restores the window. A silent run skips only the icon and overlay;
// hiding and restoring still happen.
void CmdSystemTray(TCommandCall& call) {
  const TRunContext& run = call.Run();
  TInterpreterContext& context = call.Context();
  const bool silent = call.Silent();
  const std::string title = call.Variables().GetValue("TITLE");
  auto showIcon = [&] {
    if (silent) return;
    run.HostWindow.ShowTrayIcon(title);
    context.Taskbar.SetTaskbarOverlay(true);
  };
  auto restoreWindow = [&] {
    run.Dialogs.RestoreWindow(context.ModelessWindow);
    context.TrayHidden = false;
  };
  if (call.Raw(1) == "TRUE") {
    showIcon();
    run.Dialogs.HideWindow(context.ModelessWindow);
    context.TrayHidden = true;
  }
  if (call.Raw(2) == "TRUE") showIcon();
  if (call.Raw(3) == "TRUE") restoreWindow();
  if (call.Raw(4) == "TRUE") {
    run.HostWindow.HideTrayIcon();
    context.Taskbar.SetTaskbarOverlay(false);
    restoreWindow();
  }
}

}  // namespace

void RegisterMessageCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::MessageBox, CmdMessageBox);
  handlers.Register(TCommandId::MessageBalloon, CmdMessageBalloon);
  handlers.Register(TCommandId::SystemTray, CmdSystemTray);
}

}  // namespace setup
