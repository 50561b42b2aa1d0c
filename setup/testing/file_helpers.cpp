/*
 * Helpers that read and write whole files in binary mode, so no newline translation happens, and
 * that check whether a path exists and list a folder in sorted order. Errors are reported through
 * the return value, except in WriteBytes, which throws.
 */
#include "setup/testing/file_helpers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace setup::testing {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened gives no characters here, so the result is the empty string.
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  // Errors from making the folders are ignored here; if the folders are missing, the stream below
  // cannot open and the check after close reports it.
  if (!parent.empty()) fs::create_directories(parent, ec);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  file.close();
  // close() flushes the buffer, so a write that fails only at the flush is also caught by this
  // check.
  if (!file) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing; any error gives
  // an unknown status, which exists() reports as false.
  return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error when opening the folder or moving to the next entry ends the loop, and the names
  // gathered so far are kept.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted to make listings comparable between
  // runs.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace setup::testing
