// The version of a file, as a dotted version of four decimal parts ("2.15.3.0").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace setup {

class IEnvironment;

// Reads at most `size` bytes from `offset`; fewer at the end.
using TRangeReader = std::function<std::string(std::uint64_t offset, std::uint32_t size)>;

// The file version of the fixed information in the version resource of a PE image (an .exe or
// .dll); nothing when the bytes are no such image or it has no version resource.
std::optional<std::string> PeFileVersion(const TRangeReader& read);

// The version in a shared library's name, "libNAME.so.X[.Y[.Z[.W]]]" (numbers only), with the
// missing parts 0; nothing for other names.
std::optional<std::string> SharedLibraryVersion(const std::string& fileName);

// Versions known from elsewhere than the file itself (the installer's records of the files it
// installed).
class IFileVersionRecords {
public:
  virtual ~IFileVersionRecords() = default;
  virtual std::optional<std::string> RecordedVersion(const std::string& path) = 0;
};

// The version of the file at `path`: the record's (when `records` is given and knows the file),
// else the PE image's, else the version in the library name of the file or of the file its links
// lead to; empty when the file has none.
std::string FileVersionOf(IEnvironment& environment, const std::string& path, IFileVersionRecords* records);

}  // namespace setup
