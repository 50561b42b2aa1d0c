// Comma text on any line: reading never fails, and the list read writes back to text that reads
// as the same list.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "setup/runtime/comma_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> items = setup::ParseCommaText(text);
  for (const std::string& item : items) fuzz::Check(item.find('\0') == std::string::npos, "an item holds a NUL");
  fuzz::Check(setup::ParseCommaText(setup::CommaTextOf(items)) == items, "written comma text reads differently");
  return 0;
}
