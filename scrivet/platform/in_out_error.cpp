/*
 * Builds an EInOutError message from an action, the quoted file name and the errno text, and
 * throws it.
 */
#include "scrivet/platform/in_out_error.h"

#include <cstring>

namespace scrivet {

void RaiseInOutError(const std::string& what, const std::string& fileName, int error) {
  throw EInOutError(what + " \"" + fileName + "\": " + std::strerror(error));
}

}  // namespace scrivet
