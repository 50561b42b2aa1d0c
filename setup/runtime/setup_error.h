#pragma once

#include <stdexcept>
#include <string>

namespace setup {

// The one error type of the setup engine: an exception carrying a message text. The interpreter
// catches it around its main loop and shows the text with the command's source reference; what
// escapes the interpreter reaches the bootstrap's "Runtime error in install: " box.
class ESetupError : public std::runtime_error {
public:
  explicit ESetupError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace setup
