/*
 * Finds a file's version text: from a record when one is given, else from the version resource of
 * a PE image, else from a shared-library file name reached by following links. The PE path reads
 * only through a range reader wrapped in TImage, which decodes little-endian numbers and fails on
 * any short read. Header fields give the section table and the resource address. FileOffset turns
 * addresses into file offsets, and DirectoryEntry walks three resource levels down to the data.
 * Counts read from the file are capped, so a damaged image cannot drive long loops.
 */
#include "setup/platform/file_version.h"

#include <vector>

#include "setup/platform/environment.h"

namespace setup {

namespace {

// Bounds of what is believed of a damaged image.
constexpr std::uint32_t kMostDirectoryEntries = 4096;
constexpr std::uint32_t kMostSections = 96;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::size_t kFixedFileInfoSize = 52;

// Holds a reference to the reader, so the reader must outlive the image.
class TImage {
public:
  explicit TImage(const TRangeReader& read) : FRead(read) {}

  bool U16(std::uint64_t offset, std::uint32_t& value) { return Number(offset, 2, value); }
  bool U32(std::uint64_t offset, std::uint32_t& value) { return Number(offset, 4, value); }
  std::string Bytes(std::uint64_t offset, std::uint32_t size) { return FRead(offset, size); }

private:
  // Little-endian: the bytes 0x34 0x12 give 0x1234. A short read returns false and leaves value
  // untouched.
  bool Number(std::uint64_t offset, std::uint32_t size, std::uint32_t& value) {
    const std::string bytes = FRead(offset, size);
    if (bytes.size() != size) return false;
    value = 0;
    for (std::uint32_t i = 0; i < size; ++i)
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return true;
  }

