/*
 * Maps each message box button set to its answer words, left to right.
 */
#include "setup/platform/user_interface.h"

namespace setup {

std::vector<std::string> ButtonAnswers(TMessageButtons buttons) {
  switch (buttons) {
    case TMessageButtons::AbortRetryIgnore: return {"ABORT", "RETRY", "IGNORE"};
    case TMessageButtons::Ok: return {"OK"};
    case TMessageButtons::OkCancel: return {"OK", "CANCEL"};
    case TMessageButtons::RetryCancel: return {"RETRY", "CANCEL"};
    case TMessageButtons::YesNo: return {"YES", "NO"};
    case TMessageButtons::YesNoCancel: return {"YES", "NO", "CANCEL"};
  }
  // Reached only for a value outside the enumerators; it answers as the Ok set does.
  return {"OK"};
}

}  // namespace setup
