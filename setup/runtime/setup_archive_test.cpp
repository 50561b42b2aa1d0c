/*
 * Runs the archive wrapper against the real library in the binary folder, using archives written
 * into a temporary folder. It covers the load errors, listing order, extraction with progress, the
 * mapping of failures to messages, interruption during extraction, and the two flags. The fixture
 * writes a zip archive, setup.res, with a file, a folder entry and a file inside that folder,
 * which most tests extract.
 */
#include "setup/runtime/setup_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "archive/test_archives.h"
#include "setup/platform/environment.h"
#include "setup/runtime/setup_error.h"

namespace setup {
namespace {

using wdm_test::PathExists;
using wdm_test::ReadFileText;
using wdm_test::TTempFolder;
using wdm_test::TTestEntry;
using wdm_test::WriteTestArchive;

const char* const CannotOpen = "The archive cannot be opened: unsupported archive or incorrect password";

class SetupArchiveTest : public ::testing::Test {
protected:
  // The library path comes from SCRIVET_BIN_DIR, so the test needs the built library.
  SetupArchiveTest() : FLibrary(FEnvironment, SCRIVET_BIN_DIR "/wdm.lib") {
    WriteTestArchive(FTemp.Path() + "setup.res", "zip",
                     {{"setup.dfm", "dialog"}, {"sub/", "", TTestEntry::Folder}, {"sub/rules.txt", "rules"}});
  }

