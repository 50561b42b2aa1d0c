/*
 * Tests the built archive library only through its exported C functions, which are resolved by
 * name from a shared object opened at run time. Every test first checks that the library and all
 * four functions were found. It then writes an archive into a temporary folder and either lists it
 * with an open/close pair or extracts it, reading the last error right after each call. The cases
 * cover listing order, error codes, entry selection, passwords, callbacks, entries and links that
 * lead outside the destination, damaged bytes, and declared sizes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/test_archives.h"
#include "archive/wdm_api.h"

namespace {

using wdm_test::PathExists;
using wdm_test::ReadFileText;
using wdm_test::TTempFolder;
using wdm_test::TTestEntry;
using wdm_test::WriteStoredZip;
using wdm_test::WriteTestArchive;

// The built library, loaded as the engine loads it: by full path, functions by name.
struct TLibrary {
  // Stays null when dlopen fails, and each function pointer stays null when its symbol is missing;
  // SetUp turns either case into a test failure.
  void* Handle = nullptr;
  decltype(&ExtractArchive) Extract = nullptr;
  decltype(&OpenListArchive) Open = nullptr;
  decltype(&CloseListArchive) Close = nullptr;
  decltype(&GetLastArchiveError) LastError = nullptr;

  TLibrary() {
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // at the first call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    Handle = dlopen(SCRIVET_BIN_DIR "/wdm.lib", RTLD_NOW | RTLD_LOCAL);
    if (Handle == nullptr) return;
    Extract = reinterpret_cast<decltype(Extract)>(dlsym(Handle, "ExtractArchive"));
    Open = reinterpret_cast<decltype(Open)>(dlsym(Handle, "OpenListArchive"));
    Close = reinterpret_cast<decltype(Close)>(dlsym(Handle, "CloseListArchive"));
    LastError = reinterpret_cast<decltype(LastError)>(dlsym(Handle, "GetLastArchiveError"));
  }
};

TLibrary& Library() {
  // A function-local static, so the library is opened on the first call only and shared by every
  // test afterwards.
  static TLibrary library;
  return library;
}

class WdmLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(Library().Handle, nullptr) << dlerror();
    ASSERT_NE(Library().Extract, nullptr);
    ASSERT_NE(Library().Open, nullptr);
    ASSERT_NE(Library().Close, nullptr);
    ASSERT_NE(Library().LastError, nullptr);
  }

  // Lists the archive; returns the names, or the error code in "error" (0 on success).
  std::vector<std::string> List(const std::string& archive, const std::string& password, int& error) {
    // Left null and -1 when Open fails; the loop below reads them only after a nonzero handle.
    TWdmListEntry* first = nullptr;
    int count = -1;
    const std::intptr_t handle =
        Library().Open(archive.c_str(), 0, nullptr, nullptr, nullptr, nullptr, password.c_str(), &first, &count);
    // Read immediately after Open, so the code belongs to this call and not to an earlier one.
    error = Library().LastError(0);
    std::vector<std::string> names;
    if (handle == 0) return names;
    for (int i = 0; i < count; ++i) names.push_back(first[i].Name);
    // Each successful Open is released exactly once; the first test shows that a second Close
    // returns 0.
    EXPECT_EQ(Library().Close(handle), 1);
    return names;
  }

  int Extract(const std::string& archive, const std::string& destination, const std::string& password = "",
              const std::vector<const char*>& targets = {}, int noFolders = 0,
              TWdmProgressCallback progress = nullptr, TWdmOverwriteCallback overwrite = nullptr) {
    // An empty target vector gives a count of 0, which the tests use to extract every entry.
    TSZW_TARGETFILES files{targets.data(), static_cast<std::uint32_t>(targets.size())};
    const int result = Library().Extract(archive.c_str(), 1, destination.c_str(), &files, noFolders,
                                         password.c_str(), nullptr, progress, nullptr, overwrite);
    // Kept in a field so that tests can check the code after Extract returns 0.
    FLastError = Library().LastError(0);
    return result;
  }

  // Tests append file names directly to Path(), so it ends in a separator.
  TTempFolder FTemp;
  int FLastError = -1;
};

// The three files hold 9, 10 and 5 bytes. The progress test adds these to 24, and the listing test
// reads 9 as the first entry's Size.
const std::vector<TTestEntry> SampleEntries = {
    {"readme.txt", "Read me\r\n"},
    {"docs/", "", TTestEntry::Folder},
    {"docs/guide.txt", "Guide text"},
    {"docs/deep/notes.txt", "Notes"},
};

TEST_F(WdmLibraryTest, ListsEntriesInArchiveOrderAndReleasesTheListingOnce) {
  for (const char* format : {"zip", "tar"}) {
    const std::string archive = FTemp.Path() + "sample." + format;
    WriteTestArchive(archive, format, SampleEntries);
    int error = -1;
    EXPECT_EQ(List(archive, "", error),
              (std::vector<std::string>{"readme.txt", "docs/", "docs/guide.txt", "docs/deep/notes.txt"}))
        << format;
    EXPECT_EQ(error, 0);
  }
  // Reuses sample.zip, which the loop above wrote in its first iteration.
  TWdmListEntry* first = nullptr;
  int count = 0;
  const std::string archive = FTemp.Path() + "sample.zip";
  const std::intptr_t handle = Library().Open(archive.c_str(), 0, nullptr, nullptr, nullptr, nullptr, "", &first, &count);
  ASSERT_NE(handle, 0);
  // The entry layout is part of the exported interface, so a change in its size would break
  // callers.
  EXPECT_EQ(sizeof(TWdmListEntry), 48u);
  EXPECT_EQ(first[0].Size, 9);
  // 0x10 is the attribute the library reports for the folder entry "docs/".
  EXPECT_EQ(first[1].Attributes, 0x10);
  EXPECT_EQ(Library().Close(handle), 1);
  // The handle is already released, so a second Close reports 0 instead of freeing again.
  EXPECT_EQ(Library().Close(handle), 0);
}

TEST_F(WdmLibraryTest, AnEmptyArchiveListsAndExtractsNothing) {
  // A project without support files still gets a resource archive, and it must unpack.
  const std::string archive = FTemp.Path() + "empty.zip";
  WriteTestArchive(archive, "zip", {});
  int error = -1;
  EXPECT_TRUE(List(archive, "", error).empty());
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Extract(archive, FTemp.Path() + "empty/"), 1) << FLastError;
}

TEST_F(WdmLibraryTest, ListingFailuresCarryTheirCodes) {
  // Starts at 0, so the check that follows proves List overwrote it with the failure code.
  int error = 0;
  EXPECT_TRUE(List(FTemp.Path() + "missing.zip", "", error).empty());
  EXPECT_EQ(error, WDM_ERROR_NOT_FOUND);

  // Plain text is no archive, also where it could read as a one-line file description.
  for (const char* words : {"this is not an archive at all, just some words in a file\n", "garbage\n"}) {
    const std::string text = FTemp.Path() + "plain.txt";
    // "w" truncates, so the shorter second text does not keep the tail of the first one.
    FILE* file = fopen(text.c_str(), "w");
    fputs(words, file);
    fclose(file);
    EXPECT_TRUE(List(text, "", error).empty()) << words;
    EXPECT_EQ(error, WDM_ERROR_CANNOT_OPEN) << words;
  }
}

TEST_F(WdmLibraryTest, ExtractsEverythingWithFoldersOrFlat) {
  const std::string archive = FTemp.Path() + "sample.zip";
  WriteTestArchive(archive, "zip", SampleEntries);
  // Two levels that do not exist yet, so Extract must create the missing parent folders.
  const std::string target = FTemp.Path() + "out/new/";
  ASSERT_EQ(Extract(archive, target), 1) << FLastError;
  EXPECT_EQ(FLastError, 0);
  EXPECT_EQ(ReadFileText(target + "readme.txt"), "Read me\r\n");
  EXPECT_EQ(ReadFileText(target + "docs/guide.txt"), "Guide text");
  EXPECT_EQ(ReadFileText(target + "docs/deep/notes.txt"), "Notes");

  const std::string flat = FTemp.Path() + "flat/";
  // With noFolders set to 1, "docs/deep/notes.txt" lands as "notes.txt" and no folder is created.
  ASSERT_EQ(Extract(archive, flat, "", {}, 1), 1) << FLastError;
  EXPECT_EQ(ReadFileText(flat + "notes.txt"), "Notes");
  EXPECT_EQ(ReadFileText(flat + "guide.txt"), "Guide text");
  EXPECT_FALSE(PathExists(flat + "docs"));
}

TEST_F(WdmLibraryTest, ExtractsSelectedEntriesByNameOrPattern) {
  const std::string archive = FTemp.Path() + "sample.tar";
  WriteTestArchive(archive, "tar", SampleEntries);
  const std::string target = FTemp.Path() + "sel/";
  // Mixes an exact name with a wildcard pattern; "docs/guide.txt" matches neither, so it stays
  // out.
  ASSERT_EQ(Extract(archive, target, "", {"readme.txt", "docs/deep/*"}), 1) << FLastError;
  EXPECT_TRUE(PathExists(target + "readme.txt"));
  EXPECT_TRUE(PathExists(target + "docs/deep/notes.txt"));
  EXPECT_FALSE(PathExists(target + "docs/guide.txt"));

  EXPECT_EQ(Extract(archive, FTemp.Path() + "miss/", "", {"nothere.txt"}), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_ENTRY_MISSING);
  // A target pattern that climbs above the destination is refused before anything is extracted.
  EXPECT_EQ(Extract(archive, FTemp.Path() + "bad/", "", {"../*"}), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_ILLEGAL_TARGET);
  EXPECT_EQ(Extract(FTemp.Path() + "none.tar", FTemp.Path() + "none/"), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_NOT_FOUND);
}

TEST_F(WdmLibraryTest, MembersWithoutTypeBitsArePlainFiles) {
  // "ar" in its deterministic mode writes the mode "644" without the bits that say "file".
  const std::string archive = FTemp.Path() + "lib.a";
  std::string header = "a.o/            0           0     0     644     5         `\n";
  // An ar member header has a fixed width of 60 bytes. Its size field of 5 matches "hello", and
  // the trailing "\n" pads the member to an even length.
  ASSERT_EQ(header.size(), 60u);
  std::ofstream(archive, std::ios::binary) << "!<arch>\n" << header << "hello" << "\n";
  ASSERT_EQ(Extract(archive, FTemp.Path() + "ar/"), 1) << FLastError;
  EXPECT_EQ(ReadFileText(FTemp.Path() + "ar/a.o"), "hello");
}

TEST_F(WdmLibraryTest, PasswordProtectedZipNeedsTheRightPassword) {
  const std::string archive = FTemp.Path() + "secret.zip";
  WriteTestArchive(archive, "zip", {{"secret.txt", std::string(5000, 'x') + "the secret"}}, "Open Sesame");

  int error = -1;
  // Listing checks the password, so a wrong or empty one fails already at open time.
  EXPECT_EQ(List(archive, "Open Sesame", error), std::vector<std::string>{"secret.txt"});
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(List(archive, "wrong", error).empty());
  EXPECT_EQ(error, WDM_ERROR_CANNOT_OPEN);
  EXPECT_TRUE(List(archive, "", error).empty());
  EXPECT_EQ(error, WDM_ERROR_CANNOT_OPEN);

  EXPECT_EQ(Extract(archive, FTemp.Path() + "wrong/", "wrong"), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_CANNOT_OPEN);
  ASSERT_EQ(Extract(archive, FTemp.Path() + "right/", "Open Sesame"), 1) << FLastError;
  EXPECT_EQ(ReadFileText(FTemp.Path() + "right/secret.txt"), std::string(5000, 'x') + "the secret");
}

TEST_F(WdmLibraryTest, PasswordComesFromTheCallbackWhenNotGiven) {
  const std::string archive = FTemp.Path() + "secret.zip";
  WriteTestArchive(archive, "zip", {{"s.txt", "content"}}, "pw");
  // A lambda without captures is needed so that it converts to a plain function pointer, which
  // means the counter must be static. It is reset because a static keeps its value when tests are
  // repeated.
  static int calls = 0;
  calls = 0;
  TWdmPasswordCallback once = [](char* buffer, int size) {
    // Only the first call supplies the password, and only if the buffer holds "pw" plus its
    // terminator (3 bytes).
    if (calls++ > 0 || size < 3) return 0;
    std::strcpy(buffer, "pw");
    return 1;
  };
  // Calls the library directly because the fixture helper has no password-callback parameter. The
  // empty password together with null target files makes the callback the only source of "pw" for
  // extracting everything.
  ASSERT_EQ(Library().Extract(archive.c_str(), 1, (FTemp.Path() + "cb/").c_str(), nullptr, 0, "", once,
                              nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(ReadFileText(FTemp.Path() + "cb/s.txt"), "content");
}

TEST_F(WdmLibraryTest, ProgressReportsTotalsAndCanAbort) {
  const std::string archive = FTemp.Path() + "sample.zip";
  WriteTestArchive(archive, "zip", SampleEntries);
  static std::int64_t lastDone = 0, lastTotal = 0;
  TWdmProgressCallback record = [](const char*, std::int64_t done, std::int64_t total) {
    lastDone = done;
    lastTotal = total;
    return 1;
  };
  ASSERT_EQ(Extract(archive, FTemp.Path() + "p/", "", {}, 0, record), 1);
  // 9 + 10 + 5 = 24, the bytes of the three files; the folder entry adds nothing to the total.
  EXPECT_EQ(lastTotal, 9 + 10 + 5);
  EXPECT_EQ(lastDone, lastTotal);

  TWdmProgressCallback stop = [](const char*, std::int64_t, std::int64_t) { return 0; };
  // A progress callback that returns 0 stops the extraction, and the call fails with the abort
  // code.
  EXPECT_EQ(Extract(archive, FTemp.Path() + "stop/", "", {}, 0, stop), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_ABORTED);
}

TEST_F(WdmLibraryTest, OverwriteCallbackDecidesAboutExistingFiles) {
  const std::string archive = FTemp.Path() + "one.zip";
  WriteTestArchive(archive, "zip", {{"a.txt", "new"}});
  const std::string target = FTemp.Path() + "ow/";
  // The folder must exist before writeOld can create the file in it.
  mkdir(target.c_str(), 0700);
  auto writeOld = [&]() {
    FILE* file = fopen((target + "a.txt").c_str(), "w");
    fputs("old", file);
    fclose(file);
  };
  TWdmOverwriteCallback keep = [](const char*, std::int64_t, std::int64_t, const char*, std::int64_t, std::int64_t,
                                  int, int, void*, void*) { return 1; };
  TWdmOverwriteCallback replace = [](const char*, std::int64_t, std::int64_t, const char*, std::int64_t,
                                     std::int64_t, int, int, void*, void*) { return 4; };
  writeOld();
  // Returning 1 leaves the existing file untouched, while returning 4 below replaces it.
  ASSERT_EQ(Extract(archive, target, "", {}, 0, nullptr, keep), 1);
  EXPECT_EQ(ReadFileText(target + "a.txt"), "old");
  ASSERT_EQ(Extract(archive, target, "", {}, 0, nullptr, replace), 1);
  EXPECT_EQ(ReadFileText(target + "a.txt"), "new");
}

// Archives that try to write outside the destination fail, and nothing lands outside.
TEST_F(WdmLibraryTest, HostileArchivesNeverWriteOutsideTheDestination) {
  const std::string outside = FTemp.Path() + "outside/";
  mkdir(outside.c_str(), 0700);
  struct TCase {
    const char* Label;
    const char* Format;
    std::vector<TTestEntry> Entries;
  };
  // An absolute path inside "outside/", used as an entry name in one case and checked after every
  // case.
  const std::string absoluteTarget = outside + "abs.txt";
  // Every case must fail with the unsafe-entry code. The last two pairs lead out only in
  // combination, and in the last pair a later link changes where an earlier one resolves, so links
  // cannot be judged one at a time.
  const std::vector<TCase> cases = {
      {"dot-dot", "tar", {{"../outside/evil.txt", "evil"}}},
      {"nested dot-dot", "zip", {{"dir/../../outside/evil.txt", "evil"}}},
      {"absolute", "tar", {{absoluteTarget, "evil"}}},
      {"backslash dot-dot", "zip", {{"..\\outside\\evil.txt", "evil"}}},
      {"symlink out then write through", "tar",
       {{"link", "", TTestEntry::SymbolicLink, "../outside"}, {"link/evil.txt", "evil"}}},
      {"absolute symlink", "tar", {{"link", "", TTestEntry::SymbolicLink, outside}}},
      {"inner symlink then write through", "tar",
       {{"sub/", "", TTestEntry::Folder}, {"link", "", TTestEntry::SymbolicLink, "sub"}, {"link/evil.txt", "evil"}}},
      {"hard link out", "tar", {{"hard", "", TTestEntry::HardLink, "../outside/victim.txt"}}},
      {"absolute hard link", "tar", {{"hard", "", TTestEntry::HardLink, "/etc/passwd"}}},
      {"links that lead out together", "tar",
       {{"d", "", TTestEntry::SymbolicLink, "."}, {"l", "", TTestEntry::SymbolicLink, "d/../outside"}}},
      {"link made harmful by a later link", "tar",
       {{"l", "", TTestEntry::SymbolicLink, "x/../outside"}, {"x", "", TTestEntry::SymbolicLink, "."}}},
  };
  for (const TCase& c : cases) {
    const std::string archive = FTemp.Path() + "hostile." + c.Format;
    // Removes an earlier case's archive of the same format before the new one is written.
    unlink(archive.c_str());
    WriteTestArchive(archive, c.Format, c.Entries);
    const std::string target = FTemp.Path() + "dest/";
    EXPECT_EQ(Extract(archive, target), 0) << c.Label;
    EXPECT_EQ(FLastError, WDM_ERROR_UNSAFE_ENTRY) << c.Label;
    EXPECT_FALSE(PathExists(outside + "evil.txt")) << c.Label;
    EXPECT_FALSE(PathExists(absoluteTarget)) << c.Label;
    EXPECT_FALSE(PathExists(target + "sub/evil.txt")) << c.Label;
    // Checks that the link "l" from the last two cases is not left in the destination after a
    // refusal.
    EXPECT_FALSE(PathExists(target + "l")) << c.Label;  // no link leading out stays behind
    // Each case starts from an empty destination, so a link left by one case cannot affect the
    // next.
    std::string command = "rm -rf '" + target + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  // A link already in the destination is not followed either.
  const std::string target = FTemp.Path() + "planted/";
  mkdir(target.c_str(), 0700);
  ASSERT_EQ(symlink(outside.c_str(), (target + "link").c_str()), 0);
  const std::string archive = FTemp.Path() + "through.tar";
  WriteTestArchive(archive, "tar", {{"link/evil.txt", "evil"}});
  EXPECT_EQ(Extract(archive, target), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_UNSAFE_ENTRY);
  EXPECT_FALSE(PathExists(outside + "evil.txt"));
  // Nor does a hard link reach through it to a file outside.
  const std::string secret = outside + "secret.txt";
  ASSERT_EQ(system(("echo secret > '" + secret + "'").c_str()), 0);
  const std::string hard = FTemp.Path() + "hard-through.tar";
  // The hard-link target resolves through the planted symbolic link "link", which points outside.
  WriteTestArchive(hard, "tar", {{"copy.txt", "", TTestEntry::HardLink, "link/secret.txt"}});
  EXPECT_EQ(Extract(hard, target), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_UNSAFE_ENTRY);
  EXPECT_FALSE(PathExists(target + "copy.txt"));
  // A planted link at the name of a file is replaced, not written through.
  ASSERT_EQ(symlink((outside + "victim.txt").c_str(), (target + "victim.txt").c_str()), 0);
  const std::string replace = FTemp.Path() + "replace.tar";
  WriteTestArchive(replace, "tar", {{"victim.txt", "inside"}});
  // Extraction succeeds here: the planted link is replaced by a regular file instead of being
  // written through to "outside/victim.txt".
  ASSERT_EQ(Extract(replace, target), 1) << FLastError;
  EXPECT_FALSE(PathExists(outside + "victim.txt"));
  EXPECT_EQ(ReadFileText(target + "victim.txt"), "inside");
}

TEST_F(WdmLibraryTest, SafeLinksInsideTheDestinationAreKept) {
  const std::string archive = FTemp.Path() + "links.tar";
  // The symbolic link's target is relative to its own folder, while the hard link's target is
  // named from the archive root.
  WriteTestArchive(archive, "tar",
                   {{"lib/libx.so.1", "binary"},
                    {"lib/libx.so", "", TTestEntry::SymbolicLink, "libx.so.1"},
                    {"lib/copy.so", "", TTestEntry::HardLink, "lib/libx.so.1"}});
  const std::string target = FTemp.Path() + "links/";
  ASSERT_EQ(Extract(archive, target), 1) << FLastError;
  EXPECT_EQ(ReadFileText(target + "lib/libx.so"), "binary");
  EXPECT_EQ(ReadFileText(target + "lib/copy.so"), "binary");
}

}  // namespace

namespace {

// Every file and folder below "root", relative path -> contents ("/" for a folder).
std::map<std::string, std::string> TreeOf(const std::string& root) {
  // Symbolic links are recorded as "-> target" and not followed. Any iterator error ends the walk
  // quietly, so a missing root gives an empty map.
  std::map<std::string, std::string> tree;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // generic_string uses "/" separators, so the keys compare equally across runs.
    const std::string relative = std::filesystem::relative(it->path(), root).generic_string();
    if (it->is_symlink())
      tree[relative] = "-> " + std::filesystem::read_symlink(it->path()).string();
    else
      tree[relative] = it->is_directory() ? "/" : ReadFileText(it->path().string());
  }
  return tree;
}

// A resource archive as the authoring command writes it (deflate zip, files and folders), damaged
// by one flipped bit at every byte: each copy is refused or unpacks to exactly the same files.
// The zip's checksum, the two copies of every header and the link rule together leave no byte whose
// damage slips through (a sweep over every bit of this archive finds none either).
TEST_F(WdmLibraryTest, FlippedBitsNeverGiveChangedFiles) {
  std::string licence;
  for (int i = 0; i < 40; ++i) licence += "Line " + std::to_string(i) + " of the licence text\r\n";
  const std::vector<TTestEntry> entries = {{"licence.txt", licence},
                                           {"version.txt", "1.0"},
                                           {"empty.txt", ""},
                                           {"dialogs/", "", TTestEntry::Folder},
                                           {"dialogs/1.dfm", "object Form1: TForm1\r\nend\r\n"}};
  const std::string archive = FTemp.Path() + "res.zip";
  WriteTestArchive(archive, "zip", entries);
  const std::string original = ReadFileText(archive);
  ASSERT_EQ(Extract(archive, FTemp.Path() + "clean/"), 1);
  const auto expected = TreeOf(FTemp.Path() + "clean/");

  const std::string damaged = FTemp.Path() + "damaged.zip";
  int refused = 0;
  for (std::size_t byte = 0; byte < original.size(); ++byte) {
    // Because 3 and 8 share no factor, every eight consecutive bytes see all eight bit positions:
    // byte 0 gets bit 0, byte 1 bit 3, byte 2 bit 6, byte 3 bit 1, and so on.
    const int bit = static_cast<int>((byte * 3) % 8);
    std::string bytes = original;
    bytes[byte] = static_cast<char>(bytes[byte] ^ (1 << bit));
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
    const std::string target = FTemp.Path() + "d/";
    // Clears the previous attempt's output so that its leftovers cannot make this copy's tree
    // match.
    std::filesystem::remove_all(target);
    if (Extract(damaged, target) == 0) {
      EXPECT_NE(FLastError, 0);
      ++refused;
      continue;
    }
    EXPECT_EQ(TreeOf(target), expected) << "byte " << byte << " bit " << bit;
  }
  // Besides never producing changed files, more than half of the damaged copies must be refused
  // outright.
  EXPECT_GT(refused, static_cast<int>(original.size() / 2));
}

TEST_F(WdmLibraryTest, DataWithAWrongChecksumIsDamageAndLeavesNoFile) {
  const std::string archive = FTemp.Path() + "crc.zip";
  WriteTestArchive(archive, "zip", {{"a.txt", "first"}, {"b.txt", std::string(3000, 'b')}});
  std::string bytes = ReadFileText(archive);
  // The deflate data of b.txt follows its local header (30 bytes, the name, the extra field).
  const std::size_t local = bytes.find("b.txt") - 30;
  // The data begins after the 30-byte header, the 5-byte name and the extra field, whose length is
  // read from header byte 28 (the low byte of that 16-bit length).
  const std::size_t data = local + 30 + 5 + static_cast<unsigned char>(bytes[local + 28]);
  // Flips bit 4 of the fourth data byte, which damages b.txt only.
  bytes[data + 3] = static_cast<char>(bytes[data + 3] ^ 0x10);
  std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
  const std::string target = FTemp.Path() + "out/";
  EXPECT_EQ(Extract(archive, target), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_DAMAGED);
  // a.txt comes earlier in the archive, so it is already extracted and stays; only the damaged
  // entry leaves no file.
  EXPECT_EQ(ReadFileText(target + "a.txt"), "first");
  EXPECT_FALSE(PathExists(target + "b.txt"));
}

TEST_F(WdmLibraryTest, DeclaredSizesBeyondTheFreeSpaceAreRefusedBeforeWriting) {
  // A few bytes that declare an unpacked terabyte: nothing is written, not even the destination.
  const std::string archive = FTemp.Path() + "bomb.zip";
  // The third value is the declared uncompressed size: 1ull << 50 = 1,125,899,906,842,624 bytes,
  // against 100 stored bytes.
  WriteStoredZip(archive, {{"small.txt", "small"}, {"zeros.bin", std::string(100, '\0'), 1ull << 50}});
  int error = -1;
  // Listing still succeeds; the size is refused only when extracting.
  EXPECT_EQ(List(archive, "", error), (std::vector<std::string>{"small.txt", "zeros.bin"}));
  const std::string target = FTemp.Path() + "bomb/";
  EXPECT_EQ(Extract(archive, target), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_NO_SPACE);
  // The refusal comes before any writing, so even the destination folder is not created.
  EXPECT_FALSE(PathExists(target));
}

TEST_F(WdmLibraryTest, OutputBeyondTheDeclaredSizeStopsTheExtraction) {
  const std::string archive = FTemp.Path() + "liar.zip";
  // ok.txt declares 4 bytes and holds 4, while liar.bin declares 10 but holds 200000.
  WriteStoredZip(archive, {{"ok.txt", "fine", 4}, {"liar.bin", std::string(200000, 'x'), 10}});
  const std::string target = FTemp.Path() + "liar/";
  EXPECT_EQ(Extract(archive, target), 0);
  EXPECT_EQ(FLastError, WDM_ERROR_OVERSIZED);
  // The honest entry before the oversized one is kept, while the oversized entry leaves no partial
  // file.
  EXPECT_EQ(ReadFileText(target + "ok.txt"), "fine");
  EXPECT_FALSE(PathExists(target + "liar.bin"));
}

}  // namespace
