/*
 * Tests the deferred-command checks, file collection, install and patch databases, and marker
 * files against a temporary data folder. The fixture builds a small tree under data/: a script and
 * a versioned library in bin, and three files in docs. It also sets up a project with two
 * components and three commands whose Install Files masks are relative to the bin and docs media
 * folders. Databases are read back with ReadPackage so that properties, summary values, action,
 * component and file rows can be compared.
 */
#include "tools/authoring/install_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "setup/installer/file_hash.h"
#include "setup/installer/package_reader.h"
#include "setup/platform/environment.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/temp_folder.h"
#include "tools/authoring/authoring_error.h"

namespace setup::authoring {
namespace {

namespace fs = std::filesystem;

using testing::WriteBytes;

TDeferredCommand Command(const std::string& header, const std::string& name,
                         std::vector<std::string> parameters, const std::string& media = "") {
  // Where becomes "setup.script:<header>", so expected messages use the header in place of a line
  // number.
  return TDeferredCommand{header, name, std::move(parameters), media, "setup.script:" + header};
}

// Returns the first validation message, or "" when the command passes.
std::string ValidationError(const TDeferredCommand& command) {
  try {
    ValidateDeferredCommands({command});
  } catch (const EAuthoringError& error) {
    return error.what();
  }
  return "";
}

TEST(InstallDatabase, DeferredParametersFollowTheDictionary) {
  struct {
    TDeferredCommand Command;
    const char* Error;
  } const cases[] = {
      {Command("1", "Install Files", {"*.*", "MAIN", "$TARGETDIR$"}), ""},
      {Command("2", "Install Files", {"*.*", "MAIN", ""}),
       "setup.script:2: Install Files: parameter 3 (target folder) is required"},
      {Command("3", "Delete Files", {"$TARGETDIR$/*.log", "", "FALSE", "FALSE"}),
       "setup.script:3: Delete Files: parameter 3 or parameter 4 must be TRUE: the files would never be "
       "deleted"},
      {Command("4", "Delete Files", {"/opt/x", "", "maybe", "TRUE"}),
       "setup.script:4: Delete Files: parameter 3 (delete at installation) must be TRUE or FALSE, not "
       "\"maybe\""},
      {Command("5", "Delete Files", {"/opt/x", "", "$DELETEIT$", ""}), ""},
      {Command("6", "Write Registry", {"7", "SOFTWARE\\X", "N", "V", "REG_SZ"}),
       "setup.script:6: Write Registry: parameter 1 (root) must be 0 to 4, not \"7\""},
      {Command("7", "Write Registry", {"1", "SOFTWARE\\X", "N", "V", "REG_TEXT"}),
       "setup.script:7: Write Registry: parameter 5 (type) is no registry type: \"REG_TEXT\""},
      {Command("8", "Copy/Move Local Files", {"/a", "SHIFT", "/b"}),
       "setup.script:8: Copy/Move Local Files: parameter 2 must be COPY or MOVE, not \"SHIFT\""},
      {Command("9", "Create Folder", {}), "setup.script:9: Create Folder: parameter 1 (folder) is required"},
      {Command("10", "Create ODBC DSN", {}), ""},
  };
  // Streaming the header names the failing row in the test output.
  for (const auto& row : cases) EXPECT_EQ(ValidationError(row.Command), row.Error) << row.Command.Header;
}

class InstallDatabaseTest : public ::testing::Test {
protected:
  InstallDatabaseTest() {
    Data = fs::path(Folder.Path()) / "data";
    WriteBytes(Data / "bin/app.sh", "#!/bin/sh\n");
    WriteBytes(Data / "bin/lib/libdemo.so.1.2.3", "elf");
    WriteBytes(Data / "docs/guide.txt", "guide");
    WriteBytes(Data / "docs/sub/notes.txt", "notes");
    // The PNG lies below docs but does not match the "*.txt" mask of the docs command, so it is
    // never collected.
    WriteBytes(Data / "docs/sub/image.png", "png");
    Project.FProductCode = "{6F0D3E2A-5B1C-4D7E-8F90-A1B2C3D4E5F6}";
    Project.FTitle = "Demo";
    Project.FVersion = "2.15.3";
    Project.FPublisher = "Demo Maker";
    Project.FComponents = {{"MAIN", "100"}, {"DOCS", "50"}};
    // Two commands draw from the media folders bin and docs, and the third has no media folder and
    // installs no files.
    Commands = {Command("1000001", "Install Files", {"*.*", "MAIN", "$TARGETDIR$"}, "bin"),
                Command("2000002", "Install Files", {"*.txt", "DOCS", "$TARGETDIR$/docs"}, "docs"),
                Command("3000003", "Create Folder", {"$TARGETDIR$/logs"})};
  }

