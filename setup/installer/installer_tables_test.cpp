/*
 * Checks the small text helpers the installer relies on: GUID packing, progress fields and the
 * state they drive, result texts, message-type bits, command-line and property-file parsing,
 * property expansion, and the plan's path, mask and version rules. Most tests run a table of
 * inputs against expected results and name the input in each failure message.
 */
#include <gtest/gtest.h>

#include "setup/installer/install_plan.h"
#include "setup/installer/installer_service.h"
#include "setup/installer/packed_guid.h"
#include "setup/installer/progress_message.h"
#include "setup/installer/property_set.h"
#include "setup/installer/result_codes.h"

namespace setup::installer {
namespace {

TEST(PackedGuid, PacksAndUnpacks) {
  struct {
    const char* Guid;
    const char* Packed;
  } const cases[] = {
      {"{12345678-9ABC-DEF0-1234-56789ABCDEF0}", "87654321CBA90FED21436587A9CBED0F"},
      {"{6f0d3e2a-5b1c-4d7e-8f90-a1b2c3d4e5f6}", "a2e3d0f6c1b5e7d4f8091a2b3c4d5e6f"},
      {"{00000000-0000-0000-0000-000000000001}", "00000000000000000000000000000010"},
  };
  // The first case shows the packing. The first three groups are reversed character by character
  // (12345678 → 87654321). In the last two groups, each pair of digits is swapped (1234 → 2143).
  for (const auto& row : cases) {
    EXPECT_EQ(PackGuid(row.Guid), row.Packed) << row.Guid;
    EXPECT_EQ(UnpackGuid(row.Packed), std::string(row.Guid)) << row.Packed;
  }
  // Rejected: empty text, no braces, one digit short, a non-hex letter, and a dash out of place.
  for (const char* bad : {"", "12345678-9ABC-DEF0-1234-56789ABCDEF0", "{12345678-9ABC-DEF0-1234-56789ABCDEF}",
                          "{12345678-9ABC-DEF0-1234-56789ABCDEFG}", "{123456789-ABC-DEF0-1234-56789ABCDEF0}"})
    EXPECT_EQ(PackGuid(bad), "") << bad;
  EXPECT_EQ(UnpackGuid("87654321CBA90FED21436587A9CBED0"), "");
  EXPECT_TRUE(IsGuidText(NewGuid()));
  EXPECT_NE(NewGuid(), NewGuid());
}

TEST(ProgressMessage, ParsesUpToFourFields) {
  struct {
    const char* Text;
    std::array<std::int64_t, 4> Fields;
  } const cases[] = {
      {"1: 0 2: 1048576 3: 0 4: 1", {0, 1048576, 0, 1}},
      {"1: 2 2: 4096", {2, 4096, 0, 0}},
      {"1: 0 2: -500 3: 1", {0, -500, 1, 0}},
      {"1: 3 2: 9223372036854775807", {3, 9223372036854775807LL, 0, 0}},
      {"1: 1 2: 99999999999999999999", {1, 9223372036854775807LL, 0, 0}},
      {"1: 2 2:5", {2, 0, 0, 0}},
      {"5: 2 2: 5", {0, 0, 0, 0}},
      {"1:2", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"1: 2 2: x", {2, 0, 0, 0}},
  };
  // Fields are read as "n: value" pairs starting from field 1. "2:5" without the blank gives 0,
  // and text not starting with field 1 gives all zeros. A non-number reads as 0, and an overflow
  // saturates at the int64 maximum.
  for (const auto& row : cases) EXPECT_EQ(ParseProgressFields(row.Text), row.Fields) << row.Text;
  EXPECT_EQ(ProgressText(0, 100, 0, 1), "1: 0 2: 100 3: 0 4: 1");
  EXPECT_EQ(ProgressText(2, 7), "1: 2 2: 7");
}

TEST(ProgressMessage, StateFollowsTheFields) {
  TProgressState state;
  state.Apply(ParseProgressFields("1: 0 2: 1000 3: 0 4: 1"));
  EXPECT_EQ(state.Total, 1000);
  state.Apply(ParseProgressFields("1: 2 2: 300"));
  EXPECT_EQ(state.Position, 300);
  // With field 3 = 1, each ActionData advances the position by field 2 (300 + 25 = 325). With 3 =
  // 0, ActionData leaves it alone.
  state.Apply(ParseProgressFields("1: 1 2: 25 3: 1"));
  state.ActionData();
  EXPECT_EQ(state.Position, 325);
  state.Apply(ParseProgressFields("1: 1 2: 25 3: 0"));
  state.ActionData();
  EXPECT_EQ(state.Position, 325);
  // The size of the negative count is added to the total: 1000 + 500 = 1500.
  state.Apply(ParseProgressFields("1: 3 2: -500"));
  EXPECT_EQ(state.Total, 1500);
  // A reset with -200 and field 3 = 1 starts at 0 with total 200, and then 50 ticks move the
  // position to -50.
  state.Apply(ParseProgressFields("1: 0 2: -200 3: 1"));
  EXPECT_EQ(state.Position, 0);
  EXPECT_EQ(state.Total, 200);
  state.Apply(ParseProgressFields("1: 2 2: 50"));
  EXPECT_EQ(state.Position, -50);
  // A reset with total 0 leaves the total at 200.
  state.Apply(ParseProgressFields("1: 0 2: 0 3: 0"));
  EXPECT_EQ(state.Total, 200);
  EXPECT_EQ(state.Direction, 1);
}

TEST(ResultCodes, EveryCodeHasItsText) {
  struct {
    unsigned Code;
    const char* Text;
  } const cases[] = {
      {0, "The operation completed successfully."},
      {1602, "The installation was cancelled by the user."},
      {1603, "A fatal error occurred during the installation."},
      {1605, "This action is only valid for products that are installed."},
      {1618,
       "Another installation is already in progress. Complete that installation before proceeding with this "
       "one."},
      {1619,
       "The installation package could not be opened. Verify that the package exists and that you can read "
       "it."},
      {1620, "The installation package could not be opened: it is not a valid installation package."},
      {1636,
       "The patch package could not be opened. Verify that the patch package exists and that you can read "
       "it."},
      {1639, "The command line of the installation is not valid."},
      {3010, "A restart is required to complete the installation."},
      {4711, "Unknown installer result 4711."},
  };
  // An unknown code gets a generic text that names the number.
  for (const auto& row : cases) EXPECT_EQ(ResultText(row.Code), row.Text) << row.Code;
}

TEST(MessageKinds, TheUsualFilterPassesAllButResolveSource) {
  // 32735 is 0x7FFF without bit 5 (32), so kinds 0 to 14 pass except ResolveSource.
  for (std::uint32_t kind = 0; kind < 15; ++kind) {
    const bool passes = (kMessageFilterAllButResolveSource & (1u << kind)) != 0;
    EXPECT_EQ(passes, kind != static_cast<std::uint32_t>(TMessageKind::ResolveSource)) << kind;
  }
  // Error (1) goes in the top byte: 1 << 24 | 0x15 = 0x01000015.
  EXPECT_EQ(MessageType(TMessageKind::Error, 0x15), 0x01000015u);
  EXPECT_EQ(MessageKindOf(0x07000015u), TMessageKind::OutOfDiskSpace);
  EXPECT_EQ(BoxFlagsOf(0x07000015u), 0x15u);
}

TEST(InstallerCommandLine, ReadsNameValueItems) {
  using TItems = std::vector<std::pair<std::string, std::string>>;
  // Trailing blanks are accepted, and a quoted "" gives an empty value.
  EXPECT_EQ(ParseInstallerCommandLine("ALLUSERS=1 ADDLOCAL=ALL "),
            (TItems{{"ALLUSERS", "1"}, {"ADDLOCAL", "ALL"}}));
  EXPECT_EQ(ParseInstallerCommandLine("ALLUSERS=\"\" ARPINSTALLLOCATION=\"/opt/My App\" REBOOT=R"),
            (TItems{{"ALLUSERS", ""}, {"ARPINSTALLLOCATION", "/opt/My App"}, {"REBOOT", "R"}}));
  EXPECT_EQ(ParseInstallerCommandLine("SOURCELIST=\"a \"\"b\"\";c\""), (TItems{{"SOURCELIST", "a \"b\";c"}}));
  EXPECT_EQ(ParseInstallerCommandLine("  "), TItems{});
  // Only the first "=" splits name from value.
  EXPECT_EQ(ParseInstallerCommandLine("X=a=b"), (TItems{{"X", "a=b"}}));
  // Rejected: no "=", an empty name, an unclosed quote, text after a closing quote, and a blank
  // inside a name.
  for (const char* bad : {"ALLUSERS", "=1", "A=\"open", "A=\"x\"y", "A B=1"})
    EXPECT_FALSE(ParseInstallerCommandLine(bad)) << bad;
}

TEST(PropertyFile, ReadsGroupsOfThreeLines) {
  using TItems = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ParsePropertyFile("SourceDir\r\n/media/data/\r\n$ex\r\nTITLE\r\nDemo\r\n$ex\r\n"),
            (TItems{{"SourceDir", "/media/data/"}, {"TITLE", "Demo"}}));
  // Groups are name, value and "$ex". The group whose value line is "$ex" is dropped and reading
  // resumes with the next group. A final "$ex" without a line end still counts.
  EXPECT_EQ(ParsePropertyFile("A\nB\n$ex\nbroken\n$ex\nC\n\n$ex"), (TItems{{"A", "B"}, {"C", ""}}));
  EXPECT_EQ(ParsePropertyFile(""), TItems{});
}

TEST(PropertySet, ExpandsKnownReferencesOnly) {
  TPropertySet properties;
  properties.Set("TARGETDIR", "/opt/app");
  properties.Set("EMPTY", "");
  EXPECT_EQ(properties.Expand("$TARGETDIR$/bin"), "/opt/app/bin");
  EXPECT_EQ(properties.Expand("a$EMPTY$b"), "ab");
  // An unknown reference stays as written while later ones still expand. Lone or doubled "$" signs
  // are left alone.
  EXPECT_EQ(properties.Expand("$UNKNOWN$/$TARGETDIR$"), "$UNKNOWN$//opt/app");
  EXPECT_EQ(properties.Expand("5$ and $$"), "5$ and $$");
  EXPECT_TRUE(IsSecretProperty("DbPassword"));
  EXPECT_TRUE(IsSecretProperty("api_token"));
  EXPECT_FALSE(IsSecretProperty("TARGETDIR"));
}

TEST(PlanPaths, PackagePathsNeverLeaveTheirFolder) {
  struct {
    const char* Path;
    const char* Relative;
  } const relative[] = {
      {"bin/app", "bin/app"}, {"bin\\sub\\x.txt", "bin/sub/x.txt"},
      {"./a//b", "a/b"},      {"../x", ""},
      {"a/../../x", ""},      {"/etc/passwd", ""},
      {"\\etc", ""},          {"", ""},
      {"a/..", ""},
  };
  // Even "a/..", which would stay inside its folder, is rejected, as is a leading "\".
  for (const auto& row : relative) EXPECT_EQ(SafeRelativePath(row.Path), row.Relative) << row.Path;
  struct {
    const char* Path;
    const char* Normal;
  } const absolute[] = {
      {"/opt/app/", "/opt/app"},
      {"\\opt\\app", "/opt/app"},
      {"/opt/./a/../b", "/opt/b"},
      {"/..", "/"},
      {"relative", ""},
      {"", ""},
  };
  // "/.." gives "/", since ".." cannot climb above the root.
  for (const auto& row : absolute) EXPECT_EQ(NormalAbsolutePath(row.Path), row.Normal) << row.Path;
}

TEST(PlanPaths, MasksAndVersions) {
  // Case is ignored, "?" takes exactly one character, and the whole name must match, so
  // "notes.txt.bak" fails "*.txt".
  EXPECT_TRUE(TPlanner::MatchesMask("README", "*.*"));
  EXPECT_TRUE(TPlanner::MatchesMask("Report.LOG", "*.log"));
  EXPECT_TRUE(TPlanner::MatchesMask("a1.txt", "a?.txt"));
  EXPECT_FALSE(TPlanner::MatchesMask("a12.txt", "a?.txt"));
  EXPECT_FALSE(TPlanner::MatchesMask("notes.txt.bak", "*.txt"));
  EXPECT_TRUE(TPlanner::MatchesMask("x.tar.gz", "*.*.gz"));
  // Parts compare as numbers, so "2" sorts below "10".
  EXPECT_EQ(TPlanner::CompareVersions("1.2.10", "1.2.9"), 1);
  EXPECT_EQ(TPlanner::CompareVersions("1.2", "1.2.0.0"), 0);
  EXPECT_EQ(TPlanner::CompareVersions("2", "10"), -1);
}

}  // namespace
}  // namespace setup::installer
