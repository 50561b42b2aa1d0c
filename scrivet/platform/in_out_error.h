#pragma once
// EInOutError: a file could not be opened, read or written. Processors raise it and do not catch it;
// it ends the script run and reaches the application's error report with its text.
#include <stdexcept>
#include <string>

namespace scrivet {

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(const std::string& message) : std::runtime_error(message) {}
};

// Raises EInOutError with `what` + ": " + `fileName` in quotation marks + the text of errno `error`.
[[noreturn]] void RaiseInOutError(const std::string& what, const std::string& fileName, int error);

}  // namespace scrivet