  testing::TTempFolder Folder;
  fs::path Data;
  TSetupProject Project;
  std::vector<TDeferredCommand> Commands;
};

TEST_F(InstallDatabaseTest, TheDatabaseDescribesActionsComponentsAndFiles) {
  const std::vector<TPackageFile> files = CollectPackageFiles(Commands, Data.string());
  const std::string path = (fs::path(Folder.Path()) / "setup.msi").string();
  WriteInstallDatabase(Project, Commands, files, "{11111111-2222-4333-8444-555555555555}", path);
  installer::TPackage package;
  ASSERT_TRUE(installer::ReadPackage(*setup::CreateSystemEnvironment(), path, package).Ok());
  EXPECT_EQ(package.Property("ProductCode"), Project.FProductCode);
  EXPECT_EQ(package.Property("ProductVersion"), "2.15.3");
  EXPECT_EQ(package.Property("Manufacturer"), "Demo Maker");
  EXPECT_EQ(package.SummaryValue(installer::kSummaryPackageCode), "{11111111-2222-4333-8444-555555555555}");
  EXPECT_EQ(package.SummaryValue(installer::kSummaryTemplate), "Intel;1033");
  // Every command gets an action, including Create Folder, which brings no files.
  ASSERT_EQ(package.Actions.size(), 3u);
  EXPECT_EQ(package.Actions[1].Command, "Install Files");
  EXPECT_EQ(package.Actions[1].Component, "DOCS");
  EXPECT_EQ(package.Actions[1].MediaFolder, "docs");
  EXPECT_EQ(package.Actions[1].Parameters[2], "$TARGETDIR$/docs");
  EXPECT_EQ(package.Actions[2].Sequence, 3);
  // Both components are declared in the project, and the commands name no others, so there are
  // exactly two rows.
  ASSERT_EQ(package.Components.size(), 2u);
  // Stable identities: a second build gives the same.
  WriteInstallDatabase(Project, Commands, files, "{11111111-2222-4333-8444-555555555555}", path + "2");
  installer::TPackage again;
  ASSERT_TRUE(installer::ReadPackage(*setup::CreateSystemEnvironment(), path + "2", again).Ok());
  // A second database from the same project must carry the same component identity.
  EXPECT_EQ(again.Components[0].ComponentId, package.Components[0].ComponentId);

  std::vector<std::string> rows;
  for (const auto& file : package.Files)
    rows.push_back(file.Action + " " + file.Component + " " + file.Source + " -> " + file.Target + " " +
                   std::to_string(file.Size) + " " + file.Version);
  // Targets keep the path below the matched folder (lib/libdemo.so.1.2.3), while sources include
  // the media folder. Sizes are byte counts: "#!/bin/sh\n" is 10 bytes. Only the library name
  // yields a version.
  EXPECT_EQ(rows,
            (std::vector<std::string>{"1000001 MAIN bin/app.sh -> app.sh 10 ",
                                      "1000001 MAIN bin/lib/libdemo.so.1.2.3 -> lib/libdemo.so.1.2.3 3 1.2.3",
                                      "2000002 DOCS docs/guide.txt -> guide.txt 5 ",
                                      "2000002 DOCS docs/sub/notes.txt -> sub/notes.txt 5 "}));
  // Files[2] is docs/guide.txt, so its hash must be that of the bytes "guide".
  EXPECT_EQ(package.Files[2].Sha256, installer::Sha256Hex("guide"));
}

TEST_F(InstallDatabaseTest, SourcesMustExistBelowTheDataFolder) {
  // The three cases are a source that leaves the data folder, a file missing from bin, and a media
  // folder that leaves the data folder.
  for (const auto& [source, media] : std::vector<std::pair<std::string, std::string>>{
           {"../outside/*.*", ""}, {"missing.txt", "bin"}, {"*.*", "../x"}}) {
    EXPECT_THROW(
        CollectPackageFiles({Command("1", "Install Files", {source, "MAIN", "/opt"}, media)}, Data.string()),
        EAuthoringError)
        << source;
  }
}

TEST_F(InstallDatabaseTest, APatchCarriesWhatChanged) {
  const std::vector<TPackageFile> oldFiles = CollectPackageFiles(Commands, Data.string());
  // Changing guide.txt's content changes its hash, and new.sh is a file the old build did not
  // have.
  WriteBytes(Data / "docs/guide.txt", "guide, second edition");
  WriteBytes(Data / "bin/new.sh", "new");
  std::vector<TDeferredCommand> newCommands = Commands;
  newCommands.push_back(Command("4000004", "Delete Files", {"$TARGETDIR$/*.tmp", "", "TRUE", "FALSE"}));
  const std::vector<TPackageFile> newFiles = CollectPackageFiles(newCommands, Data.string());
  const std::string path = (fs::path(Folder.Path()) / "setup.msp").string();
  WritePatchDatabase(Project, Commands, oldFiles, newCommands, newFiles,
                     "{99999999-2222-4333-8444-555555555555}", path);
  installer::TPackage patch;
  ASSERT_TRUE(installer::ReadPackage(*setup::CreateSystemEnvironment(), path, patch).Ok());
  EXPECT_EQ(patch.Property("ProductCode"), Project.FProductCode);
  EXPECT_EQ(patch.SummaryValue(installer::kSummaryPackageCode), "{99999999-2222-4333-8444-555555555555}");
  std::vector<std::string> actions, files;
  for (const auto& action : patch.Actions) actions.push_back(action.Header);
  for (const auto& file : patch.Files) files.push_back(file.Target);
  // 1000001 and 2000002 are unchanged commands that bring new or changed files, 4000004 is new,
  // and the unchanged Create Folder 3000003 is left out.
  EXPECT_EQ(actions, (std::vector<std::string>{"1000001", "2000002", "4000004"}));
  // app.sh and the library have the same hash as before, so only new.sh and guide.txt remain, in
  // newFiles order.
  EXPECT_EQ(files, (std::vector<std::string>{"new.sh", "guide.txt"}));
  // Identical old and new versions leave nothing to patch and must fail.
  EXPECT_THROW(WritePatchDatabase(Project, newCommands, newFiles, newCommands, newFiles, "{X}", path),
               EAuthoringError);
}

TEST_F(InstallDatabaseTest, MarkerFilesGoIntoTheDataAndMediaFolders) {
  WriteMarkerFiles(Data.string(), Commands, "{11111111-2222-4333-8444-555555555555}");
  // The data folder and both media folders get a marker; Create Folder has no media folder and
  // adds none.
  for (const char* folder : {"", "bin", "docs"})
    EXPECT_TRUE(fs::is_regular_file(Data / folder / "{11111111-2222-4333-8444-555555555555}")) << folder;
  EXPECT_EQ(fs::file_size(Data / "{11111111-2222-4333-8444-555555555555}"), 0u);
}

}  // namespace
}  // namespace setup::authoring
