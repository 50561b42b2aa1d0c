// The registry store's key path parser on any path: the hive and key it splits off, the key names
// (never empty, never holding "\"), and the name folding, which changes the letters a-z only.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "setup/platform/registry_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  setup::THive hive{};
  std::string key;
  if (setup::SplitRegistryPath(path, hive, key))
    fuzz::Check(setup::HiveFromName(setup::HiveName(hive)) == hive, "a hive name that does not read back");
  for (const std::string& name : setup::SplitKeyPath(setup::SplitRegistryPath(path, hive, key) ? key : path)) {
    fuzz::Check(!name.empty() && name.find('\\') == std::string::npos, "an empty key name or one holding a backslash");
    const std::string folded = setup::FoldRegistryName(name);
    fuzz::Check(folded.size() == name.size() && setup::SameRegistryName(folded, name), "folding changes more than letters");
  }
  return 0;
}
