// RTF content files of rich edits (readme and licence texts).
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSCRIVET_BUILD_FUZZERS=ON
//   cmake --build build-fuzz --target setup_rich_text_fuzzer
//   build-fuzz/bin/setup_rich_text_fuzzer -max_total_time=60 new-corpus setup/dialogs/fuzz/corpus/rich_text

#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/dialogs/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string rtf(reinterpret_cast<const char*>(data), size);
  setup::ParseRtf(rtf).PlainText();
  return 0;
}
