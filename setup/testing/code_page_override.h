// Sets the code page of the engine's texts (SCRIVET_CODEPAGE) for one test and restores the
// value it had when the object goes. The variable is the process's: tests that use it run one at
// a time.
#pragma once

#include <optional>
#include <string>

namespace setup::testing {

class TCodePageOverride {
public:
  explicit TCodePageOverride(const std::string& codePage);
  ~TCodePageOverride();
  TCodePageOverride(const TCodePageOverride&) = delete;
  TCodePageOverride& operator=(const TCodePageOverride&) = delete;

private:
  std::optional<std::string> FPrevious;
};

}  // namespace setup::testing
