// The language file of the built-in messages (the bytes behind the archive library's image): the
// input is the language to choose, a NUL, and the file. Loading never fails on a file that opens.

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "setup/platform/environment.h"
#include "setup/runtime/builtin_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<setup::IEnvironment> environment = setup::CreateSystemEnvironment();
  std::string language, content;
  fuzz::SplitAtNul(data, size, language, content);
  fuzz::TMemoryFile file(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  setup::TBuiltInMessages messages;
  fuzz::Check(messages.LoadFile(*environment, file.Path(), language), "a language file that opens was refused");
  return 0;
}
