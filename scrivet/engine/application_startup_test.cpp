/*
 * Tests start-up folder setup, configuration folder creation, the date pattern and the XDG folder
 * mapping. The fixture saves the global format settings and restores them afterwards, because
 * DataModuleCreate changes them. It also records trace lines and gives each test a temporary
 * folder. TFakeSpecialFolders answers folder lookups from a map, so each test chooses exactly
 * which special folders exist.
 */
#include "scrivet/engine/application_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "scrivet/engine/application_global.h"
#include "scrivet/engine/date_format.h"
#include "scrivet/engine/file_util_lib.h"
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"
#include "scrivet/engine/version_information.h"
#include "scrivet/testing/scoped_trace_recording.h"

namespace scrivet {
namespace {

// An id missing from the map gives "", which stands for a folder that does not exist.
class TFakeSpecialFolders : public ISpecialFolders {
 public:
  std::string Path(int folderId) const override {
    auto found = Folders.find(folderId);
    return found == Folders.end() ? "" : found->second;
  }
  std::map<int, std::string> Folders;
};

class ApplicationStartupTest : public testing::Test {
 protected:
  // Copied on construction and written back in the destructor, so the short date pattern imposed
  // by one test does not leak into others.
  ApplicationStartupTest() : FSaved(FormatSettings()) {}
  ~ApplicationStartupTest() override { FormatSettings() = FSaved; }

  bool TraceHas(const std::string& line) const {
    return std::find(FTrace.View.Lines.begin(), FTrace.View.Lines.end(), line) != FTrace.View.Lines.end();
  }

  TFormatSettings FSaved;
  TScopedTraceRecording FTrace;
  TTempFolder FFolder;
};

TEST_F(ApplicationStartupTest, SetsTheFoldersAndCreatesTheConfigurationFolder) {
  TFakeSpecialFolders folders;
  folders.Folders[CSIDL_COMMON_APPDATA] = FFolder / "common";
  folders.Folders[CSIDL_LOCAL_APPDATA] = FFolder / "config";
  // The path holds a "/" and is not a link, so ApplicationPath is its folder. Date order "1" is
  // expected to give "dd/mm/yyyy".
  TDataModule_ApplicationStartup startup({"/opt/scrivet/bin/scrivet", "/DEBUG"}, folders, std::string("1"));
  startup.DataModuleCreate();

  std::string version = CompiledVersion();
  EXPECT_FALSE(version.empty());
  EXPECT_EQ(ApplicationPath, "/opt/scrivet/bin/");
  EXPECT_EQ(HelpPath, "/opt/scrivet/bin/HELP/");
  EXPECT_EQ(CommonDataPath, FFolder / "common/Corvale PC Services/Scrivet/" + version + "/");
  EXPECT_EQ(ConfigurationPath, FFolder / "config/Corvale PC Services/Scrivet/" + version + "/");
  EXPECT_EQ(VersionValues.ProductVersion, version);
  EXPECT_EQ(VersionValues.FileVersion, version);
  EXPECT_TRUE(DirectoryExists(ConfigurationPath));
  // Only the configuration folder is created; the common data folder is only computed.
  EXPECT_FALSE(DirectoryExists(CommonDataPath));
  EXPECT_TRUE(TraceHas("Configuration Path does not exist"));
  EXPECT_TRUE(TraceHas(ConfigurationPath + " path built successfully"));
  EXPECT_EQ(FormatSettings().ShortDateFormat, "dd/mm/yyyy");
  // The first and last trace lines are DataModuleCreate's own begin and end lines, so every other
  // line falls between them.
  EXPECT_EQ(FTrace.View.Lines.front(), "BEG    TDataModule_ApplicationStartup.DataModuleCreate");
  EXPECT_EQ(FTrace.View.Lines.back(), "END    TDataModule_ApplicationStartup.DataModuleCreate");
}

TEST_F(ApplicationStartupTest, AFolderThatCannotBeMadeIsOnlyTraced) {
  // A file stands where the configuration folder should be made, so creating it fails and only the
  // trace reports that.
  std::string blocker = FFolder.Write("file", "not a folder");
  TFakeSpecialFolders folders;
  folders.Folders[CSIDL_LOCAL_APPDATA] = blocker;
  TDataModule_ApplicationStartup startup({"/x/scrivet"}, folders, std::string("2"));
  startup.DataModuleCreate();
  // The common data folder is missing: its path begins at the root.
  EXPECT_EQ(CommonDataPath.rfind("/Corvale PC Services/Scrivet/", 0), 0u);
  EXPECT_TRUE(TraceHas(ConfigurationPath + " path force build failed"));
  // Date order "2" is expected to give "yyyy/mm/dd".
  EXPECT_EQ(FormatSettings().ShortDateFormat, "yyyy/mm/dd");
}

TEST(XdgSpecialFoldersTest, MapsWindowsFoldersOntoXdg) {
  TTempFolder folder;
  // Saved so it can be restored at the end; an empty value counts as unset.
  std::string savedConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  // A trailing "/" is given on purpose: the expected path has none.
  setenv("XDG_CONFIG_HOME", (folder.Path() + "/").c_str(), 1);
  TXdgSpecialFolders folders;
  EXPECT_EQ(folders.Path(CSIDL_LOCAL_APPDATA), folder.Path());
  EXPECT_EQ(folders.Path(CSIDL_COMMON_APPDATA), "/var/lib");
  // An unknown folder id gives "".
  EXPECT_EQ(folders.Path(12345), "");
  // A relative XDG_CONFIG_HOME is ignored, and the folder falls back to HOME plus ".config".
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  if (!home.empty()) {
    EXPECT_EQ(folders.Path(CSIDL_LOCAL_APPDATA), IncludeTrailingPathDelimiter(home) + ".config");
  }
  if (savedConfig.empty()) {
    unsetenv("XDG_CONFIG_HOME");
  } else {
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  }
}

}  // namespace
}  // namespace scrivet
