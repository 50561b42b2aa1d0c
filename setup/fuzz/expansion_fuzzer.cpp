// Expansion of variable references. The input is up to six variables, one "NAME=value" line each
// (values of at most 16 bytes, so that values naming each other many times cannot grow beyond
// what a run can hold), then a NUL, then the text to expand.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSCRIVET_BUILD_FUZZERS=ON
//   cmake --build build-fuzz --target setup_expansion_fuzzer && build-fuzz/bin/setup_expansion_fuzzer -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/runtime/variable_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace setup;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string::npos) return 0;
  TVariableManager store(false);
  std::size_t position = 0;
  for (int count = 0; count < 6 && position < split; ++count) {
    const std::size_t end = std::min(input.find('\n', position), split);
    const std::string line = input.substr(position, end - position);
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos && line.size() - equals - 1 <= 16)
      store.SetValue(line.substr(0, equals), line.substr(equals + 1));
    position = end + 1;
  }
  const std::string text = input.substr(split + 1);
  store.Expand(text);
  store.ExpandQuoted(text);
  store.ExpandPath(text);
  return 0;
}
