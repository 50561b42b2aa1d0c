// Rule files of dialogs.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSCRIVET_BUILD_FUZZERS=ON
//   cmake --build build-fuzz --target setup_dialog_rules_fuzzer
//   build-fuzz/bin/setup_dialog_rules_fuzzer -max_total_time=60 new-corpus setup/dialogs/fuzz/corpus/dialog_rules

#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/dialogs/form_parser.h"
#include "setup/dialogs/rule_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    setup::ParseRuleFile(text, "Fuzz.dfm.wdmf");
  } catch (const setup::EFormError&) {
  }
  return 0;
}
