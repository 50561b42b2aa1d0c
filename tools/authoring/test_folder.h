/*
 * Creates a unique folder under /tmp with mkdtemp when constructed, and removes it with everything
 * in it when destroyed, ignoring any error. Path() ends with "/", so Write appends the name
 * directly, creates any parent folders, and writes the text in binary mode.
 */
#pragma once

// Test helper: a fresh temporary folder removed at the end of the test.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace setup::authoring {

class TTestFolder {
public:
  TTestFolder() {
    char pattern[] = "/tmp/authoringtest.XXXXXX";
    FPath = std::string(mkdtemp(pattern)) + "/";
  }
  ~TTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  // Copying is deleted because two copies would both remove the same folder.
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  const std::string& Path() const { return FPath; }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = FPath + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

private:
  std::string FPath;
};

}  // namespace setup::authoring
