// File versions: the version resource of PE images, versions in library names, the order of the
// sources.
#include "setup/platform/file_version.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "setup/platform/environment.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

// Writes the low 16 bits of `value` low byte first, growing `image` with zeros when it ends before
// `at + 2`; 0x1234 at 0 gives the bytes 0x34, 0x12.
void Put16(std::string& image, std::size_t at, std::uint32_t value) {
  if (image.size() < at + 2) image.resize(at + 2, '\0');
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// Two Put16 calls, low half first, so 0x00030001 lands as the bytes 01 00 03 00.
void Put32(std::string& image, std::size_t at, std::uint32_t value) {
  Put16(image, at, value & 0xFFFF);
  Put16(image, at + 2, value >> 16);
}

// A PE image with one section ".rsrc" that holds a version resource of the given file version
// (PE32+ when `wide`).
std::string PeImage(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, bool wide = false) {
  // The headers fill the first 0x200 bytes, which is also the file offset the section header gives
  // for the resource bytes appended at the end, so the two must stay equal.
  std::string image(0x200, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  const std::size_t pe = 0x40;
  Put32(image, 0x3C, pe);
  image.replace(pe, 4, std::string("PE\0\0", 4));
  const std::uint32_t optionalSize = wide ? 240 : 224;
  Put16(image, pe + 4, wide ? 0x8664 : 0x14C);
  Put16(image, pe + 6, 1);
  Put16(image, pe + 20, optionalSize);
  const std::size_t optional = pe + 24;
  Put16(image, optional, wide ? 0x20B : 0x10B);
  const std::size_t directories = optional + (wide ? 112 : 96);
  Put32(image, optional + (wide ? 108 : 92), 16);
  // The resource section: three directory levels, a data entry and VS_VERSIONINFO.
  std::string resources(0x58, '\0');
  // Each of the three directory levels, at 0, 0x18 and 0x30, counts one id entry at byte 14 and
  // holds that entry at 16. The high bit on an entry's target marks a further directory, and the
  // third level points straight at the data entry at 0x48. The first level's id 16 is the one the
  // reader looks for: the test that changes it to 3 finds no version.
  Put16(resources, 14, 1);
  Put32(resources, 16, 16);
  Put32(resources, 20, 0x80000000u | 0x18);
  Put16(resources, 0x18 + 14, 1);
  Put32(resources, 0x18 + 16, 1);
  Put32(resources, 0x18 + 20, 0x80000000u | 0x30);
  Put16(resources, 0x30 + 14, 1);
  Put32(resources, 0x30 + 16, 1033);
  Put32(resources, 0x30 + 20, 0x48);
  // The version info starts with its length, the value length 52 and the key in two-byte
  // characters from byte 6. The 15 characters and a terminating zero end at 38, which is rounded
  // up to 40, where the fixed information begins with its signature.
  std::string info(40 + 52, '\0');
  Put16(info, 0, static_cast<std::uint32_t>(info.size()));
  Put16(info, 2, 52);
  const std::string key = "VS_VERSION_INFO";
  for (std::size_t i = 0; i < key.size(); ++i) info[6 + 2 * i] = key[i];
  Put32(info, 40, 0xFEEF04BD);
  Put32(info, 44, 0x10000);
  // The four parts are stored as two words of high and low halves: 3,1,0,7 gives 0x00030001 and
  // 0x00000007.
  Put32(info, 48, static_cast<std::uint32_t>(a) << 16 | b);
  Put32(info, 52, static_cast<std::uint32_t>(c) << 16 | d);
  // The data entry's address 0x1000 + 0x58 lies in the section, whose address 0x1000 maps to file
  // offset 0x200, so it reaches the info at 0x258.
  Put32(resources, 0x48, 0x1000 + 0x58);
  Put32(resources, 0x4C, static_cast<std::uint32_t>(info.size()));
  resources += info;
  Put32(image, directories + 16, 0x1000);
  Put32(image, directories + 20, static_cast<std::uint32_t>(resources.size()));
  const std::size_t section = optional + optionalSize;
  image.replace(section, 5, ".rsrc");
  Put32(image, section + 8, static_cast<std::uint32_t>(resources.size()));
  Put32(image, section + 12, 0x1000);
  Put32(image, section + 16, static_cast<std::uint32_t>(resources.size()));
  Put32(image, section + 20, 0x200);
  image.resize(0x200);
  return image + resources;
}

std::optional<std::string> VersionOfBytes(const std::string& bytes) {
  return PeFileVersion([&](std::uint64_t offset, std::uint32_t size) {
    // Behaves like the interface's reader: nothing past the end, and substr clamps a read that
    // runs over the end to the bytes left.
    return offset >= bytes.size() ? std::string() : bytes.substr(offset, size);
  });
}

TEST(PeFileVersion, ReadsTheFixedFileVersionOfBothImageKinds) {
  EXPECT_EQ(VersionOfBytes(PeImage(2, 0, 0, 0)), "2.0.0.0");
  EXPECT_EQ(VersionOfBytes(PeImage(10, 65535, 3, 4711, true)), "10.65535.3.4711");
}

TEST(PeFileVersion, DamagedOrForeignImagesHaveNone) {
  const std::string good = PeImage(1, 2, 3, 4);
  std::string badSignature = good;
  // The offsets follow PeImage: resources at 0x200, the info 0x58 into them, its signature 40
  // further on and its key from byte 6.
  badSignature[0x200 + 0x58 + 40] = 0;
  std::string badKey = good;
  badKey[0x200 + 0x58 + 6] = 'X';
  std::string noVersionType = good;
  Put32(noVersionType, 0x200 + 16, 3);
  std::string pointsOutside = good;
  Put32(pointsOutside, 0x200 + 0x48, 0x7FFFFFF0);
  std::string endlessDirectory = good;
  Put16(endlessDirectory, 0x200 + 14, 0xFFFF);
  // A cut at 0x180 ends inside the headers before the resources; a cut at 0x260 keeps only 8 bytes
  // of the info that starts at 0x258.
  for (const std::string& bytes :
       {std::string(), std::string("MZ"), std::string("\x7F" "ELF", 4), good.substr(0, 0x180), good.substr(0, 0x260),
        badSignature, badKey, noVersionType, pointsOutside}) {
    EXPECT_EQ(VersionOfBytes(bytes), std::nullopt);
  }
  // A first directory that claims 0xFFFF entries, far more than the bytes hold, still yields the
  // version through its first entry.
  EXPECT_EQ(VersionOfBytes(endlessDirectory), "1.2.3.4");
}

TEST(SharedLibraryVersion, TakesTheNumbersAfterSo) {
  const struct {
    std::string Name;
    std::optional<std::string> Version;
  } cases[] = {
      {"libz.so.1.2.13", "1.2.13.0"}, {"libdemo.so.2", "2.0.0.0"},  {"libx.so.1.2.3.4", "1.2.3.4"},
      {"libx.so.1.2.3.4.5", std::nullopt}, {"libz.so", std::nullopt}, {"libz.so.1a", std::nullopt},
      {"libz.so.1..2", std::nullopt},   {"z.so.1", std::nullopt},     {"lib.so.1", std::nullopt},
      {"libz.so.", std::nullopt},
  };
  for (const auto& test : cases) EXPECT_EQ(SharedLibraryVersion(test.Name), test.Version) << test.Name;
}

// Records are keyed by the exact path string; unknown paths give nothing.
class TRecords : public IFileVersionRecords {
public:
  std::optional<std::string> RecordedVersion(const std::string& path) override {
    auto found = Versions.find(path);
    return found == Versions.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  std::map<std::string, std::string> Versions;
};

TEST(FileVersionOf, RecordsThenTheImageThenTheLibraryNameAtTheEndOfTheLinks) {
  testing::TTestEnvironment environment;
  const std::string tool = environment.Temp.Write("bin/tool.exe", PeImage(3, 1, 0, 7));
  const std::string library = environment.Temp.Write("lib/libdemo.so.2.15.3", "\x7F" "ELF");
  const std::string folder = environment.Path("lib/");
  // libdemo.so leads to libdemo.so.2, which leads to the real file, so only the end of the chain
  // names the full version.
  ASSERT_EQ(::symlink("libdemo.so.2.15.3", (folder + "libdemo.so.2").c_str()), 0);
  ASSERT_EQ(::symlink((folder + "libdemo.so.2").c_str(), (folder + "libdemo.so").c_str()), 0);
  const std::string plain = environment.Temp.Write("readme.txt", "text");
  TRecords records;
  records.Versions[plain] = "4.5";
  EXPECT_EQ(FileVersionOf(environment, tool, nullptr), "3.1.0.7");
  EXPECT_EQ(FileVersionOf(environment, library, nullptr), "2.15.3.0");
  EXPECT_EQ(FileVersionOf(environment, folder + "libdemo.so", nullptr), "2.15.3.0");
  EXPECT_EQ(FileVersionOf(environment, plain, nullptr), "");
  // With records given, the plain file gets the recorded "4.5", returned with its missing parts as
  // 0.
  EXPECT_EQ(FileVersionOf(environment, plain, &records), "4.5.0.0");
  EXPECT_EQ(FileVersionOf(environment, environment.Path("missing.dll"), nullptr), "");
}

}  // namespace
}  // namespace setup
