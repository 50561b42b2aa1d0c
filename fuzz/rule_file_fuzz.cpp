// Rule files of dialogs.

#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/dialogs/form_parser.h"
#include "setup/dialogs/rule_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Only EFormError counts as a refused file; any other exception leaves the harness and ends the
  // process through std::terminate, which the fuzzer records as a crash.
  try {
    setup::ParseRuleFile(text, "Fuzz.dfm.wdmf");
  } catch (const setup::EFormError&) {
  }
  return 0;
}
