#include "setup/platform/elf_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "setup/platform/environment.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/temp_folder.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

class ElfImageTest : public ::testing::Test {
protected:
  void SetUp() override { FImage = testing::ReadBytes("/proc/self/exe"); }
  std::string Write(const std::string& name, const std::string& bytes) { return FTemp.Write(name, bytes); }
  // The end read through the environment; the reader of bytes in memory must find the same.
  std::optional<std::uint64_t> ElfImageEnd(const std::string& path) {
    const std::optional<std::uint64_t> end = setup::ElfImageEnd(*FEnvironment, path);
    EXPECT_EQ(ElfImageEndOfBytes(testing::ReadBytes(path)), end) << path;
    return end;
  }
  testing::TTempFolder FTemp;
  std::unique_ptr<IEnvironment> FEnvironment = CreateSystemEnvironment();
  std::string FImage;
};

TEST_F(ElfImageTest, BuiltBinaryEndsAtItsFileSize) {
  ASSERT_GT(FImage.size(), 64u);
  std::optional<std::uint64_t> end = ElfImageEnd("/proc/self/exe");
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, FImage.size());
}

TEST_F(ElfImageTest, AppendedBytesLieBehindTheImage) {
  std::string path = Write("engine", FImage + std::string("PAYLOAD\0\r\n", 10));
  std::optional<std::uint64_t> end = ElfImageEnd(path);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, FImage.size());
}

TEST_F(ElfImageTest, SharedLibraryOfTheSystem) {
  // Any shared object the test links against is an ELF image without appended data.
  for (const char* candidate : {"/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6"}) {
    if (!fs::exists(candidate)) continue;
    std::optional<std::uint64_t> end = ElfImageEnd(candidate);
    ASSERT_TRUE(end.has_value()) << candidate;
    EXPECT_EQ(*end, fs::file_size(candidate)) << candidate;
    return;
  }
  GTEST_SKIP() << "no libc.so.6 found";
}

// A hand-made 32-bit big-endian image: header, one program header, a segment of 16 bytes, then
// the section header table (a null section, the segment's section, a NOBITS section) and, when
// `lateSection` is set, one more section whose contents lie behind the table.
std::string BigEndianImage32(bool lateSection) {
  std::string bytes(lateSection ? 290 : 220, '\0');
  auto put = [&](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
  };
  bytes.replace(0, 4, "\x7f" "ELF");
  bytes[4] = 1;  // ELFCLASS32
  bytes[5] = 2;  // ELFDATA2MSB
  bytes[6] = 1;
  put(16, 2, 2);    // ET_EXEC
  put(28, 52, 4);   // e_phoff
  put(32, 100, 4);  // e_shoff
  put(40, 52, 2);   // e_ehsize
  put(42, 32, 2);   // e_phentsize
  put(44, 1, 2);    // e_phnum
  put(46, 40, 2);   // e_shentsize
  put(48, lateSection ? 4 : 3, 2);  // e_shnum
  put(52 + 0, 1, 4);    // PT_LOAD
  put(52 + 4, 84, 4);   // p_offset
  put(52 + 16, 16, 4);  // p_filesz
  auto section = [&](int index, std::uint32_t type, std::uint32_t offset, std::uint32_t size) {
    std::size_t at = 100 + 40 * index;
    put(at + 4, type, 4);
    put(at + 16, offset, 4);
    put(at + 20, size, 4);
  };
  section(1, 1, 84, 16);     // SHT_PROGBITS
  section(2, 8, 100, 5000);  // SHT_NOBITS: occupies no file space
  if (lateSection) section(3, 1, 260, 30);
  return bytes;
}

TEST_F(ElfImageTest, HandMadeBigEndian32BitImage) {
  std::optional<std::uint64_t> end = ElfImageEnd(Write("be32", BigEndianImage32(false) + "APPENDED"));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, 220u);  // the section header table ends last
  end = ElfImageEnd(Write("be32late", BigEndianImage32(true) + "APPENDED"));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, 290u);  // a section behind the table ends last
}

TEST_F(ElfImageTest, NotAnImage) {
  EXPECT_FALSE(ElfImageEnd(FTemp.Path() + "missing").has_value());
  EXPECT_FALSE(ElfImageEnd(Write("empty", "")).has_value());
  EXPECT_FALSE(ElfImageEnd(Write("text", "#!/bin/sh\necho hello\n")).has_value());
  EXPECT_FALSE(ElfImageEnd(Write("magic-only", "\x7f" "ELF")).has_value());
  // An image cut short: its headers point past the end of the file.
  EXPECT_FALSE(ElfImageEnd(Write("truncated", FImage.substr(0, FImage.size() / 2))).has_value());
}

}  // namespace
}  // namespace setup
