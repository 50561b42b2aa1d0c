#pragma once

#include <stdexcept>
#include <string>

namespace setup::authoring {

// A problem in a setup project or while writing its package. The message names the file and, for
// project and script texts, the 1-based line: "setup.script:12: Unknown attribute "meda"".
class EAuthoringError : public std::runtime_error {
public:
  explicit EAuthoringError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace setup::authoring
