/*
 * Swaps SCRIVET_CODEPAGE for one object's lifetime and then puts the earlier state back.
 */
#include "setup/testing/code_page_override.h"

#include <cstdlib>

namespace setup::testing {

TCodePageOverride::TCodePageOverride(const std::string& codePage) {
  // FPrevious stays empty when the variable was unset, and the destructor then unsets it again.
  if (const char* previous = std::getenv("SCRIVET_CODEPAGE")) FPrevious = previous;
  ::setenv("SCRIVET_CODEPAGE", codePage.c_str(), 1);
}

TCodePageOverride::~TCodePageOverride() {
  if (FPrevious) {
    ::setenv("SCRIVET_CODEPAGE", FPrevious->c_str(), 1);
  } else {
    ::unsetenv("SCRIVET_CODEPAGE");
  }
}

}  // namespace setup::testing
