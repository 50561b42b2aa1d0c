#pragma once

// Fresh identities for a build: command GUIDs, revision codes and command headers.

#include <cstdint>
#include <random>
#include <string>

namespace setup::authoring {

class TFreshIdentity {
public:
  TFreshIdentity();
  // A random (version 4) GUID in registry form with braces and upper-case digits.
  std::string NewGuid();
  // A random value of 7 hexadecimal digits for a command header.
  std::uint32_t NewHeaderValue();

private:
  std::mt19937_64 FEngine;
};

}  // namespace setup::authoring
