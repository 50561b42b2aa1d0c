#pragma once
// For tests: a fresh temporary folder, removed with everything in it when the object goes; and
// small helpers to make and read files byte for byte.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace scrivet {

class TTestFolder {
 public:
  TTestFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/scrivet-test-XXXXXX";
    char* made = mkdtemp(pattern.data());
    FPath = made != nullptr ? made : "";
  }
  ~TTestFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
  }
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  // The folder, without trailing "/".
  const std::string& Path() const { return FPath; }
  // Full name of `name` inside the folder.
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

  // Writes `bytes` to `name` inside the folder; returns the full name.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string full = *this / name;
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }

 private:
  std::string FPath;
};

// The whole file as bytes ("" when it cannot be read).
inline std::string ReadBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` to `fileName`, replacing what it held.
inline void WriteBytes(const std::string& fileName, const std::string& bytes) {
  std::ofstream(fileName, std::ios::binary) << bytes;
}

inline bool PathExists(const std::string& name) { return std::filesystem::exists(name); }

// Changes the current folder for its lifetime.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::string& folder) : FPrevious(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~TCurrentFolder() {
    std::error_code error;
    std::filesystem::current_path(FPrevious, error);
  }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  std::filesystem::path FPrevious;
};

}  // namespace scrivet
