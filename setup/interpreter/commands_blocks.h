#pragma once

namespace setup {

class TCommandCall;

// "GoTo Label": the label named by parameter 1 becomes the next command; open branches and the
// wizard loop are left.
void CmdGoToLabel(TCommandCall& call);

}  // namespace setup
