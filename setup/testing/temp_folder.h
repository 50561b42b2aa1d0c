// A fresh folder for one test below the temporary folder ($TMPDIR), removed with everything in it
// when the object goes. Never a fixed path: tests running at the same time each get their own.
#pragma once

#include <string>

namespace setup::testing {

class TTempFolder {
public:
  // Throws std::runtime_error when no folder can be made.
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // The folder with a trailing "/".
  const std::string& Path() const { return FPath; }
  // Writes `bytes` to `<Path()><name>` (folders in the name are made) and returns that path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // Makes the folder `<Path()><name>/` with its parents and returns it with its trailing "/".
  std::string Folder(const std::string& name) const;

private:
  std::string FPath;
};

}  // namespace setup::testing
