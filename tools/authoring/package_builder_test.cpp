#include "tools/authoring/package_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "setup/platform/elf_image.h"
#include "setup/platform/environment.h"
#include "setup/script/payload_reader.h"
#include "setup/testing/code_page_override.h"
#include "setup/testing/test_environment.h"
#include "tools/authoring/authoring_error.h"
#include "tools/authoring/script_compiler.h"
#include "tools/authoring/text_lines.h"

namespace setup::authoring {
namespace {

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

  // The test's own folder, home, temporary folder, registry store and caches.
  testing::TTestEnvironment FEnvironment;
  testing::TTempFolder& FFolder = FEnvironment.Temp;
  std::string FOutput;
};

// A project that uses every section, written by the test.
const char* const FullProject =
    "[Product]\n"
    "Code = {6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}\n"
    "Title = Fixture\n"
    "Version = 2.1\n"
    "Publisher = Maker\n"
    "Comments = \"Two  blanks | and a bar\"\n"
    "CodePage = 1252\n"
    "BaseName = inst\n"
    "[Languages]\n"
    "File = lang.loc\n"
    "[Components]\n"
    "MAIN = 2048\n"
    "[Variables]\n"
    "LOCMODE = NEWONLY\n"
    "[Files]\n"
    "OFFLINE | program/hello.txt | program\n";

const char* const FullScript =
    "; a note\n"
    "Set Variable | TARGETDIR | /opt/fixture\n"
    "// MessageBox | Debug | x\n"
    "\n"
    "[media=OFFLINE\\] Install Files | program | MAIN | $TARGETDIR$\n"
    "Set Variable | PRICE | \"$\"\n"
    "Terminate Install\n";

// The command builds the package from a project written in the test; the payload reads back as
// written, and the other files hold what the project names.
TEST_F(PackageBuilderTest, BuildsAPackageWhosePayloadReadsBack) {
  const std::string project = FFolder.Write("p/setup.project", FullProject);
  FFolder.Write("p/setup.script", FullScript);
  FFolder.Write("p/lang.loc", "language file");
  FFolder.Write("p/support/license.txt", "licence");
  FFolder.Write("p/data/OFFLINE/program/hello.txt", "hello");
  const std::string out = FFolder.Path() + "package/";
  const std::string build = "--engine " + EngineStandIn() + " --library " SCRIVET_BIN_DIR "/wdm.lib --output " + out;
  ASSERT_EQ(RunCommand(build + " " + project), 0) << FOutput;
  EXPECT_EQ(FOutput.rfind("Built " + out + "inst (5 commands, revision {", 0), 0u) << FOutput;

  std::optional<testing::TCodePageOverride> codePage(std::in_place, "UTF-8");
  const TSetupScript script(LoadPayloadFromExecutable(FEnvironment, out + "inst"));
  codePage.reset();
  const struct {
    const char* Name;
    bool Disabled;
    std::vector<std::string> Parameters;
    int Line;
  } expected[] = {
      {"Set Variable", false, {"TARGETDIR", "/opt/fixture"}, 2},
      {"Comment", true, {"Debug", "x"}, 3},
      {"Install Files", false, {"program", "MAIN", "$TARGETDIR$"}, 5},
      {"Set Variable", false, {"PRICE", "$"}, 6},
      {"Terminate Install", false, {}, 7},
  };
  ASSERT_EQ(script.CommandCount(), 5);
  std::set<std::string> identities;
  for (int i = 0; i < 5; ++i) {
    const TScriptCommand& command = script.Command(i);
    const auto& want = expected[i];
    EXPECT_EQ(command.FName, want.Name) << i;
    EXPECT_EQ(command.FDisabled, want.Disabled) << i;
    EXPECT_EQ(command.FIdentity.size(), 38u) << i;
    EXPECT_TRUE(identities.insert(command.FIdentity).second) << "identity used twice";
    EXPECT_EQ(command.FSource.FFile, "setup") << i;
    EXPECT_EQ(command.FSource.FLine, want.Line) << i;
    // Groups are padded to 20 parameters; a command without parameters has no group.
    const auto group = script.Parameters(i);
    std::vector<std::string> padded = want.Parameters;
    if (!padded.empty()) padded.resize(MinimumParameters);
    EXPECT_EQ(std::vector<std::string>(group.begin(), group.end()), padded) << i;
  }
  EXPECT_EQ(script.Command(2).FMediaFolder, "OFFLINE\\");
  EXPECT_EQ(script.Command(2).FHeader.size(), 7u);
  EXPECT_EQ(script.CommandHeader(0), "");
  const TScriptLists& lists = script.Lists();
  EXPECT_EQ(lists.FTitle, "Fixture");
  EXPECT_EQ(lists.FComments, "Two  blanks | and a bar");
  EXPECT_EQ(lists.FDisplayVersion, "2.1");
  EXPECT_EQ(lists.FCodePage, "1252");
  EXPECT_EQ(lists.FComponentTable, (TStringList{"DRAV-PREDEF-COMPONENT", "0", "MAIN", "2048"}));
  EXPECT_EQ(lists.FFileTable, (TStringList{"OFFLINE", "program/hello.txt", "program"}));
  EXPECT_EQ(lists.FCompilerVariables, (TStringList{"LOCMODE", "NEWONLY"}));

  EXPECT_EQ(ArchiveNames(out + "inst.res"), std::vector<std::string>{"license.txt"});
  EXPECT_EQ(ReadWholeFile(out + "data/OFFLINE/program/hello.txt"), "hello");
  const std::optional<std::uint64_t> libraryEnd = ElfImageEnd(FEnvironment, out + "wdm.lib");
  ASSERT_TRUE(libraryEnd.has_value());
  EXPECT_EQ(ReadWholeFile(out + "wdm.lib").substr(static_cast<std::size_t>(*libraryEnd)), "language file");
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open_v2((out + "inst.msi").c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(database, "SELECT Value FROM Property WHERE Property = 'ProductCode'", -1, &query,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), lists.FProductCode.c_str());
  sqlite3_finalize(query);
  sqlite3_close(database);
  struct stat info {};
  ASSERT_EQ(stat((out + "inst").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);

  // A second build into the same folder needs --force, and then gives fresh identities.
  EXPECT_EQ(RunCommand(build + " " + project), 1);
  EXPECT_NE(FOutput.find("is not empty; use --force"), std::string::npos) << FOutput;
  ASSERT_EQ(RunCommand("--force " + build + " " + project), 0) << FOutput;
  codePage.emplace("UTF-8");
  const TScriptLists rebuilt = LoadPayloadFromExecutable(FEnvironment, out + "inst");
  codePage.reset();
  EXPECT_NE(rebuilt.FCommandIds[0], script.Command(0).FIdentity);
  EXPECT_NE(rebuilt.FRevisionCode, lists.FRevisionCode);
}

// What an author mistypes is refused with file and line, and no package is written.
TEST_F(PackageBuilderTest, MistakesOfTheAuthorAreRefusedWithFileAndLine) {
  const std::string project =
      FFolder.Write("p/setup.project", "[Product]\nCode = {6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}\n");
  const struct {
    const char* Script;
    const char* Output;
  } cases[] = {
      {"Set Variable | A | 1\nSet variable | B | 2\n",
       "scrivetsetup-build: setup.script:2: Unknown command \"Set variable\"; did you mean \"Set Variable\"?\n"},
      {"Set Variable | A | 1\nElse\nSet Variable | B | 2\n", "scrivetsetup-build: setup.script:2: Else without If\n"},
      {"If | TITLE | 0 | x\n  Set Variable | A | 1\n", "scrivetsetup-build: setup.script:1: If without End\n"},
  };
  for (const auto& c : cases) {
    FFolder.Write("p/setup.script", c.Script);
    EXPECT_EQ(RunCommand("--engine " + EngineStandIn() + " " + project), 1) << c.Script;
    EXPECT_EQ(FOutput, c.Output);
    EXPECT_FALSE(std::filesystem::exists(FFolder.Path() + "p/package")) << c.Script;
  }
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
// file, evaluates expressions written as the expression language writes them, writes what it
// found and ends with the exit code that shows it found its text.
// Everything the engine might write (registry store, caches, temporary folders) goes to the test
// environment's folders.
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
                "Evaluate Expression | \"1\" = \"1\" and \"a\" < \"b\" | BOTH\n"
                "Evaluate Expression | ($NOTE$ = \"x|y\") or \"10\" > \"9\" | EITHER\n"
                "Evaluate Expression | $NOTE$ = \"unpacked\" | REFERENCE\n"
                "Write to Text File | $OUT$ | $BOTH$ $EITHER$ $REFERENCE$ | FALSE\n"
                "If | NOTE | 0 | unpacked\n"
                "    Terminate with Exit Code | 42\n"
                "End\n"
                "Terminate with Exit Code | 8\n");
  ASSERT_EQ(RunCommand("--engine " + engine + " " + project), 0) << FOutput;

  std::string environment;
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR",
                           "SCRIVET_REGISTRY_DIR", "SCRIVET_COMMON_DATA_DIR", "SCRIVET_PROGRAM_FILES_DIR"})
    environment += std::string(name) + "=" + FEnvironment.Variable(name).value() + " ";
  environment += "QT_QPA_PLATFORM=offscreen SCRIVET_CODEPAGE=UTF-8 ";
  const std::string out = FFolder.Path() + "found.txt";
  const std::string command = "cd " + FFolder.Path() + "p/package && env " + environment + "./setup /s /l=" +
                              FFolder.Path() + "setup.log OUT=" + out + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42) << ReadWholeFile(FFolder.Path() + "setup.log");
  EXPECT_EQ(ReadWholeFile(out), "TRUE TRUE TRUE\r\n");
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
