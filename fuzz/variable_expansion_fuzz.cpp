// Variable expansion on any text with any variables: the input is lines NAME=value (up to the
// first empty line), then the text to expand. Self-references and cycles must end.

#include <cstdint>
#include <string>

#include "setup/runtime/comma_text.h"
#include "setup/runtime/variable_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  setup::TVariableManager store(true);
  std::size_t at = 0;
  int defined = 0;
  while (at < input.size() && defined < 16) {
    const std::size_t end = input.find('\n', at);
    const std::string line = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? input.size() : end + 1;
    if (line.empty()) break;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    store.SetValue(line.substr(0, equals), line.substr(equals + 1));
    ++defined;
  }
  const std::string text = input.substr(at);
  store.Expand(text);
  store.ExpandQuoted(text);
  store.ExpandPath(text);
  store.ReadVariable(text);
  setup::ParseCommaText(store.SaveVariables());
  return 0;
}
