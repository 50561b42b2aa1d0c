// RTF content files of rich edits (readme and licence texts).

#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/dialogs/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string rtf(reinterpret_cast<const char*>(data), size);
  setup::ParseRtf(rtf).PlainText();
  return 0;
}
