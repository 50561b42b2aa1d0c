/*
 * Checks the file utilities against a real temporary folder: the wildcard search in
 * TFileSearchContainer, the mask matcher on its own, the probe of whether a name can be made, and
 * the helpers that take names apart. The search fixture sets the process code page to UTF-8 and
 * fills a fresh TTempFolder with three .txt files (one of them hidden), a .log file, a file with
 * no extension and a folder named sub.txt that holds a file. Each test can then check both what a
 * mask takes and what it passes over. Search results are compared after sorting, because the
 * search returns names in the file system's order.
 */
#include "scrivet/engine/file_util_lib.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "scrivet/engine/code_page.h"
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"
#include "scrivet/testing/scoped_trace_recording.h"

namespace scrivet {
namespace {

using Names = std::vector<std::string>;

// Takes the list by value and sorts the copy, so the container's own list keeps the order the
// search produced.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

class FileSearchTest : public testing::Test {
 protected:
  FileSearchTest() {
    SetProcessCodePage("UTF-8");
    FFolder.Write("a.txt", "a");
    FFolder.Write("b.txt", "b");
    FFolder.Write(".hidden.txt", "h");
    FFolder.Write("report1.log", "r");
    FFolder.Write("noext", "n");
    // A folder whose name fits both "*.txt" and "*.*". It shows that folders are passed over and
    // that sub.txt/inner.txt is never reached, because subfolders are not entered.
    std::filesystem::create_directory(FFolder / "sub.txt");
    FFolder.Write("sub.txt/inner.txt", "i");
  }

