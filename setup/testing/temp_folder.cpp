/*
 * Implements TTempFolder on the system environment. The constructor claims a new, randomly named
 * folder under the temporary folder, Write and Folder create paths below it, and the destructor
 * removes the whole tree. FPath, set once with a trailing "/", is the state that every member
 * shares.
 */
#include "setup/testing/temp_folder.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "setup/platform/environment.h"
#include "setup/platform/shell_folders.h"
#include "setup/testing/file_helpers.h"

namespace setup::testing {

TTempFolder::TTempFolder() {
  std::unique_ptr<IEnvironment> environment = CreateSystemEnvironment();
  const std::string base = environment->Folders().Folder(TSpecialFolder::Temp);
  environment->CreateFolders(base);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The number has at most 12 decimal digits; names can still collide with those of other tests,
    // so up to 100 candidates are tried.
    const std::string candidate = base + "scrivet-test-" + std::to_string(random() % 1000000000000ULL);
    // Any failed creation, whether the name is taken or for another reason, moves on to the next
    // candidate; 0700 gives access only to the owner.
    if (environment->CreateFolder(candidate, 0700).Ok()) {
      FPath = candidate + "/";
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder in " + base);
}

TTempFolder::~TTempFolder() {
  std::unique_ptr<IEnvironment> environment = CreateSystemEnvironment();
  // Removal is tried up to three times, and a failure after that is dropped silently, since a
  // destructor must not throw.
  for (int pass = 0; pass < 3 && !environment->RemoveTree(FPath).Ok(); ++pass) {
  }
}

std::string TTempFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = FPath + name;
  // WriteBytes makes any folders named in `name` and throws std::runtime_error if the file cannot
  // be written.
  WriteBytes(path, bytes);
  return path;
}

std::string TTempFolder::Folder(const std::string& name) const {
  // WithTrailingSlash keeps the trailing-"/" promise whether or not `name` already ends in one.
  const std::string path = WithTrailingSlash(FPath + name);
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories reports no error for a folder that already exists, so asking twice for the
  // same folder succeeds.
  if (ec) throw std::runtime_error("cannot make " + path);
  return path;
}

}  // namespace setup::testing
