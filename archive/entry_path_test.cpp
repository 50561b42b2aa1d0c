/*
 * Table tests for the three path checks. The lexical checks are fed plain strings, while
 * ResolvesInside runs against a temporary folder holding real symbolic links made with mkdtemp and
 * symlink, removed at the end with rm -rf.
 */
#include "archive/entry_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace wdm {
namespace {

// "dir/../a" is Unsafe although it stays inside, because CleanEntryPath refuses any "..".
// "a..b/c.." is Safe because only a whole ".." component counts.
TEST(CleanEntryPathTest, CleansSafeNamesAndRejectsEscapes) {
  struct TCase {
    const char* Name;
    TEntryPath Expected;
    const char* Relative;
  } cases[] = {
      {"a.txt", TEntryPath::Safe, "a.txt"},
      {"dir/sub/a.txt", TEntryPath::Safe, "dir/sub/a.txt"},
      {"./dir//a.txt", TEntryPath::Safe, "dir/a.txt"},
      {"dir\\win\\a.txt", TEntryPath::Safe, "dir/win/a.txt"},
      {"dir/", TEntryPath::Safe, "dir"},
      {"a..b/c..", TEntryPath::Safe, "a..b/c.."},
      {"./", TEntryPath::Empty, ""},
      {"", TEntryPath::Empty, ""},
      {"../a", TEntryPath::Unsafe, ""},
      {"dir/../../a", TEntryPath::Unsafe, ""},
      {"dir/../a", TEntryPath::Unsafe, ""},
      {"..\\a", TEntryPath::Unsafe, ""},
      {"/etc/passwd", TEntryPath::Unsafe, ""},
      {"\\\\server\\share\\a", TEntryPath::Unsafe, ""},
      {"C:\\Windows\\a", TEntryPath::Unsafe, ""},
      {"c:a", TEntryPath::Unsafe, ""},
  };
  for (const TCase& c : cases) {
    // Seeded with junk to show that relative is cleared on every outcome, Unsafe and Empty
    // included.
    std::string relative = "junk";
    EXPECT_EQ(CleanEntryPath(c.Name, relative), c.Expected) << c.Name;
    EXPECT_EQ(relative, c.Relative) << c.Name;
  }
}

// "a/b/link" -> "../b/../../c" joins to "a/b/../b/../../c", which walks [a,b], [a], [a,b], [a],
// [], [c], so it is inside; one more ".." would pop an empty list.
TEST(LinkTargetInsideTest, ResolvesFromTheLinksFolder) {
  struct TCase {
    const char* Entry;
    const char* Target;
    bool Inside;
  } cases[] = {
      {"lib.so", "lib.so.1", true},
      {"dir/link", "../top.txt", true},
      {"dir/link", "../../out.txt", false},
      {"link", "../out", false},
      {"link", "/etc/passwd", false},
      {"link", "C:\\Windows", false},
      {"a/b/link", "../b/../../c", true},
      {"a/b/link", "../../../c", false},
      {"link", "", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(LinkTargetInside(c.Entry, c.Target), c.Inside) << c.Entry << " -> " << c.Target;
}

TEST(ResolvesInsideTest, FollowsTheLinksOnDisk) {
  char pattern[] = "/tmp/wdm-resolve-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = std::string(pattern) + "/";
  const std::string destination = root + "dest/";
  ASSERT_EQ(mkdir(destination.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((destination + "sub").c_str(), 0700), 0);
  // The links are here -> ".", down -> "sub", planted -> the absolute temp root, and loop ->
  // itself. "here/.." and "down/../.." climb above the destination, planted fails as absolute, and
  // loop exceeds the 40-link limit.
  ASSERT_EQ(symlink(".", (destination + "here").c_str()), 0);
  ASSERT_EQ(symlink("sub", (destination + "down").c_str()), 0);
  ASSERT_EQ(symlink(root.c_str(), (destination + "planted").c_str()), 0);
  ASSERT_EQ(symlink("loop", (destination + "loop").c_str()), 0);
  struct TCase {
    const char* Path;
    bool Inside;
  } cases[] = {
      {"sub/file", true},
      {"missing/../file", true},
      {"here/sub", true},
      {"down/../sub", true},
      {"here/..", false},
      {"here/../dest/sub", false},
      {"down/../..", false},
      {"planted", false},
      {"planted/dest", false},
      {"loop", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(ResolvesInside(destination, c.Path), c.Inside) << c.Path;
  ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

}  // namespace
}  // namespace wdm