  const TRangeReader& FRead;
};

// One section-table entry: its relative virtual address, the size of its raw data, and where that
// data starts in the file.
struct TSection {
  std::uint32_t Address = 0;
  std::uint32_t RawSize = 0;
  std::uint32_t RawOffset = 0;
};

// The file offset of `count` bytes at the relative virtual address; nothing outside the sections.
std::optional<std::uint64_t> FileOffset(const std::vector<TSection>& sections, std::uint32_t address,
                                        std::uint32_t count) {
  // The first section that holds the whole range wins. For example, Address 0x1000, RawSize 0x200
  // and RawOffset 0x400 map address 0x1010 with count 16 to 0x410. The sums are 64-bit, so they
  // cannot wrap, and only raw data counts.
  for (const TSection& section : sections) {
    const std::uint64_t start = section.Address;
    if (address < start) continue;
    const std::uint64_t inside = address - start;
    if (inside + count > section.RawSize) continue;
    return section.RawOffset + inside;
  }
  return std::nullopt;
}

// The offset (from the resource section's start) of the first entry of the directory at
// `directory` whose id is `id` (any entry when `id` is empty); nothing when none.
std::optional<std::uint32_t> DirectoryEntry(TImage& image, std::uint64_t base, std::uint32_t directory,
                                            std::optional<std::uint32_t> id) {
  // The counts of named and numbered entries sit at +12 and +14, and the 8-byte entries start at
  // +16. With named 1 and numbered 2, entries at +16, +24 and +32 are read, up to 4096 in all.
  std::uint32_t named = 0;
  std::uint32_t numbered = 0;
  if (!image.U16(base + directory + 12, named) || !image.U16(base + directory + 14, numbered)) return std::nullopt;
  const std::uint32_t count = std::min(named + numbered, kMostDirectoryEntries);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entry = base + directory + 16 + 8ull * i;
    std::uint32_t name = 0;
    std::uint32_t target = 0;
    if (!image.U32(entry, name) || !image.U32(entry + 4, target)) return std::nullopt;
    // A set top bit marks a named entry, which never matches an id.
    if (id && ((name & 0x80000000u) != 0 || name != *id)) continue;
    // The raw target is returned; its top bit marks a subdirectory, which the caller checks.
    return target;
  }
  return std::nullopt;
}

std::string DottedVersion(std::uint32_t most, std::uint32_t least) {
  return std::to_string(most >> 16) + "." + std::to_string(most & 0xFFFF) + "." + std::to_string(least >> 16) + "." +
         std::to_string(least & 0xFFFF);
}

// "1.2" as "1.2.0.0"; a text that is not dot-separated numbers stays as it is.
std::string FourParts(const std::string& version) {
  std::size_t parts = 1;
  for (char c : version) {
    if (c == '.') ++parts;
    else if (c < '0' || c > '9') return version;
  }
  std::string result = version;
  for (; parts < 4; ++parts) result += ".0";
  return result;
}

// The text after the last '/', or the whole path when there is none.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> PeFileVersion(const TRangeReader& read) {
  TImage image(read);
  // The image must start with "MZ", and the 32-bit value at 0x3C locates the "PE\0\0" signature.
  if (image.Bytes(0, 2) != "MZ") return std::nullopt;
  std::uint32_t header = 0;
  if (!image.U32(0x3C, header) || image.Bytes(header, 4) != std::string("PE\0\0", 4)) return std::nullopt;
  std::uint32_t sectionCount = 0;
  std::uint32_t optionalSize = 0;
  std::uint32_t magic = 0;
  // The optional header starts at +24 and opens with the magic value; its size at +20 tells where
  // the section table starts.
  if (!image.U16(header + 6, sectionCount) || !image.U16(header + 20, optionalSize) ||
      !image.U16(header + 24, magic))
    return std::nullopt;
  const std::uint64_t optional = header + 24ull;
  std::uint64_t directories = 0;
  std::uint32_t directoryCount = 0;
  // Only these two magic values are accepted, and each has its own offsets for the directory count
  // and the directories.
  if (magic == 0x10B) {
    directories = optional + 96;
    if (!image.U32(optional + 92, directoryCount)) return std::nullopt;
  } else if (magic == 0x20B) {
    directories = optional + 112;
    if (!image.U32(optional + 108, directoryCount)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  std::uint32_t resources = 0;
  // Each directory entry is 8 bytes, so the resource entry sits at +16 and exists only when the
  // count exceeds 2. A zero address means there are no resources.
  if (directoryCount <= 2 || !image.U32(directories + 16, resources) || resources == 0) return std::nullopt;

  std::vector<TSection> sections;
  // Each section-table entry is 40 bytes, holding the address at +12, the raw size at +16 and the
  // raw offset at +20. At most 96 entries are read.
  const std::uint64_t table = optional + optionalSize;
  for (std::uint32_t i = 0; i < std::min(sectionCount, kMostSections); ++i) {
    const std::uint64_t at = table + 40ull * i;
    TSection section;
    if (!image.U32(at + 12, section.Address) ||
        !image.U32(at + 16, section.RawSize) || !image.U32(at + 20, section.RawOffset))
      return std::nullopt;
    sections.push_back(section);
  }
  // 16 bytes are needed for the resource directory's header.
  const std::optional<std::uint64_t> base = FileOffset(sections, resources, 16);
  if (!base) return std::nullopt;

  // Type RT_VERSION, then its first name, then its first language.
  std::optional<std::uint32_t> entry = DirectoryEntry(image, *base, 0, kRtVersion);
  for (int level = 0; level < 2; ++level) {
    // A set top bit means the low 31 bits give a subdirectory's offset; anything else ends the
    // walk.
    if (!entry || (*entry & 0x80000000u) == 0) return std::nullopt;
    entry = DirectoryEntry(image, *base, *entry & 0x7FFFFFFFu, std::nullopt);
  }
  // The last level must lead to a data entry, which holds the data's address and size.
  if (!entry || (*entry & 0x80000000u) != 0) return std::nullopt;
  std::uint32_t dataAddress = 0;
  std::uint32_t dataSize = 0;
  if (!image.U32(*base + *entry, dataAddress) || !image.U32(*base + *entry + 4, dataSize)) return std::nullopt;

  // VS_VERSIONINFO: three 16-bit fields, the key "VS_VERSION_INFO" in UTF-16, padding to four
  // bytes, then the fixed file information.
  constexpr std::uint32_t keyOffset = 6;
  constexpr char key[] = "VS_VERSION_INFO";
  // sizeof key is 16 because it counts the terminator, so 6 + 32 = 38 rounds up to 40, and 92
  // bytes are needed in all.
  constexpr std::uint32_t valueOffset = (keyOffset + 2 * sizeof key + 3) & ~3u;
  if (dataSize < valueOffset + kFixedFileInfoSize) return std::nullopt;
  const std::optional<std::uint64_t> info = FileOffset(sections, dataAddress, valueOffset + kFixedFileInfoSize);
  if (!info) return std::nullopt;
  std::uint32_t valueLength = 0;
  if (!image.U16(*info + 2, valueLength) || valueLength < kFixedFileInfoSize) return std::nullopt;
  const std::string keyBytes = image.Bytes(*info + keyOffset, 2 * sizeof key);
  // Each character must match with a zero high byte, and the terminator is checked too.
  for (std::size_t i = 0; i < sizeof key; ++i) {
    if (keyBytes.size() != 2 * sizeof key || keyBytes[2 * i] != key[i] || keyBytes[2 * i + 1] != 0) return std::nullopt;
  }
  std::uint32_t signature = 0;
  std::uint32_t most = 0;
  std::uint32_t least = 0;
  // After the signature, the file version's two halves sit at +8 and +12.
  if (!image.U32(*info + valueOffset, signature) || signature != kFixedFileInfoSignature ||
      !image.U32(*info + valueOffset + 8, most) || !image.U32(*info + valueOffset + 12, least))
    return std::nullopt;
  return DottedVersion(most, least);
}

std::optional<std::string> SharedLibraryVersion(const std::string& fileName) {
  const std::size_t so = fileName.find(".so.");
  // The name must start with "lib" and have ".so." after at least one more character, so
  // "lib.so.1" is refused.
  if (fileName.rfind("lib", 0) != 0 || so == std::string::npos || so <= 3) return std::nullopt;
  const std::string version = fileName.substr(so + 4);
  std::size_t parts = 1;
  bool digit = false;
  for (char c : version) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && digit) {
      ++parts;
      digit = false;
    } else {
      return std::nullopt;
    }
  }
  if (!digit || parts > 4) return std::nullopt;
  return FourParts(version);
}

