// The INI reader of "Get INI File Settings" on any file: the input is the section name, a NUL,
// the key, a NUL, and the file's content.

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "setup/interpreter/commands_text_files.h"
#include "setup/platform/environment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string section, rest, key, content;
  fuzz::SplitAtNul(data, size, section, rest);
  fuzz::SplitAtNul(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(), key, content);
  fuzz::TMemoryFile file(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  static const std::unique_ptr<setup::IEnvironment> environment = setup::CreateSystemEnvironment();
  const std::string value = setup::ReadIniValue(*environment, file.Path(), section, key);
  fuzz::Check(value.size() <= 25999, "a value longer than the reader's limit");
  return 0;
}