  TTempFolder FFolder;
};

TEST_F(FileSearchTest, FolderWithOrWithoutDelimiterGivesTheSameNames) {
  TFileSearchContainer withSlash;
  withSlash.FindFiles(FFolder.Path() + "/", "*.txt");
  TFileSearchContainer without;
  without.FindFiles(FFolder.Path(), "*.txt");
  // The hidden file is found and the folder sub.txt is not. A folder given with a trailing "/"
  // yields the same single-"/" names as one given without it.
  Names expected = {FFolder / ".hidden.txt", FFolder / "a.txt", FFolder / "b.txt"};
  EXPECT_EQ(Sorted(withSlash.FFileList), expected);
  EXPECT_EQ(Sorted(without.FFileList), expected);
  EXPECT_EQ(without.FFileSearchCount, 3);
}

TEST_F(FileSearchTest, StarDotStarFindsEveryFileButNoFolder) {
  TFileSearchContainer search;
  search.FindFiles(FFolder.Path(), "*.*");
  // Five regular files: a.txt, b.txt, .hidden.txt, report1.log and noext. "*.*" also takes a name
  // with no dot.
  EXPECT_EQ(search.FFileSearchCount, 5);
  EXPECT_EQ(std::count(search.FFileList.begin(), search.FFileList.end(), FFolder / "noext"), 1);
  EXPECT_EQ(std::count(search.FFileList.begin(), search.FFileList.end(), FFolder / "sub.txt"), 0);
}

TEST_F(FileSearchTest, SearchesAddUpUntilTheCountIsReset) {
  TFileSearchContainer search;
  search.FindFiles(FFolder.Path(), "a.txt");
  search.FindFiles(FFolder.Path(), "report?.log");
  EXPECT_EQ(search.FFileSearchCount, 2);
  EXPECT_EQ(search.FFileList, (Names{FFolder / "a.txt", FFolder / "report1.log"}));
  // Resetting the count leaves both names in the list. The missing folder and the mask that
  // matches nothing then add neither names nor count.
  search.SetFileSearchCount(0);
  search.FindFiles(FFolder / "missing", "*.*");
  search.FindFiles(FFolder.Path(), "*.pdf");
  EXPECT_EQ(search.FFileSearchCount, 0);
  EXPECT_EQ(search.FFileList.size(), 2u);
}

TEST_F(FileSearchTest, EachFileFoundTracesTheCountSetter) {
  TScopedTraceRecording trace;
  {
    TFileSearchContainer search;
    search.FindFiles(FFolder.Path(), "?.txt");
  }
  // a.txt and b.txt match "?.txt", so the count setter is traced once for each. ".hidden.txt" has
  // more than one character before ".txt" and is not matched.
  EXPECT_EQ(trace.View.Lines,
            (Names{"BEG    TFileSearchContainer.Create", "END    TFileSearchContainer.Create",
                   "BEG    TFileSearchContainer.SetFileSearchCount", "END    TFileSearchContainer.SetFileSearchCount",
                   "BEG    TFileSearchContainer.SetFileSearchCount", "END    TFileSearchContainer.SetFileSearchCount",
                   "BEG    TFileSearchContainer.Destroy", "END    TFileSearchContainer.Destroy"}));
}

TEST(MaskMatchesTest, StarAndQuestionMarkOnly) {
  // The code page decides what "?" counts as one character: under UTF-8 the two-byte é is one.
  SetProcessCodePage("UTF-8");
  struct {
    const char* Mask;
    const char* Name;
    bool Matches;
  } cases[] = {
      {"*.txt", "a.txt", true},      {"*.txt", "a.txt.bak", false}, {"*.txt", ".txt", true},
      {"*", "anything", true},       {"*.*", "noext", true},        {"report?.log", "report1.log", true},
      {"report?.log", "report.log", false}, {"report?.log", "report12.log", false},
      {"?.txt", "\xC3\xA9.txt", true},  // one character, two bytes
      {"a[1].txt", "a[1].txt", true}, {"a[1].txt", "a1.txt", false}, {"*.TXT", "a.txt", false},
      {"a*b*c", "axxbyyc", true},    {"a*b*c", "axxbyy", false},    {"", "", true},
  };
  // Each failure prints its mask and name, so the failing row in the table can be told apart.
  for (const auto& c : cases) EXPECT_EQ(MaskMatches(c.Mask, c.Name), c.Matches) << c.Mask << " " << c.Name;
}

TEST(FileNameIsValidTest, TrueOnlyWhereAFileCanBeMadeAndLeavesNothing) {
  TTempFolder folder;
  EXPECT_TRUE(FileNameIsValid(folder / "new.txt"));
  // The probe file is deleted after the write, so a true result leaves no file behind.
  EXPECT_FALSE(PathExists(folder / "new.txt"));
  EXPECT_FALSE(FileNameIsValid(folder / "No Such Folder/x.txt"));
  // A folder exists but is not a file, so it is not valid, and an empty name cannot be created
  // either.
  EXPECT_FALSE(FileNameIsValid(folder.Path()));
  EXPECT_FALSE(FileNameIsValid(""));
  // An existing file is never replaced by the test.
  std::string existing = folder.Write("keep.txt", "precious");
  // An existing file that may be written is reported valid, and its contents stay byte for byte.
  EXPECT_TRUE(FileNameIsValid(existing));
  EXPECT_EQ(ReadBytes(existing), "precious");
}

TEST(FileNameTest, PartsOfNames) {
  EXPECT_EQ(ExtractFileExt("/d/report.pdf"), ".pdf");
  EXPECT_EQ(ExtractFileExt("/d.x/report"), "");
  EXPECT_EQ(ExtractFileExt("/d/a.b.c"), ".c");
  EXPECT_EQ(ExtractFilePath("/d/report.pdf"), "/d/");
  EXPECT_EQ(ExtractFileName("/d/report.pdf"), "report.pdf");
  EXPECT_EQ(ChangeFileExt("/d/report.pdf", ".b64"), "/d/report.b64");
  EXPECT_EQ(ChangeFileExt("/d/report", ".b64"), "/d/report.b64");
  // Dots are resolved by text. In "/a/./b/../c/" the "." is dropped and ".." removes b, and the
  // trailing "/" is kept. ".." at the root stays at "/".
  EXPECT_EQ(ExpandFileName("/a/./b/../c/"), "/a/c/");
  EXPECT_EQ(ExpandFileName("/a/b/.."), "/a");
  EXPECT_EQ(ExpandFileName("/.."), "/");
  TTempFolder folder;
  // From here on, relative names expand against the temp folder.
  TCurrentFolder current(folder.Path());
  EXPECT_EQ(ExpandFileName("x/../y.txt"), ExpandFileName(folder.Path()) + "/y.txt");
  // ".." after a link leaves the link's target, as opening the name would.
  std::filesystem::create_directories(folder / "real/x/sub");
  std::filesystem::create_directory_symlink("real/x", folder / "lnk");
  // lnk points at real/x, so "lnk/.." ends in real, not in the temp folder. The expected name
  // starts from the canonical folder path because going through the link resolves it.
  const std::string real = std::filesystem::canonical(folder.Path()).string() + "/real/t.txt";
  EXPECT_EQ(ExpandFileName("lnk/../t.txt"), real);
  EXPECT_EQ(ExpandFileName("lnk/sub/../../t.txt"), real);
  // Here ".." follows sub, which is not a link, so it is resolved by text back to lnk, and the
  // link stays in the name.
  EXPECT_EQ(ExpandFileName("lnk/./sub/.."), ExpandFileName(folder.Path()) + "/lnk");
}

}  // namespace
}  // namespace scrivet
