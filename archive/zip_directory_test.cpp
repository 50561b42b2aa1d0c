/*
 * Tests the zip consistency check on archives a zip writer produced. Well-formed archives must
 * pass: plain, behind a leading stub, with zip64 sizes, or with no entries. Archives with a byte
 * added or cut, or with a name or method changed in only one copy, must fail. Consistent serves an
 * in-memory string to the check through its read callback.
 */
#include "archive/zip_directory.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/test_archives.h"

namespace {

bool Consistent(const std::string& bytes) {
  return wdm::ZipDirectoryConsistent(bytes.size(), [&](std::uint64_t offset, std::size_t size, std::string& out) {
    // Testing offset first keeps the subtraction from wrapping, so offset plus size can never
    // overflow: offset 10 on 8 bytes fails at once.
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    out = bytes.substr(offset, size);
    return true;
  });
}

std::string ZipBytes(const std::string& folder) {
  const std::string path = folder + "a.zip";
  wdm_test::WriteTestArchive(path, "zip",
                             {{"dialogs/", "", wdm_test::TTestEntry::Folder}, {"dialogs/1.dfm", "object Form1\r\nend\r\n"},
                              {"readme.txt", std::string(500, 'r')}});
  return wdm_test::ReadFileText(path);
}

TEST(ZipDirectoryTest, AcceptsWhatZipWritersWrite) {
  wdm_test::TTempFolder temp;
  const std::string zip = ZipBytes(temp.Path());
  EXPECT_TRUE(Consistent(zip));
  EXPECT_TRUE(Consistent(std::string(1000, 'x') + zip)) << "a self-extracting stub in front";
  wdm_test::WriteStoredZip(temp.Path() + "b.zip", {{"big.bin", "0123456789", 5ull << 32}, {"e", ""}});
  EXPECT_TRUE(Consistent(wdm_test::ReadFileText(temp.Path() + "b.zip"))) << "zip64 sizes";
  wdm_test::WriteStoredZip(temp.Path() + "c.zip", {});
  EXPECT_TRUE(Consistent(wdm_test::ReadFileText(temp.Path() + "c.zip"))) << "no entries";
}

TEST(ZipDirectoryTest, RefusesCopiesThatDisagreeAndLooseEnds) {
  wdm_test::TTempFolder temp;
  const std::string zip = ZipBytes(temp.Path());
  struct TCase {
    const char* Label;
    std::string Bytes;
  };
  std::string localName = zip;
  localName[localName.find("readme.txt")] = 'R';  // the first copy of a name is its local header's
  std::string centralName = zip;
  // rfind lands on the last copy of the name, the central directory's.
  centralName[centralName.rfind("readme.txt")] = 'R';
  std::string method = zip;
  // rfind picks the last central header, readme.txt's; its method field starts 10 bytes after the
  // signature.
  method[method.rfind("PK\x01\x02") + 10] = 0;  // the central directory says "stored"
  const TCase cases[] = {
      {"empty", ""},
      {"a byte after the end record", zip + "x"},
      {"cut short", zip.substr(0, zip.size() - 1)},
      {"local name", localName},
      {"central name", centralName},
      {"method", method},
  };
  for (const TCase& c : cases) EXPECT_FALSE(Consistent(c.Bytes)) << c.Label;
}

}  // namespace
