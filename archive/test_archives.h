#pragma once

// Test helper: writes small archives with libarchive's writer, hostile ones included.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wdm_test {

struct TTestEntry {
  enum TKind { File, Folder, SymbolicLink, HardLink };
  TTestEntry(std::string name, std::string content = "", TKind kind = File, std::string link = "")
      : Name(std::move(name)), Content(std::move(content)), Kind(kind), Link(std::move(link)) {}
  std::string Name;
  std::string Content;  // file contents
  TKind Kind = File;
  std::string Link;     // target of a symbolic or hard link
};

// Format "zip" (zip with deflate; encrypted with traditional zip encryption when a password is
// given) or "tar" (POSIX pax). Throws std::runtime_error on failure.
void WriteTestArchive(const std::string& path, const std::string& format,
                      const std::vector<TTestEntry>& entries, const std::string& password = "");

// A zip whose entries are stored (not compressed) and whose headers declare `DeclaredSize` as the
// unpacked size of each file instead of its real length: the headers of a zip bomb. A declared size
// of 4 GiB or more is written as zip64. Both copies of every header agree.
struct TStoredEntry {
  std::string Name;
  std::string Data;
  std::uint64_t DeclaredSize = 0;
};
void WriteStoredZip(const std::string& path, const std::vector<TStoredEntry>& entries);

// A fresh temporary folder (with trailing "/"), removed by the destructor.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

std::string ReadFileText(const std::string& path);
bool PathExists(const std::string& path);  // lstat: links count even when dangling

}  // namespace wdm_test