  TTempFolder FTemp;
  std::unique_ptr<IEnvironment> FSystem = CreateSystemEnvironment();
  IEnvironment& FEnvironment = *FSystem;
  TArchiveLibrary FLibrary;
  std::string FMessage;
};

TEST(ArchiveLibraryLoadTest, AMissingLibraryIsAClearError) {
  std::unique_ptr<IEnvironment> environment = CreateSystemEnvironment();
  try {
    TArchiveLibrary library(*environment, "/nonexistent/folder/wdm.lib");
    FAIL() << "loaded a missing library";
  } catch (const ESetupError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("The archive library /nonexistent/folder/wdm.lib cannot be loaded: ", 0), 0u)
        << error.what();
  }
  // A shared object that is not the archive library lacks its functions.
  try {
    // Loading an ordinary shared library succeeds, so the failure has to come from symbol
    // resolution. The first missing name, ExtractArchive, is reported.
    TArchiveLibrary library(*environment, "libsqlite3.so.0");
    FAIL() << "took another library for the archive library";
  } catch (const ESetupError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The archive library libsqlite3.so.0 cannot be loaded: it has no function ExtractArchive");
  }
}

TEST_F(SetupArchiveTest, ListsNamesInArchiveOrder) {
  // The output vector starts non-empty to show the listing clears it. The folder entry "sub/" is
  // listed too.
  std::vector<std::string> names{"stale"};
  ASSERT_TRUE(FLibrary.ListSetupArchive(FTemp.Path() + "setup.res", "", names, FMessage)) << FMessage;
  EXPECT_EQ(names, (std::vector<std::string>{"setup.dfm", "sub/", "sub/rules.txt"}));
}

TEST_F(SetupArchiveTest, ListingFailuresGiveTheLibrarysMessages) {
  std::vector<std::string> names;
  EXPECT_FALSE(FLibrary.ListSetupArchive(FTemp.Path() + "missing.res", "", names, FMessage));
  EXPECT_EQ(FMessage, "The archive file was not found");

  // Written with the password "right". A wrong password gives the same cannot-open text as an
  // unsupported archive.
  WriteTestArchive(FTemp.Path() + "locked.zip", "zip", {{"a.txt", "secret data"}}, "right");
  EXPECT_FALSE(FLibrary.ListSetupArchive(FTemp.Path() + "locked.zip", "wrong", names, FMessage));
  EXPECT_EQ(FMessage, CannotOpen);
  EXPECT_TRUE(FLibrary.ListSetupArchive(FTemp.Path() + "locked.zip", "right", names, FMessage));

  EXPECT_EQ(TArchiveLibrary::ErrorText(1002), "Illegal path used in a wildcard expression");
  EXPECT_EQ(TArchiveLibrary::ErrorText(1007), "General failure opening archive");
}

TEST_F(SetupArchiveTest, ExtractsAllWithProgress) {
  std::vector<std::string> reported;
  std::int64_t lastTotal = 0;
  const TArchiveProgress progress = [&](const std::string& entry, std::int64_t, std::int64_t total) {
    reported.push_back(entry);
    lastTotal = total;
    return true;
  };
  const std::string support = FTemp.Path() + "wdm1/";
  ASSERT_TRUE(FLibrary.ExtractSetupArchive(FTemp.Path() + "setup.res", "", support, nullptr, progress, true, true,
                                           FMessage))
      << FMessage;
  EXPECT_EQ(ReadFileText(support + "setup.dfm"), "dialog");
  EXPECT_EQ(ReadFileText(support + "sub/rules.txt"), "rules");
  EXPECT_EQ(reported, (std::vector<std::string>{"setup.dfm", "sub/rules.txt"}));
  // Progress reports only file entries, not the "sub/" folder. The last total is 11, the bytes of
  // "dialog" (6) plus "rules" (5).
  EXPECT_EQ(lastTotal, 11);
}

TEST_F(SetupArchiveTest, ExtractionFailuresAreMessagesNeverExceptions) {
  const std::string target = FTemp.Path() + "out/";
  // Without names a listing failure comes back unchanged.
  EXPECT_FALSE(FLibrary.ExtractSetupArchive(FTemp.Path() + "none.res", "", target, nullptr, {}, true, true, FMessage));
  EXPECT_EQ(FMessage, "The archive file was not found");
  const std::vector<std::string> noNames;
  EXPECT_FALSE(FLibrary.ExtractSetupArchive(FTemp.Path() + "none.res", "", target, &noNames, {}, true, true, FMessage));
  EXPECT_EQ(FMessage, "The archive file was not found");

  WriteTestArchive(FTemp.Path() + "locked.zip", "zip", {{"a.txt", "secret data"}}, "right");
  EXPECT_FALSE(FLibrary.ExtractSetupArchive(FTemp.Path() + "locked.zip", "wrong", target, nullptr, {}, true, true,
                                            FMessage));
  EXPECT_EQ(FMessage, CannotOpen);
  ASSERT_TRUE(FLibrary.ExtractSetupArchive(FTemp.Path() + "locked.zip", "right", target, nullptr, {}, true, true,
                                           FMessage))
      << FMessage;
  EXPECT_EQ(ReadFileText(target + "a.txt"), "secret data");

  // With names the library's code is reported as "#<code>".
  const std::vector<std::string> missing{"nothere.txt"};
  // With explicit names there is no listing, so failures come back as raw codes.
  EXPECT_FALSE(FLibrary.ExtractSetupArchive(FTemp.Path() + "setup.res", "", target, &missing, {}, true, true, FMessage));
  EXPECT_EQ(FMessage, "#1009");
  const std::vector<std::string> illegal{"../x"};
  EXPECT_FALSE(FLibrary.ExtractSetupArchive(FTemp.Path() + "setup.res", "", target, &illegal, {}, true, true, FMessage));
  EXPECT_EQ(FMessage, "#1002");

  // A tar entry with ".." is refused with #1004, and nothing is written outside the destination.
  WriteTestArchive(FTemp.Path() + "evil.tar", "tar", {{"../escaped.txt", "evil"}});
  EXPECT_FALSE(FLibrary.ExtractSetupArchive(FTemp.Path() + "evil.tar", "", target, nullptr, {}, true, true, FMessage));
  EXPECT_EQ(FMessage, "#1004");
  EXPECT_FALSE(PathExists(FTemp.Path() + "escaped.txt"));

  // A progress function returning false and one that throws both end as #1006: ProgressCallback
  // turns the exception into a stop.
  const TArchiveProgress cancel = [](const std::string&, std::int64_t, std::int64_t) { return false; };
  EXPECT_FALSE(FLibrary.ExtractSetupArchive(FTemp.Path() + "setup.res", "", target, nullptr, cancel, true, true,
                                            FMessage));
  EXPECT_EQ(FMessage, "#1006");
  const TArchiveProgress throwing = [](const std::string&, std::int64_t, std::int64_t) -> bool {
    throw std::runtime_error("boom");
  };
  EXPECT_FALSE(FLibrary.ExtractSetupArchive(FTemp.Path() + "setup.res", "", target, nullptr, throwing, true, true,
                                            FMessage));
  EXPECT_EQ(FMessage, "#1006");
}

// The system's environment, interrupted once `Polls` questions have been asked.
class TInterruptingEnvironment : public TEnvironmentWrapper {
public:
  using TEnvironmentWrapper::TEnvironmentWrapper;
  // Each question counts as a poll, and answers become true once more than Polls questions have
  // been asked. Peak records the deepest nesting of stoppable work.
  bool Interrupted() override { return ++FAsked > Polls; }
  void BeginStoppableWork() override { Peak = std::max(Peak, ++Working); }
  void EndStoppableWork() override { --Working; }
  int Polls = 0;
  int Working = 0;
  int Peak = 0;

private:
  int FAsked = 0;
};

TEST_F(SetupArchiveTest, AnInterruptionStopsTheExtractionBeforeItsFolderGoes) {
  std::vector<TTestEntry> entries;
  for (int i = 0; i < 50; ++i) entries.emplace_back("file" + std::to_string(i) + ".txt", "contents");
  WriteTestArchive(FTemp.Path() + "many.zip", "zip", entries);
  // With 0 polls the wrapper's own check before the library call stops the extraction. With 1 that
  // check uses the only false answer, and the first library callback stops it. With 5 a few
  // callbacks pass first. In every case the fiftieth-listed entries are not reached: file10.txt
  // stays absent.
  for (int polls : {0, 1, 5}) {
    TInterruptingEnvironment interrupting(FEnvironment);
    interrupting.Polls = polls;
    TArchiveLibrary library(interrupting, SCRIVET_BIN_DIR "/wdm.lib");
    const std::string destination = FTemp.Path() + "out" + std::to_string(polls) + "/";
    EXPECT_FALSE(library.ExtractSetupArchive(FTemp.Path() + "many.zip", "", destination, nullptr, {}, true, true,
                                             FMessage));
    EXPECT_EQ(FMessage, "#1006") << polls;
    // The interruption waited for the extraction and was told that it stopped.
    EXPECT_EQ(interrupting.Peak, 1);
    EXPECT_EQ(interrupting.Working, 0);
    EXPECT_FALSE(PathExists(destination + "file10.txt")) << polls;
  }
}

TEST_F(SetupArchiveTest, FlagsChooseOverwritingAndFolders) {
  const std::string target = FTemp.Path() + "flags/";
  mkdir(target.c_str(), 0700);
  FILE* file = fopen((target + "setup.dfm").c_str(), "w");
  fputs("kept", file);
  fclose(file);
  const std::vector<std::string> one{"setup.dfm"};
  // With flag A clear, an existing file keeps its contents. Setting it replaces them with the
  // archive's.
  ASSERT_TRUE(FLibrary.ExtractSetupArchive(FTemp.Path() + "setup.res", "", target, &one, {}, false, true, FMessage));
  EXPECT_EQ(ReadFileText(target + "setup.dfm"), "kept");
  ASSERT_TRUE(FLibrary.ExtractSetupArchive(FTemp.Path() + "setup.res", "", target, &one, {}, true, true, FMessage));
  EXPECT_EQ(ReadFileText(target + "setup.dfm"), "dialog");

  // With flag B clear, "sub/rules.txt" lands directly in the target and no "sub" folder is
  // created.
  ASSERT_TRUE(FLibrary.ExtractSetupArchive(FTemp.Path() + "setup.res", "", target, nullptr, {}, true, false, FMessage));
  EXPECT_EQ(ReadFileText(target + "rules.txt"), "rules");
  EXPECT_FALSE(PathExists(target + "sub"));
}

}  // namespace
}  // namespace setup
