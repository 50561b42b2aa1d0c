/*
 * Finds where the ELF image in a file ends, so that bytes appended behind it can be located.
 * ImageEnd checks the identification bytes, picks the 32- or 64-bit field layout and the byte
 * order, and reads the header. It then walks the program header table and the section header
 * table, raising the end to cover each table and every segment or section that has file contents.
 * Every range is checked against the file size, and any failed read or range past the file gives
 * nothing. The two public functions differ only in the read callback they hand to ImageEnd: one
 * reads through IEnvironment::ReadFileRange, the other copies from a view in memory.
 */
#include "setup/platform/elf_image.h"

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "setup/platform/environment.h"

namespace setup {
namespace {

// Reads ELF fields in the file's own byte order; `read(offset, size, buffer)` fills the buffer with
// exactly `size` bytes of the file or fails.
class TElfReader {
public:
  using TRead = std::function<bool(std::uint64_t offset, std::size_t size, void* buffer)>;
  // FRead keeps a reference to the callback, so the reader must not outlive the TRead it was built
  // from; the readers in ImageEnd live only within that call.
  TElfReader(const TRead& read, bool bigEndian) : FRead(read), FBigEndian(bigEndian) {}

  bool Read(std::uint64_t offset, void* buffer, std::size_t size) const {
    return FRead(offset, size, buffer);
  }

  // Assembles `size` bytes into one value, most significant byte first. Big-endian takes the bytes
  // in order, little-endian from the last one back, so bytes 34 12 with size 2 little-endian give
  // 0x1234.
  std::uint64_t Field(const unsigned char* data, std::size_t size) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      std::size_t index = FBigEndian ? i : size - 1 - i;
      value = (value << 8) | data[index];
    }
    return value;
  }

private:
  const TRead& FRead;
  bool FBigEndian;
};

// Offsets and sizes of the header fields that matter, for one ELF class.
struct TLayout {
  // Every offset comes from offsetof on the <elf.h> structs, so fields are taken from the raw
  // bytes at the right place whatever the host's own byte order.
  std::size_t HeaderSize, PhOff, ShOff, WordSize;  // WordSize: size of an offset or size field
  std::size_t PhEntSizeAt, PhNumAt, ShEntSizeAt, ShNumAt;
  std::size_t PhTypeAt, PhOffsetAt, PhFileSizeAt;
  std::size_t ShTypeAt, ShOffsetAt, ShSizeAt;
};

constexpr TLayout kLayout32{sizeof(Elf32_Ehdr), offsetof(Elf32_Ehdr, e_phoff), offsetof(Elf32_Ehdr, e_shoff), 4,
                            offsetof(Elf32_Ehdr, e_phentsize), offsetof(Elf32_Ehdr, e_phnum),
                            offsetof(Elf32_Ehdr, e_shentsize), offsetof(Elf32_Ehdr, e_shnum),
                            offsetof(Elf32_Phdr, p_type), offsetof(Elf32_Phdr, p_offset),
                            offsetof(Elf32_Phdr, p_filesz), offsetof(Elf32_Shdr, sh_type),
                            offsetof(Elf32_Shdr, sh_offset), offsetof(Elf32_Shdr, sh_size)};
constexpr TLayout kLayout64{sizeof(Elf64_Ehdr), offsetof(Elf64_Ehdr, e_phoff), offsetof(Elf64_Ehdr, e_shoff), 8,
                            offsetof(Elf64_Ehdr, e_phentsize), offsetof(Elf64_Ehdr, e_phnum),
                            offsetof(Elf64_Ehdr, e_shentsize), offsetof(Elf64_Ehdr, e_shnum),
                            offsetof(Elf64_Phdr, p_type), offsetof(Elf64_Phdr, p_offset),
                            offsetof(Elf64_Phdr, p_filesz), offsetof(Elf64_Shdr, sh_type),
                            offsetof(Elf64_Shdr, sh_offset), offsetof(Elf64_Shdr, sh_size)};

