// wdm.lib on archive bytes: listing, extraction into a scratch folder, and the zip header check.
// Besides crashes it checks the library's promise that nothing leads out of the destination: no
// link written below it resolves to a place outside.

#include <cstdint>
#include <filesystem>
#include <string>

#include "archive/test_archives.h"
#include "archive/wdm_api.h"
#include "archive/zip_directory.h"
#include "fuzz/fuzz_support.h"

namespace {

void CheckEverythingInside(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path real = fs::canonical(root, error);
  if (error) return;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_symlink()) continue;
    std::error_code resolveError;
    const fs::path target = fs::weakly_canonical(it->path(), resolveError);
    if (resolveError) continue;  // a loop or a name too long resolves nowhere
    const std::string text = target.string();
    fuzz::Check(text.compare(0, real.string().size(), real.string()) == 0, "a link leads out: " + it->path().string());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  wdm::ZipDirectoryConsistent(size, [&](std::uint64_t offset, std::size_t length, std::string& out) {
    if (offset > bytes.size() || length > bytes.size() - offset) return false;
    out = bytes.substr(offset, length);
    return true;
  });

  fuzz::TMemoryFile file(data, size);
  TWdmListEntry* first = nullptr;
  int count = 0;
  const std::intptr_t handle =
      OpenListArchive(file.Path().c_str(), 0, nullptr, nullptr, nullptr, nullptr, "", &first, &count);
  if (handle != 0) {
    for (int i = 0; i < count; ++i) fuzz::Check(first[i].Name != nullptr, "a listed entry without name");
    CloseListArchive(handle);
  }

  const wdm_test::TTempFolder scratch;
  const std::string destination = scratch.Path() + "out/";
  ExtractArchive(file.Path().c_str(), 1, destination.c_str(), nullptr, 0, "", nullptr, nullptr, nullptr, nullptr);
  CheckEverythingInside(destination);
  return 0;
}
