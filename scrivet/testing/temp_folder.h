#pragma once
// For tests: a fresh folder under the system's temporary folder ($TMPDIR when set), removed with
// everything in it when the object goes.
#include <string>

namespace scrivet {

class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // The folder, without trailing "/".
  const std::string& Path() const { return FPath; }
  // Full name of `name` inside the folder.
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }
  // Writes `bytes` to `name` inside the folder (its subfolders are made); returns the full name.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string FPath;
};

}  // namespace scrivet
