/*
 * Checks each rule of TCommandStates by listing the enabled commands after a sequence of calls,
 * and checks that OnChanged fires once per real change.
 */
#include "scrivet/shell/command_states.h"

#include <gtest/gtest.h>

#include <vector>

namespace scrivet {
namespace {

// Collects enabled commands in enum order, so the expected vectors must be written in that order
// too.
std::vector<TCommand> EnabledCommands(const TCommandStates& states) {
  std::vector<TCommand> enabled;
  for (int i = 0; i < cmdCount; ++i) {
    if (states.Enabled(static_cast<TCommand>(i))) enabled.push_back(static_cast<TCommand>(i));
  }
  return enabled;
}

TEST(CommandStates, ContentsStartsDisabledEverythingElseEnabled) {
  TCommandStates states;
  EXPECT_EQ(EnabledCommands(states),
            (std::vector<TCommand>{cmdExecute, cmdOpen, cmdSave, cmdSaveAs, cmdHelpCommands,
                                   cmdAbout, cmdCut, cmdCopy, cmdPaste, cmdExit}));
}

TEST(CommandStates, RibbonSetButtonsKeepsOpenSaveAsAndLeavesExitAlone) {
  TCommandStates states;
  states.SetEnabled(cmdOpen, false);
  states.SetEnabled(cmdSaveAs, false);
  states.SetEnabled(cmdExit, false);
  // Open and Save As come back on, everything else goes off, and Exit stays off since neither call
  // touches it.
  states.RibbonSetButtons(false);
  EXPECT_EQ(EnabledCommands(states), (std::vector<TCommand>{cmdOpen, cmdSaveAs}));
  states.RibbonSetButtons(true);
  // Contents is enabled here although it started disabled; Exit is still absent.
  EXPECT_EQ(EnabledCommands(states),
            (std::vector<TCommand>{cmdExecute, cmdOpen, cmdSave, cmdSaveAs, cmdContents,
                                   cmdHelpCommands, cmdAbout, cmdCut, cmdCopy, cmdPaste}));
}

TEST(CommandStates, WithoutPagesOnlyOpenSaveAsAndExitStay) {
  TCommandStates states;
  states.EvaluateRibbonButtons(0);
  // Zero pages means RibbonSetButtons(false): only the forced Open and Save As plus the untouched
  // Exit remain.
  EXPECT_EQ(EnabledCommands(states), (std::vector<TCommand>{cmdOpen, cmdSaveAs, cmdExit}));
  // Contents comes back with the idle-time update once its button is on screen.
  states.IdleUpdate(false, true);
  EXPECT_FALSE(states.Enabled(cmdContents));
  states.IdleUpdate(true, false);
  EXPECT_FALSE(states.Enabled(cmdContents));
  states.IdleUpdate(true, true);
  EXPECT_TRUE(states.Enabled(cmdContents));
}

TEST(CommandStates, NewPageDisablesSaveCutAndCopyAfterThePageRule) {
  TCommandStates states;
  states.EvaluateRibbonButtons(0);
  // One page turns every ruled command on, then Save, Cut and Copy go off; Exit stays enabled from
  // the constructor.
  states.PageInserted(1);
  EXPECT_EQ(EnabledCommands(states),
            (std::vector<TCommand>{cmdExecute, cmdOpen, cmdSaveAs, cmdContents, cmdHelpCommands,
                                   cmdAbout, cmdPaste, cmdExit}));
}

TEST(CommandStates, EditorNotificationsAreIgnoredWhileAPageIsInserted) {
  TCommandStates states;
  states.PageInserted(1);
  // true means a page is being inserted, so this call and the next change nothing.
  states.MemoChanged(true);
  states.MemoSelectionChanged(true, true);
  EXPECT_FALSE(states.Enabled(cmdSave));
  EXPECT_FALSE(states.Enabled(cmdCut));

  states.MemoChanged(false);
  EXPECT_TRUE(states.Enabled(cmdSave));
}

TEST(CommandStates, CaretMovesEnableSaveAndSelectionDecidesCutAndCopy) {
  TCommandStates states;
  states.PageInserted(1);
  // A caret move without a selection still enables Save while leaving Cut and Copy off.
  states.MemoSelectionChanged(false, false);
  EXPECT_TRUE(states.Enabled(cmdSave));
  EXPECT_FALSE(states.Enabled(cmdCut));
  EXPECT_FALSE(states.Enabled(cmdCopy));
  states.MemoSelectionChanged(false, true);
  EXPECT_TRUE(states.Enabled(cmdCut));
  EXPECT_TRUE(states.Enabled(cmdCopy));
}

TEST(CommandStates, ActivePageDecidesSaveCutAndCopy) {
  TCommandStates states;
  states.ActivePageChanged(true, false);
  EXPECT_TRUE(states.Enabled(cmdSave));
  EXPECT_FALSE(states.Enabled(cmdCut));
  states.ActivePageChanged(false, true);
  EXPECT_FALSE(states.Enabled(cmdSave));
  EXPECT_TRUE(states.Enabled(cmdCopy));
  // Paste has no rule of its own.
  EXPECT_TRUE(states.Enabled(cmdPaste));
  // Turns off the Copy that the previous call enabled.
  states.FirstActivation();
  EXPECT_FALSE(states.Enabled(cmdCut));
  EXPECT_FALSE(states.Enabled(cmdCopy));
}

TEST(CommandStates, ReportsEveryActualChangeOnce) {
  TCommandStates states;
  std::vector<TCommand> changes;
  states.OnChanged = [&](TCommand command) { changes.push_back(command); };
  // Save starts enabled, so this first call is no change; only the next call counts, and the third
  // repeats it.
  states.SetEnabled(cmdSave, true);
  states.SetEnabled(cmdSave, false);
  states.SetEnabled(cmdSave, false);
  EXPECT_EQ(changes, (std::vector<TCommand>{cmdSave}));
}

}  // namespace
}  // namespace scrivet
