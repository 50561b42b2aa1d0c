/*
 * Keeps one enabled flag per command, and every rule writes through SetEnabled, so OnChanged hears
 * only real changes. EvaluateRibbonButtons wraps RibbonSetButtons in trace entries, and
 * PageInserted runs that page rule before it turns Save, Cut and Copy off.
 */
#include "scrivet/shell/command_states.h"

#include "scrivet/trace/data_module_debug.h"

namespace scrivet {

TCommandStates::TCommandStates() {
  FEnabled.fill(true);
  FEnabled[cmdContents] = false;
}

void TCommandStates::SetEnabled(TCommand command, bool enabled) {
  // An unchanged value returns here, so a duplicate set never reaches OnChanged.
  if (FEnabled[command] == enabled) return;
  FEnabled[command] = enabled;
  if (OnChanged) OnChanged(command);
}

void TCommandStates::RibbonSetButtons(bool enabled) {
  DataModule_Debug().TraceBegin("TForm_Main.RibbonSetButtons");
  for (int i = 0; i < cmdCount; ++i) {
    const auto command = static_cast<TCommand>(i);
    switch (command) {
      case cmdOpen:
      case cmdSaveAs:
        SetEnabled(command, true);
        break;
      case cmdExit:
        // Exit keeps whatever state it has, even one set to disabled through SetEnabled.
        break;
      default:
        SetEnabled(command, enabled);
        break;
    }
  }
  DataModule_Debug().TraceEnd();
}

void TCommandStates::EvaluateRibbonButtons(int pageCount) {
  DataModule_Debug().TraceBegin("TForm_Main.EvaluateRibbonButtons");
  RibbonSetButtons(pageCount > 0);
  DataModule_Debug().TraceEnd();
}

void TCommandStates::MemoChanged(bool insertingPage) {
  if (insertingPage) return;
  SetEnabled(cmdSave, true);
}

void TCommandStates::MemoSelectionChanged(bool insertingPage, bool activeHasSelection) {
  if (insertingPage) return;
  SetEnabled(cmdCut, activeHasSelection);
  SetEnabled(cmdCopy, activeHasSelection);
  SetEnabled(cmdSave, true);
}

void TCommandStates::ActivePageChanged(bool pageChanged, bool hasSelection) {
  SetEnabled(cmdSave, pageChanged);
  SetEnabled(cmdCut, hasSelection);
  SetEnabled(cmdCopy, hasSelection);
}

void TCommandStates::PageInserted(int pageCount) {
  EvaluateRibbonButtons(pageCount);
  // These must follow the page rule, since RibbonSetButtons(true) turns all three on.
  SetEnabled(cmdSave, false);
  SetEnabled(cmdCut, false);
  SetEnabled(cmdCopy, false);
}

void TCommandStates::FirstActivation() {
  SetEnabled(cmdCut, false);
  SetEnabled(cmdCopy, false);
}

void TCommandStates::IdleUpdate(bool contentsOnScreen, bool haveHelpFile) {
  // Only ever enables Contents; a false condition leaves its state as it is.
  if (contentsOnScreen && haveHelpFile) SetEnabled(cmdContents, true);
}

}  // namespace scrivet
