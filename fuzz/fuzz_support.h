#pragma once

// What the harnesses share: fuzz input as a file, and a check that stops the fuzzer with a message
// when a property does not hold. Scratch folders come from the tests' temporary-folder helpers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The bytes as a file in memory (no disk), reachable by Path() until destruction.
class TMemoryFile {
public:
  TMemoryFile(const std::uint8_t* data, std::size_t size);
  ~TMemoryFile();
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;
  const std::string& Path() const { return FPath; }

private:
  int FDescriptor = -1;
  std::string FPath;
};

// Aborts with `what` on standard error when `holds` is false, so that libFuzzer keeps the input.
void Check(bool holds, std::string_view what);

// Splits the input at its first NUL: the part before and the rest (empty when there is none).
void SplitAtNul(const std::uint8_t* data, std::size_t size, std::string& head, std::string& rest);

}  // namespace fuzz
