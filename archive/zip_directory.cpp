#include "archive/zip_directory.h"

#include <algorithm>

namespace wdm {

namespace {

constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr std::uint32_t CentralSignature = 0x02014b50;
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t EndSize = 22;
constexpr std::size_t Zip64EndSize = 56;
constexpr std::size_t Zip64LocatorSize = 20;
constexpr std::uint32_t Unknown32 = 0xFFFFFFFF;

std::uint64_t Little(const std::string& bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}
std::uint32_t U16(const std::string& bytes, std::size_t at) { return static_cast<std::uint32_t>(Little(bytes, at, 2)); }
std::uint32_t U32(const std::string& bytes, std::size_t at) { return static_cast<std::uint32_t>(Little(bytes, at, 4)); }
std::uint64_t U64(const std::string& bytes, std::size_t at) { return Little(bytes, at, 8); }

// Where the central directory lies and how many entries it announces.
struct TDirectory {
  std::uint64_t FStart = 0;   // file offset of the first central header
  std::uint64_t FSize = 0;
  std::uint64_t FCount = 0;
  std::uint64_t FShift = 0;   // bytes in front of the archive proper (stored offsets + shift = file offsets)
  bool FZip64 = false;
};

// The end record whose comment reaches exactly to the end of the file.
bool FindEnd(std::uint64_t archiveSize, const TReadAt& readAt, std::uint64_t& endAt, std::string& end) {
  if (archiveSize < EndSize) return false;
  const std::uint64_t tailSize = std::min<std::uint64_t>(archiveSize, EndSize + 0xFFFF);
  std::string tail;
  if (!readAt(archiveSize - tailSize, static_cast<std::size_t>(tailSize), tail) || tail.size() != tailSize) return false;
  for (std::size_t at = tail.size() - EndSize + 1; at-- > 0;) {
    if (U32(tail, at) != EndSignature) continue;
    if (at + EndSize + U16(tail, at + 20) != tail.size()) continue;
    endAt = archiveSize - tailSize + at;
    end = tail.substr(at, EndSize);
    return true;
  }
  return false;
}

bool LocateDirectory(std::uint64_t archiveSize, const TReadAt& readAt, TDirectory& directory) {
  std::uint64_t endAt = 0;
  std::string end;
  if (!FindEnd(archiveSize, readAt, endAt, end)) return false;
  if (U16(end, 4) != 0 || U16(end, 6) != 0 || U16(end, 8) != U16(end, 10)) return false;  // one disk only
  std::uint64_t count = U16(end, 10);
  std::uint64_t size = U32(end, 12);
  std::uint64_t offset = U32(end, 16);
  std::uint64_t directoryEnd = endAt;

  std::string locator;
  const bool zip64 = endAt >= Zip64LocatorSize + Zip64EndSize &&
                     readAt(endAt - Zip64LocatorSize, Zip64LocatorSize, locator) &&
                     locator.size() == Zip64LocatorSize && U32(locator, 0) == Zip64LocatorSignature;
  if (zip64) {
    if (U32(locator, 4) != 0 || U32(locator, 16) != 1) return false;
    const std::uint64_t locatorAt = endAt - Zip64LocatorSize;
    // The record ends where its locator begins. Its stored offset does not count bytes in front of
    // the archive; without such bytes (or without extensible data) it is found from either side.
    std::string record;
    std::uint64_t recordAt = U64(locator, 8);
    auto recordFits = [&](std::uint64_t at) {
      return at <= locatorAt - Zip64EndSize && readAt(at, Zip64EndSize, record) && record.size() == Zip64EndSize &&
             U32(record, 0) == Zip64EndSignature && U64(record, 4) == locatorAt - at - 12;
    };
    if (!recordFits(recordAt)) {
      recordAt = locatorAt - Zip64EndSize;
      if (!recordFits(recordAt)) return false;
    }
    if (U32(record, 16) != 0 || U32(record, 20) != 0 || U64(record, 24) != U64(record, 32)) return false;
    count = U64(record, 32);
    size = U64(record, 40);
    offset = U64(record, 48);
    directoryEnd = recordAt;
  } else if (count == 0xFFFF || size == Unknown32 || offset == Unknown32) {
    return false;  // a zip64 archive without its zip64 records
  }
  if (size > directoryEnd) return false;
  directory.FStart = directoryEnd - size;
  if (offset > directory.FStart) return false;
  directory.FShift = directory.FStart - offset;
  directory.FSize = size;
  directory.FCount = count;
  directory.FZip64 = zip64;
  return true;
}

// The zip64 extra field of a central header supplies, in this order, the values stored as
// 0xFFFFFFFF: uncompressed size, compressed size, local header offset.
bool Zip64Values(const std::string& extra, bool needUncompressed, bool needCompressed, bool needOffset,
                 std::uint64_t& uncompressed, std::uint64_t& compressed, std::uint64_t& offset) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint32_t id = U16(extra, at);
    const std::size_t length = U16(extra, at + 2);
    if (at + 4 + length > extra.size()) return false;
    if (id == 0x0001) {
      std::size_t field = at + 4;
      const std::size_t fieldEnd = at + 4 + length;
      auto take = [&](bool needed, std::uint64_t& value) {
        if (!needed) return true;
        if (field + 8 > fieldEnd) return false;
        value = U64(extra, field);
        field += 8;
        return true;
      };
      return take(needUncompressed, uncompressed) && take(needCompressed, compressed) && take(needOffset, offset);
    }
    at += 4 + length;
  }
  return !needUncompressed && !needCompressed && !needOffset;
}

}  // namespace

