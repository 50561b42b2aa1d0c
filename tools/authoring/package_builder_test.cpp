#include "tools/authoring/package_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "setup/script/payload_reader.h"
#include "setup/platform/elf_image.h"
#include "tools/authoring/authoring_error.h"
#include "tools/authoring/script_compiler.h"
#include "tools/authoring/script_source.h"
#include "tools/authoring/test_folder.h"
#include "tools/authoring/text_lines.h"

namespace setup::authoring {
namespace {

const std::string Example = SCRIVET_SOURCE_DIR "/examples/setup/minimal/";

// Any ELF executable carries the payload the same way; the test program itself stands in for the
// engine so that the test does not depend on the engine being built.
std::string EngineStandIn() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::vector<std::string> ArchiveNames(const std::string& path) {
  std::vector<std::string> names;
  archive* reader = archive_read_new();
  archive_read_support_format_all(reader);
  archive_read_support_filter_all(reader);
  EXPECT_EQ(archive_read_open_filename(reader, path.c_str(), 10240), ARCHIVE_OK);
  archive_entry* entry = nullptr;
  while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) names.push_back(archive_entry_pathname(entry));
  archive_read_free(reader);
  return names;
}

class PackageBuilderTest : public ::testing::Test {
protected:
  int RunCommand(const std::string& arguments) {
    const std::string command = std::string(SCRIVET_BIN_DIR "/scrivetsetup-build ") + arguments + " > " +
                                FFolder.Path() + "out.txt 2>&1";
    const int status = std::system(command.c_str());
    FOutput = ReadWholeFile(FFolder.Path() + "out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TTestFolder FFolder;
  std::string FOutput;
};

// The example project builds in one command, and its payload reads back as written.
TEST_F(PackageBuilderTest, BuildsTheExampleProjectAndItsPayloadReadsBack) {
  const std::string out = FFolder.Path() + "package/";
  ASSERT_EQ(RunCommand("--engine " + EngineStandIn() + " --library " SCRIVET_BIN_DIR "/wdm.lib --output " + out +
                       " " + Example + "setup.project"),
            0)
      << FOutput;
  EXPECT_EQ(FOutput.rfind("Built " + out + "setup (", 0), 0u) << FOutput;

  // The payload, read as the engine reads it, in a UTF-8 process.
  setenv("SCRIVET_CODEPAGE", "UTF-8", 1);
  const TSetupScript script(LoadPayloadFromExecutable(out + "setup"));
  unsetenv("SCRIVET_CODEPAGE");
  const std::vector<TSourceCommand> source =
      ParseScriptSource(ReadWholeFile(Example + "setup.script"), "setup.script");
  ASSERT_EQ(script.CommandCount(), static_cast<int>(source.size()));
  std::set<std::string> identities;
  for (int i = 0; i < script.CommandCount(); ++i) {
    const TScriptCommand& command = script.Command(i);
    const TSourceCommand& written = source[static_cast<std::size_t>(i)];
    EXPECT_EQ(command.FName, written.FDisabled ? "Comment" : written.FName) << i;
    EXPECT_EQ(command.FDisabled, written.FDisabled) << i;
    EXPECT_TRUE(identities.insert(command.FIdentity).second) << "identity used twice";
    EXPECT_EQ(command.FIdentity.size(), 38u);
    for (std::size_t k = 0; k < written.FParameters.size(); ++k)
      EXPECT_EQ(script.GetParameter(command.FIdentity, static_cast<int>(k + 1)), written.FParameters[k]) << i;
    if (written.FParameters.empty()) {
      EXPECT_EQ(script.GetParameter(command.FIdentity, 0), "") << "a command without parameters has no group";
    } else {
      EXPECT_EQ(command.FParameters.size(), MinimumParameters);
      for (std::size_t k = written.FParameters.size(); k < MinimumParameters; ++k)
        EXPECT_EQ(command.FParameters[k], "");
    }
    EXPECT_EQ(command.FSource.FFile, "setup") << i;
    EXPECT_EQ(command.FSource.FLine, written.FLine + 1) << i;
  }
  // Spot checks on the example: lone "$", media folders, headers, disabled line.
  EXPECT_EQ(script.Command(13).FName, "Comment");
  EXPECT_TRUE(script.Command(13).FDisabled);
  EXPECT_EQ(script.Command(13).FSource.FLine, 19);
  EXPECT_EQ(script.GetParameter(13, 1), "Debug");
  EXPECT_EQ(script.GetParameter(14, 2), "$");
  EXPECT_EQ(script.Command(12).FMediaFolder, "OFFLINE\\");
  EXPECT_EQ(script.Command(12).FHeader.size(), 7u);
  EXPECT_EQ(script.CommandHeader(0), "");
  const TScriptLists& lists = script.Lists();
  EXPECT_EQ(lists.FProductCode, "{6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}");
  EXPECT_EQ(lists.FTitle, "Minimal Demo");
  EXPECT_EQ(lists.FComments, "Shows every part of a setup project");
  EXPECT_EQ(lists.FDisplayVersion, "1.0.0");
  EXPECT_EQ(lists.FCodePage, "1252");
  EXPECT_EQ(lists.FComponentTable, (TStringList{"DRAV-PREDEF-COMPONENT", "0", "MAIN", "2048"}));
  EXPECT_EQ(lists.FFileTable, (TStringList{"OFFLINE", "program/hello.txt", "program"}));
  EXPECT_EQ(lists.FCompilerVariables, (TStringList{"LOCMODE", "NEWONLY", "SINGLEINSTANCE", "TRUE"}));
  EXPECT_EQ(lists.FRevisionCode.size(), 38u);

  // The other files of the package.
  EXPECT_EQ(ArchiveNames(out + "setup.res"), std::vector<std::string>{"license.txt"});
  EXPECT_EQ(ReadWholeFile(out + "data/OFFLINE/program/hello.txt"), "Hello from the minimal demo.\n");
  const std::string library = ReadWholeFile(out + "wdm.lib");
  const std::optional<std::uint64_t> libraryEnd = ElfImageEnd(out + "wdm.lib");
  ASSERT_TRUE(libraryEnd.has_value());
  EXPECT_EQ(library.substr(static_cast<std::size_t>(*libraryEnd)), ReadWholeFile(Example + "lang.loc"));
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open_v2((out + "setup.msi").c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(database, "SELECT Value FROM Property WHERE Property = 'ProductCode'", -1, &query,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), lists.FProductCode.c_str());
  sqlite3_finalize(query);
  sqlite3_close(database);
  struct stat info {};
  ASSERT_EQ(stat((out + "setup").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);

  // A second build into the same folder needs --force, and then gives fresh identities.
  EXPECT_EQ(RunCommand("--engine " + EngineStandIn() + " --output " + out + " " + Example + "setup.project"), 1);
  EXPECT_NE(FOutput.find("is not empty; use --force"), std::string::npos) << FOutput;
  ASSERT_EQ(RunCommand("--force --engine " + EngineStandIn() + " --library " SCRIVET_BIN_DIR "/wdm.lib --output " +
                       out + " " + Example + "setup.project"),
            0)
      << FOutput;
  setenv("SCRIVET_CODEPAGE", "UTF-8", 1);
  const TScriptLists rebuilt = LoadPayloadFromExecutable(out + "setup");
  unsetenv("SCRIVET_CODEPAGE");
  EXPECT_NE(rebuilt.FCommandIds[0], script.Command(0).FIdentity);
  EXPECT_NE(rebuilt.FRevisionCode, lists.FRevisionCode);
}

// The package's data/ is emptied and refilled from the project's data folder, so an output folder
// that would put it onto (or around) the project's own data is refused, even with --force, and
// the project's installation data stays as it was.
TEST_F(PackageBuilderTest, OutputOverlappingTheDataFolderIsRefused) {
  const std::string project =
      FFolder.Write("p/setup.project", "[Product]\nCode = {6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}\n"
                                       "[Paths]\nScript = setup.script\nData = data\n");
  FFolder.Write("p/setup.script", "Set Variable | A | 1\n");
  const std::string precious = FFolder.Write("p/data/OFFLINE/file.txt", "installation data\n");
  const std::string build = "--force --engine " + EngineStandIn() + " --library " SCRIVET_BIN_DIR "/wdm.lib --output ";
  for (const std::string& output : {FFolder.Path() + "p", FFolder.Path() + "p/", FFolder.Path() + "p/data",
                                    FFolder.Path() + "p/data/OFFLINE/../"}) {
    EXPECT_EQ(RunCommand(build + output + " " + project), 1) << output << "\n" << FOutput;
    EXPECT_NE(FOutput.find("data folder " + FFolder.Path() + "p/data; choose another --output"), std::string::npos)
        << FOutput;
    EXPECT_EQ(ReadWholeFile(precious), "installation data\n") << output;
  }
  ASSERT_EQ(RunCommand(build + FFolder.Path() + "out " + project), 0) << FOutput;
  EXPECT_EQ(ReadWholeFile(FFolder.Path() + "out/data/OFFLINE/file.txt"), "installation data\n");
}

// With the project's own folder as support folder, the package written below it stays out of the
// resource archive, also when an earlier package is already there.
TEST_F(PackageBuilderTest, SupportFolderAroundThePackageLeavesThePackageOut) {
  const std::string project =
      FFolder.Write("p/setup.project", "[Product]\nCode = {6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}\n"
                                       "[Paths]\nScript = setup.script\nSupport = .\n");
  FFolder.Write("p/setup.script", "Set Variable | A | 1\n");
  FFolder.Write("p/texts/readme.txt", "read me\n");
  const std::string build = "--force --engine " + EngineStandIn() + " --library " SCRIVET_BIN_DIR "/wdm.lib ";
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(RunCommand(build + project), 0) << FOutput;
    EXPECT_EQ(ArchiveNames(FFolder.Path() + "p/package/setup.res"),
              (std::vector<std::string>{"setup.project", "setup.script", "texts/", "texts/readme.txt"}))
        << "round " << round;
  }
}

// The real engine runs a built package: it finds the payload, loads the archive library and
// unpacks the resource archive into its support folder (else it ends with 14 or 15), finds the
// database (else 16), validates the script (else 314) and runs it: the script reads the unpacked
// file and ends with the exit code that shows it found its text.
// Everything the engine might write (registry store, caches, temporary folders) goes below the
// test folder.
TEST_F(PackageBuilderTest, TheEngineRunsTheBuiltPackage) {
  const std::string engine = SCRIVET_BIN_DIR "/scrivetsetup";
  if (!std::filesystem::exists(engine)) GTEST_SKIP() << "the engine is not built";
  const std::string project = FFolder.Write("p/setup.project",
                                            "[Product]\nCode = {6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}\n"
                                            "Title = Exit Test\n");
  FFolder.Write("p/support/note.txt", "unpacked");
  FFolder.Write("p/setup.script",
                "// Terminate with Exit Code | 7\n"
                "Read from Text File | $SUPPORTDIR$note.txt | NOTE | DONE\n"
                "If | NOTE | 0 | unpacked\n"
                "    Terminate with Exit Code | 42\n"
                "End\n"
                "Terminate with Exit Code | 8\n");
  ASSERT_EQ(RunCommand("--engine " + engine + " " + project), 0) << FOutput;

  const std::string sandbox = FFolder.Path() + "sandbox/";
  std::filesystem::create_directories(sandbox + "tmp");
  std::string environment;
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "SCRIVET_REGISTRY_DIR",
                           "SCRIVET_COMMON_DATA_DIR", "SCRIVET_PROGRAM_FILES_DIR"})
    environment += std::string(name) + "=" + sandbox + " ";
  environment += "TMPDIR=" + sandbox + "tmp QT_QPA_PLATFORM=offscreen SCRIVET_CODEPAGE=UTF-8 ";
  const std::string command = "cd " + FFolder.Path() + "p/package && env " + environment + "./setup /s /l=" +
                              FFolder.Path() + "setup.log > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42) << ReadWholeFile(FFolder.Path() + "setup.log");
}

TEST_F(PackageBuilderTest, ProblemsAreReportedWithoutAPackage) {
  EXPECT_EQ(RunCommand(""), 2);
  EXPECT_NE(FOutput.find("Usage: scrivetsetup-build"), std::string::npos);
  EXPECT_EQ(RunCommand("--bogus x"), 2);

  const std::string project = FFolder.Write("p/setup.project", "[Product]\nCode = {6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}\n");
  FFolder.Write("p/setup.script", "Set Variable | A | 1\n[colour=red] End\n");
  EXPECT_EQ(RunCommand("--engine " + EngineStandIn() + " " + project), 1);
  EXPECT_EQ(FOutput, "scrivetsetup-build: setup.script:2: Unknown attribute \"colour\"\n");
  EXPECT_FALSE(std::filesystem::exists(FFolder.Path() + "p/package"));

  FFolder.Write("p/setup.script", "Set Variable | A | 1\n");
  EXPECT_EQ(RunCommand("--engine " + FFolder.Path() + "none " + project), 1);
  EXPECT_NE(FOutput.find("The engine " + FFolder.Path() + "none does not exist"), std::string::npos) << FOutput;
  EXPECT_EQ(RunCommand("--engine " + project + " --library " SCRIVET_BIN_DIR "/wdm.lib " + project), 1);
  EXPECT_NE(FOutput.find("is not an ELF file"), std::string::npos) << FOutput;
}

}  // namespace
}  // namespace setup::authoring
