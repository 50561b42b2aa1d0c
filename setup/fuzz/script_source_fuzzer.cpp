// The script source of a setup project as an author writes it: parsing, the authoring checks,
// compiling and the engine's validation. Refusals are EAuthoringError; anything else is a fault.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSCRIVET_BUILD_FUZZERS=ON
//   cmake --build build-fuzz --target setup_script_source_fuzzer && build-fuzz/bin/setup_script_source_fuzzer -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/authoring/authoring_error.h"
#include "tools/authoring/fresh_identity.h"
#include "tools/authoring/script_compiler.h"
#include "tools/authoring/script_source.h"
#include "tools/authoring/source_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace setup::authoring;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<TSourceCommand> commands = ParseScriptSource(text, "fuzz.script");
    TSetupProject project;
    project.FPluginCommands = {"My Plugin"};
    CheckScriptSource(commands, project, "fuzz.script");
    TFreshIdentity identities;
    const setup::TScriptLists lists = CompileScript(project, commands, "fuzz.script", identities);
    ValidateCompiledScript(lists, commands, "fuzz.script");
  } catch (const EAuthoringError&) {
  }
  return 0;
}
