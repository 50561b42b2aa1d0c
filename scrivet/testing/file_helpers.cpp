/*
 * Small file and folder helpers for tests built on iostreams and std::filesystem.
 */
#include "scrivet/testing/file_helpers.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace scrivet {

std::string ReadBytes(const std::string& fileName) {
  // If the file cannot be opened, the stream iterator starts at end and the result is "".
  std::ifstream in(fileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& fileName, const std::string& bytes) {
  std::ofstream(fileName, std::ios::binary) << bytes;
}

bool PathExists(const std::string& name) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link still counts as existing. An error
  // yields false.
  return std::filesystem::exists(std::filesystem::symlink_status(name, error));
}

std::string ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened sets error and iterates nothing, giving "". Names are sorted
  // bytewise and joined by single spaces.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;
  return listing;
}

TCurrentFolder::TCurrentFolder(const std::string& folder) : FPrevious(std::filesystem::current_path()) {
  // The throwing overload is used, so a bad folder fails construction.
  std::filesystem::current_path(folder);
}

TCurrentFolder::~TCurrentFolder() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::current_path(FPrevious, error);
}

}  // namespace scrivet
