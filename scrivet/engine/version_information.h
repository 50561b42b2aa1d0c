#pragma once
// VersionInformation: the program file's version values. They are compiled into the program from
// the build's project version; FileVersionInformation copies them into the ten entries.
#include <string>

namespace scrivet {

struct TVersionValues {
  std::string CompanyName;
  std::string FileDescription;
  std::string FileVersion;
  std::string InternalName;
  std::string LegalCopyright;
  std::string LegalTrademarks;
  std::string OriginalFilename;
  std::string ProductName;
  std::string ProductVersion;
  std::string Comments;
};

// The values read by the latest FileVersionInformation (all empty before).
extern TVersionValues VersionValues;

// Clears the ten values, then fills them with the version of the program `programFile` (the
// program's own file; the values are those compiled in).
void FileVersionInformation(const std::string& programFile);

// The project version the program was built from, for example "1.0.0".
const char* CompiledVersion();

}  // namespace scrivet
