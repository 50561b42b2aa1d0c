#pragma once

namespace setup {

struct TInterpreterContext;

// Brings the progress display of the modeless dialog shown up to date from PROGRESSTEXT and
// PROGRESS: when either differs from what was shown last (or `force` is set), reports them on
// the progress channel and refreshes the dialog. Nothing while no modeless dialog is shown.
// Raises ESetupError when PROGRESS is not an integer.
void RefreshProgressDisplay(TInterpreterContext& context, bool force);

}  // namespace setup