bool ZipDirectoryConsistent(std::uint64_t archiveSize, const TReadAt& readAt) {
  TDirectory directory;
  if (!LocateDirectory(archiveSize, readAt, directory)) return false;
  std::string central;
  if (directory.FSize > 0 &&
      (!readAt(directory.FStart, static_cast<std::size_t>(directory.FSize), central) || central.size() != directory.FSize))
    return false;

  // Every central header up to the end of the directory. Some writers without zip64 records keep
  // only the low 16 bits of a larger count.
  std::size_t at = 0;
  std::uint64_t index = 0;
  for (; at < central.size(); ++index) {
    if (at + CentralHeaderSize > central.size() || U32(central, at) != CentralSignature) return false;
    const std::uint32_t flags = U16(central, at + 8);
    const std::uint32_t method = U16(central, at + 10);
    const std::uint32_t crc = U32(central, at + 16);
    std::uint64_t compressed = U32(central, at + 20);
    std::uint64_t uncompressed = U32(central, at + 24);
    const std::size_t nameLength = U16(central, at + 28);
    const std::size_t extraLength = U16(central, at + 30);
    const std::size_t commentLength = U16(central, at + 32);
    if (U16(central, at + 34) != 0 && U16(central, at + 34) != 0xFFFF) return false;
    std::uint64_t offset = U32(central, at + 42);
    const std::size_t next = at + CentralHeaderSize + nameLength + extraLength + commentLength;
    if (next > central.size()) return false;
    // Zip writers store a link's target uncompressed; a compressed "link" is a file whose type
    // bits were damaged (the type is kept in the central directory only).
    const bool unixHost = (U16(central, at + 4) >> 8) == 3;
    const std::uint32_t mode = U32(central, at + 38) >> 16;
    if (unixHost && (mode & 0170000) == 0120000 && method != 0) return false;
    const std::string name = central.substr(at + CentralHeaderSize, nameLength);
    const std::string extra = central.substr(at + CentralHeaderSize + nameLength, extraLength);
    const bool sizesInZip64 = compressed == Unknown32 || uncompressed == Unknown32;
    if (!Zip64Values(extra, uncompressed == Unknown32, compressed == Unknown32, offset == Unknown32, uncompressed,
                     compressed, offset))
      return false;
    at = next;

    const std::uint64_t localAt = directory.FShift + offset;
    if (localAt > directory.FStart || directory.FStart - localAt < LocalHeaderSize + nameLength) return false;
    std::string local;
    if (!readAt(localAt, LocalHeaderSize + nameLength, local) || local.size() != LocalHeaderSize + nameLength)
      return false;
    if (U32(local, 0) != LocalSignature || U16(local, 6) != flags || U16(local, 8) != method ||
        U16(local, 26) != nameLength || local.compare(LocalHeaderSize, nameLength, name) != 0)
      return false;
    // Without a data descriptor (flag bit 3) the local header repeats checksum and sizes; zip64
    // sizes sit in its extra field instead and are checked by the reader against the data.
    if ((flags & 0x08) == 0) {
      const std::uint32_t localCrc = U32(local, 14);
      const std::uint32_t localCompressed = U32(local, 18);
      const std::uint32_t localUncompressed = U32(local, 22);
      if (localCrc != 0 && localCrc != crc) return false;
      if (!sizesInZip64 && localCompressed != Unknown32 && localUncompressed != Unknown32 &&
          (localCompressed != 0 || localUncompressed != 0) &&
          (localCompressed != compressed || localUncompressed != uncompressed))
        return false;
    }
  }
  return index == directory.FCount || (!directory.FZip64 && index > 0xFFFF && index % 0x10000 == directory.FCount);
}

}  // namespace wdm
