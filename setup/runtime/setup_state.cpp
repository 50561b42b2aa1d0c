#include "setup/runtime/setup_state.h"

namespace setup {

TSetupState& SetupState() {
  static TSetupState* state = new TSetupState();  // lives until the process ends
  return *state;
}

}  // namespace setup