std::optional<std::uint64_t> ImageEnd(const TElfReader::TRead& read, std::uint64_t fileSize) {
  unsigned char ident[EI_NIDENT];
  // The identification bytes are single bytes, so the byte order of this probe does not matter.
  TElfReader probe(read, false);
  if (!probe.Read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return std::nullopt;
  const TLayout* layout;
  if (ident[EI_CLASS] == ELFCLASS32)
    layout = &kLayout32;
  else if (ident[EI_CLASS] == ELFCLASS64)
    layout = &kLayout64;
  else
    return std::nullopt;
  // Only the two defined byte orders are accepted; any other value means the file is not well
  // formed.
  if (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB) return std::nullopt;
  TElfReader reader(read, ident[EI_DATA] == ELFDATA2MSB);

  std::vector<unsigned char> header(layout->HeaderSize);
  if (!reader.Read(0, header.data(), header.size())) return std::nullopt;
  const std::size_t w = layout->WordSize;
  const std::uint64_t phOff = reader.Field(&header[layout->PhOff], w);
  const std::uint64_t shOff = reader.Field(&header[layout->ShOff], w);
  // Entry sizes and counts are 2-byte fields in both classes, so each size times count product
  // below stays under 2^32.
  const std::uint64_t phEntSize = reader.Field(&header[layout->PhEntSizeAt], 2);
  const std::uint64_t phNum = reader.Field(&header[layout->PhNumAt], 2);
  const std::uint64_t shEntSize = reader.Field(&header[layout->ShEntSizeAt], 2);
  const std::uint64_t shNum = reader.Field(&header[layout->ShNumAt], 2);

  // The end starts after the header itself, so an image with neither table ends at 52 or 64 bytes.
  std::uint64_t end = layout->HeaderSize;
  auto extend = [&](std::uint64_t offset, std::uint64_t size) -> bool {
    // Written as a subtraction so that offset + size cannot overflow. With a file of 220 bytes,
    // offset 100 and size 120 pass and set the end to 220, while size 121 fails.
    if (offset > fileSize || size > fileSize - offset) return false;  // reaches past the file
    end = std::max(end, offset + size);
    return true;
  };

  if (phNum > 0) {
    // Each entry must reach at least to the end of p_filesz so that the field reads from `entry`
    // stay inside it. The table itself also counts toward the end.
    if (phEntSize < layout->PhFileSizeAt + w || !extend(phOff, phEntSize * phNum)) return std::nullopt;
    std::vector<unsigned char> entry(phEntSize);
    for (std::uint64_t i = 0; i < phNum; ++i) {
      if (!reader.Read(phOff + i * phEntSize, entry.data(), entry.size())) return std::nullopt;
      const std::uint64_t offset = reader.Field(&entry[layout->PhOffsetAt], w);
      const std::uint64_t size = reader.Field(&entry[layout->PhFileSizeAt], w);
      // Segments with no file bytes are skipped, so their offset is neither checked nor counted.
      if (size > 0 && !extend(offset, size)) return std::nullopt;
    }
  }
  if (shNum > 0) {
    if (shEntSize < layout->ShSizeAt + w || !extend(shOff, shEntSize * shNum)) return std::nullopt;
    std::vector<unsigned char> entry(shEntSize);
    for (std::uint64_t i = 0; i < shNum; ++i) {
      if (!reader.Read(shOff + i * shEntSize, entry.data(), entry.size())) return std::nullopt;
      const std::uint64_t type = reader.Field(&entry[layout->ShTypeAt], 4);
      // NOBITS sections take no space in the file and a NULL section has no contents, so neither
      // moves the end. For example, a NOBITS entry at offset 100 of size 5000 is skipped.
      if (type == SHT_NOBITS || type == SHT_NULL) continue;
      const std::uint64_t offset = reader.Field(&entry[layout->ShOffsetAt], w);
      const std::uint64_t size = reader.Field(&entry[layout->ShSizeAt], w);
      if (size > 0 && !extend(offset, size)) return std::nullopt;
    }
  }
  return end;
}

}  // namespace

std::optional<std::uint64_t> ElfImageEnd(IEnvironment& environment, const std::string& path) {
  const TFileInfo info = environment.FileInfo(path);
  // Only a regular file, with links followed, is read, and its size bounds every range that
  // ImageEnd checks.
  if (info.Kind != TFileKind::File) return std::nullopt;
  const TElfReader::TRead read = [&](std::uint64_t offset, std::size_t size, void* buffer) {
    std::string bytes;
    // ReadFileRange returns fewer bytes at the end of the file, so a short result counts as a
    // failed read.
    if (!environment.ReadFileRange(path, offset, size, bytes).Ok() || bytes.size() != size) return false;
    std::memcpy(buffer, bytes.data(), size);
    return true;
  };
  return ImageEnd(read, info.Size);
}

std::optional<std::uint64_t> ElfImageEndOfBytes(std::string_view image) {
  const TElfReader::TRead read = [&](std::uint64_t offset, std::size_t size, void* buffer) {
    // Uses the same overflow-free bounds check as ImageEnd; `image` must stay valid for the whole
    // call.
    if (offset > image.size() || size > image.size() - offset) return false;
    std::memcpy(buffer, image.data() + offset, size);
    return true;
  };
  return ImageEnd(read, image.size());
}

}  // namespace setup
