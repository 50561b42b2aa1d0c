// Byte-for-byte file access for tests: what a test reads is exactly what the engine wrote.
#pragma once

#include <string>
#include <vector>

namespace setup::testing {

// The whole file; empty when it cannot be read (FileExists tells the two apart).
std::string ReadBytes(const std::string& path);
// Replaces the file with `bytes`, making its folders; throws std::runtime_error when it cannot.
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in a folder (files, folders and links), sorted; empty when it cannot be listed.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace setup::testing
