#pragma once

// A zip archive keeps each entry's name, method and (unless sizes follow the data) checksum and
// sizes twice: in the central directory and in the entry's local header. The reader takes the name
// from the local header and the checksum from the central directory, so a damaged name in either
// place would otherwise unpack a file under a wrong name. This check compares both copies.

#include <cstdint>
#include <functional>
#include <string>

namespace wdm {

// Reads `size` bytes at `offset` into `bytes`; false when the archive is shorter.
using TReadAt = std::function<bool(std::uint64_t offset, std::size_t size, std::string& bytes)>;

// True when the archive of `archiveSize` bytes ends with an end-of-central-directory record
// (zip64 too) that fills the archive to its last byte, the central directory holds exactly the
// entries it announces, and every entry's local header carries the same name, flags and method
// (and, when they are not deferred to after the data, the same checksum and sizes), and no link
// entry is compressed (zip writers store link targets as they are).
// Leading bytes before the archive (a self-extracting stub) are allowed.
bool ZipDirectoryConsistent(std::uint64_t archiveSize, const TReadAt& readAt);

}  // namespace wdm
