// The file versions of outside files: the version resource of a PE image, read range by range, and
// the version in a library's name.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSCRIVET_BUILD_FUZZERS=ON
//   cmake --build build-fuzz --target setup_file_version_fuzzer && build-fuzz/bin/setup_file_version_fuzzer -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/platform/file_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  setup::PeFileVersion([&](std::uint64_t offset, std::uint32_t count) {
    return offset >= bytes.size() ? std::string() : bytes.substr(offset, count);
  });
  setup::SharedLibraryVersion(bytes);
  return 0;
}
