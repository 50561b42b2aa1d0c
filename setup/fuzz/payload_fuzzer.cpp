// A compiled-script payload as the engine finds it behind its image: loading, the command
// records, validation and the lookups of every command. Refusals are ESetupError.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSCRIVET_BUILD_FUZZERS=ON
//   cmake --build build-fuzz --target setup_payload_fuzzer && build-fuzz/bin/setup_payload_fuzzer -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "setup/runtime/variable_manager.h"
#include "setup/script/expression_evaluator.h"
#include "setup/script/script_model.h"
#include "setup/script/script_validation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace setup;
  try {
    TSetupScript script(LoadPayload(std::string_view(reinterpret_cast<const char*>(data), size)));
    TVariableManager variables(false);
    TStringList labels;
    ValidateScript(script, variables, labels, CheckExpressionSyntax);
    script.BuildLabelTable();
    for (int i = 0; i < script.CommandCount(); ++i) {
      script.Parameters(i);
      script.CommandHeader(i);
      script.SourceReference(i);
      script.LocalizeParameter(script.GetParameter(i, 1), script.Command(i).FIdentity, 1);
    }
  } catch (const ESetupError&) {
  }
  return 0;
}
