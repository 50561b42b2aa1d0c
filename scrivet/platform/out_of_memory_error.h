#pragma once
// EOutOfMemory: a command could not get the memory its work needs. Like EInOutError it ends the
// script run and reaches the application's error report, with a text that says in words what could
// not be done ("Not enough memory to ...").
#include <stdexcept>
#include <string>

namespace scrivet {

class EOutOfMemory : public std::runtime_error {
 public:
  explicit EOutOfMemory(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace scrivet
