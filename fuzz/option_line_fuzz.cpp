// Scrivet's parameter line parser on any line: the one-pass parameter list must give the same
// texts as counting and taking the parameters one by one.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scrivet/engine/option_line_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scrivet::OptionLine.assign(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> params = scrivet::OptionLineParams();
  const int count = scrivet::OptionLineParamCount();
  fuzz::Check(count == static_cast<int>(params.size()), "parameter count differs from the parameter list");
  for (int i = 1; i <= count && i <= 64; ++i)
    fuzz::Check(scrivet::OptionLineParamStr(i) == params[static_cast<std::size_t>(i - 1)], "parameter text differs");
  fuzz::Check(scrivet::OptionLineParamStr(count + 1).empty(), "a parameter beyond the count");
  for (const std::string& param : params) scrivet::IsParameterSwitch(param);
  return 0;
}
