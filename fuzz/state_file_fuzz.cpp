// The product state file of an installed product: the first byte chooses merging and keeping the
// component table, the rest is the file. What was loaded is saved in full and loads again.

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "setup/platform/environment.h"
#include "setup/runtime/state_file.h"
#include "setup/runtime/variable_manager.h"
#include "setup/testing/temp_folder.h"

namespace {

struct TState {
  setup::TVariableManager Variables{false};
  setup::TComponentLists Components;
  setup::TStringList PersistentNames;
  std::string PlatformSetting;
  std::string RecordedDataFolder;
  setup::TStateFileTarget Target{Variables, Components, PersistentNames, PlatformSetting, RecordedDataFolder, ""};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<setup::IEnvironment> environment = setup::CreateSystemEnvironment();
  if (size == 0) return 0;
  const bool merge = (data[0] & 1) != 0;
  const bool oldData = (data[0] & 2) != 0;
  fuzz::TMemoryFile file(data + 1, size - 1);
  TState loaded;
  setup::LoadStateFile(*environment, file.Path(), merge, oldData, loaded.Target);

  const setup::testing::TTempFolder scratch;
  const std::string saved = scratch.Path() + "product.dat";
  const setup::TStatus status = setup::SaveStateFile(*environment, saved, false, true, loaded.Target);
  fuzz::Check(status.Ok(), "a loaded state cannot be saved");
  TState again;
  setup::LoadStateFile(*environment, saved, false, false, again.Target);
  fuzz::Check(again.Components.Names.size() == loaded.Components.Names.size(),
              "a saved state loads with another number of components");
  return 0;
}