std::string FileVersionOf(IEnvironment& environment, const std::string& path, IFileVersionRecords* records) {
  if (records != nullptr) {
    // An empty recorded version is ignored, and the file itself is examined.
    if (std::optional<std::string> recorded = records->RecordedVersion(path); recorded && !recorded->empty())
      return FourParts(*recorded);
  }
  if (!IsFile(environment, path)) return {};
  // The read status is not checked; TImage rejects any read that returns fewer bytes than asked.
  const TRangeReader read = [&](std::uint64_t offset, std::uint32_t size) {
    std::string bytes;
    environment.ReadFileRange(path, offset, size, bytes);
    return bytes;
  };
  if (std::optional<std::string> version = PeFileVersion(read)) return *version;
  // "libz.so.1" is a link to "libz.so.1.2.13": the name at the end of the links tells most.
  std::string name = path;
  // At most 40 links are followed. A relative target is resolved against the link's folder:
  // /usr/lib/libz.so.1 pointing to libz.so.1.2.13 becomes /usr/lib/libz.so.1.2.13.
  for (int step = 0; step < 40; ++step) {
    std::string target;
    if (!environment.ReadLink(name, target).Ok() || target.empty()) break;
    name = target[0] == '/' ? target : name.substr(0, name.rfind('/') + 1) + target;
  }
  std::optional<std::string> version = SharedLibraryVersion(FileNameOf(name));
  // When the final name gives no version, the given path's own name is tried. An empty result
  // means neither one gave a version.
  if (!version) version = SharedLibraryVersion(FileNameOf(path));
  return version.value_or("");
}

}  // namespace setup
