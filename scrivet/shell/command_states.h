#pragma once
// TCommandStates: which of the main window's commands are enabled, and the rules that change it.
// The window shows these states on its buttons and menu entries; it calls the rule functions from
// its handlers and reacts to OnChanged.
#include <array>
#include <functional>

namespace scrivet {

// In the order of the window's action list.
enum TCommand {
  cmdExecute,
  cmdOpen,
  cmdSave,
  cmdSaveAs,
  cmdContents,
  cmdHelpCommands,
  cmdAbout,
  cmdCut,
  cmdCopy,
  cmdPaste,
  cmdExit,
  cmdCount
};

class TCommandStates {
 public:
  // Contents starts disabled, every other command enabled.
  TCommandStates();

  bool Enabled(TCommand command) const { return FEnabled[command]; }
  // Sets one state; OnChanged runs when it actually changed.
  void SetEnabled(TCommand command, bool enabled);

  // RibbonSetButtons: Open and Save As end up enabled whatever the argument; Execute, Save, Cut,
  // Copy, Paste, Contents, Processing Commands and About take `enabled`; Exit is not touched.
  void RibbonSetButtons(bool enabled);
  // EvaluateRibbonButtons: RibbonSetButtons(pageCount > 0).
  void EvaluateRibbonButtons(int pageCount);

  // A page's editor text changed: unless a page is being inserted, Save is enabled.
  void MemoChanged(bool insertingPage);
  // A page's editor selection or caret moved: unless a page is being inserted, Cut and Copy follow
  // whether the active editor has a selection, and Save is enabled.
  void MemoSelectionChanged(bool insertingPage, bool activeHasSelection);
  // Another page became active: Save follows whether it is changed, Cut and Copy whether its editor
  // has a selection.
  void ActivePageChanged(bool pageChanged, bool hasSelection);
  // A page was added: the page rule, then Save, Cut and Copy disabled.
  void PageInserted(int pageCount);
  // The window's first activation: Cut and Copy disabled.
  void FirstActivation();
  // The idle-time update of the standard help action: Contents is enabled while its button is on
  // screen and the application has a help file.
  void IdleUpdate(bool contentsOnScreen, bool haveHelpFile);

  // Runs after every state change, with the command that changed.
  std::function<void(TCommand)> OnChanged;

 private:
  std::array<bool, cmdCount> FEnabled;
};

}  // namespace scrivet
