#pragma once
// For tests: files made and read byte for byte, and the current folder changed for a while.
#include <filesystem>
#include <string>

namespace scrivet {

// The whole file as bytes ("" when it cannot be read).
std::string ReadBytes(const std::string& fileName);
// Writes `bytes` to `fileName`, replacing what it held.
void WriteBytes(const std::string& fileName, const std::string& bytes);
bool PathExists(const std::string& name);
// The names in `folder`, sorted, without "." and "..".
std::string ListFolder(const std::string& folder);

// Changes the current folder for its lifetime.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::string& folder);
  ~TCurrentFolder();
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  std::filesystem::path FPrevious;
};

}  // namespace scrivet
