// libFuzzer harness for the installer's readers of outside text: installer command lines,
// property files, progress messages, manifests and journal records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/installer/manifest.h"
#include "setup/installer/operations.h"
#include "setup/installer/progress_message.h"
#include "setup/installer/property_set.h"
#include "setup/installer/record_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace setup::installer;
  if (auto items = ParseInstallerCommandLine(text)) {
    // What was read is written back the way the driver writes it, and reads the same.
    std::string line;
    for (const auto& [name, value] : *items) {
      std::string quoted;
      for (char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      line += name + "=\"" + quoted + "\" ";
    }
    auto again = ParseInstallerCommandLine(line);
    if (!again || *again != *items) __builtin_trap();
  }
  ParsePropertyFile(text);
  ParseProgressFields(text);
  TManifest manifest;
  if (ParseManifest(text, manifest)) {
    TManifest again;
    if (!ParseManifest(ManifestText(manifest), again) || ManifestText(again) != ManifestText(manifest))
      __builtin_trap();
  }
  for (const auto& record : ParseRecords(text)) {
    if (ParseRecords(RecordLine(record)) != std::vector<std::vector<std::string>>{record}) __builtin_trap();
    OperationFromRecord(record);
  }
  return 0;
}
