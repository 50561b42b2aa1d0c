// What the commands do when the file system fails under them: a disk that fills up while an output
// is written, and a file that another program shortens while it is read. The faults come through
// the engine's file-system seam; the files themselves are real.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scrivet/engine/code_page.h"
#include "scrivet/engine/execute_command_list.h"
#include "scrivet/platform/in_out_error.h"
#include "scrivet/platform/message_pump.h"
#include "scrivet/testing/fault_injecting_file_system.h"
#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/recording_message_box.h"
#include "scrivet/testing/recording_progress_indicator.h"
#include "scrivet/testing/temp_folder.h"

namespace scrivet {
namespace {

class FileFailuresTest : public testing::Test {
 protected:
  FileFailuresTest() {
    SetProcessCodePage("UTF-8");
    FContext.FileSystem = &FFiles;
  }

  // Runs `line` as a one-line script; returns the error that ended the run ("" when none).
  std::string RunLine(const std::string& line) {
    TExecuteCommandList runner({line}, FContext);
    try {
      runner.ExecuteProcessBuffer();
    } catch (const EInOutError& error) {
      return error.what();
    }
    return "";
  }
  bool Finished() const {
    for (const std::string& text : FBoxes.Texts()) {
      if (text == "Process finished.") return true;
    }
    return false;
  }

  TTempFolder FFolder;
  TFaultInjectingFileSystem FFiles;
  TRecordingMessageBox FBoxes;
  TRecordingProgressIndicator FProgress;
  TNullMessagePump FPump;
  TEngineContext FContext{FBoxes, FProgress, FPump};
};

// Rows of `count` lines "row N" ending in CR LF.
std::string Rows(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "row " + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(FileFailuresTest, AFullDiskEndsTheRunAndLeavesNoHalfWrittenOutput) {
  struct TCase {
    std::string Line;    // the command, with "@" for the test folder
    std::string Output;  // the file the disk fills up in
  };
  const std::vector<TCase> cases = {
      {"FILEROWDIVIDE -f @/big.txt -c 2", "big1.txt"},
      {"FILEENCODEBASE64 -i @/big.txt -e b64", "big.b64"},
      {"FILEDECODEBASE64 -i @/big.txt -o @/big.bin", "big.bin"},
      {"TOKENFOUND -t row -s @/big.txt -o @/found.txt", "found.txt"},
      {"TOKENNOTFOUND -t @/big.txt -s @/big.txt -o @/missing.txt", "missing.txt"},
  };
  for (const TCase& c : cases) {
    FFolder.Write("big.txt", Rows(20000));
    const std::string output = FFolder / c.Output;
    WriteBytes(output, "an older file of that name");
    const std::string before = ListFolder(FFolder.Path());
    std::string line = c.Line;
    for (size_t at = line.find('@'); at != std::string::npos; at = line.find('@')) line.replace(at, 1, FFolder.Path());

    FBoxes.Boxes.clear();
    FFiles.FailWritesAfter(100, ENOSPC);
    const std::string error = RunLine(line);

    EXPECT_EQ(error, "Cannot write the file \"" + output + "\": No space left on device") << line;
    EXPECT_FALSE(Finished()) << line;
    EXPECT_EQ(ReadBytes(output), "an older file of that name") << line;
    EXPECT_EQ(ListFolder(FFolder.Path()), before) << line << ": no temporary file stays";
    EXPECT_TRUE(FFiles.Committed().empty()) << line;
  }
}

TEST_F(FileFailuresTest, PiecesCompletedBeforeTheDiskFilledUpStay) {
  const std::string rows = Rows(3000);
  FFolder.Write("big.txt", rows);
  FFiles.FailWritesAfter(rows.size() / 2, ENOSPC);
  EXPECT_EQ(RunLine("FILEROWDIVIDE -f " + FFolder / "big.txt" + " -c 3"),
            "Cannot write the file \"" + FFolder / "big2.txt" + "\": No space left on device");
  EXPECT_EQ(FFiles.Committed(), std::vector<std::string>{FFolder / "big1.txt"});
  EXPECT_EQ(ListFolder(FFolder.Path()), "big.txt big1.txt");
}

TEST_F(FileFailuresTest, AFileShortenedWhileItIsSearchedIsAReadError) {
  // Larger than one block of the search, so that the file is read in more than one piece; another
  // program (copytruncate of a log rotation) empties it after the first piece.
  std::string log;
  while (log.size() < (9u << 20)) log += "GET /index.html 200 user=alice\n";
  const std::string name = FFolder.Write("access.log", log);
  int reads = 0;
  FFiles.BeforeRead([&](const std::string& file) {
    if (file == name && ++reads == 2) {
      ASSERT_EQ(truncate(name.c_str(), 0), 0);
    }
  });
  const std::string metrics = FFolder / "found.txt";
  const std::string error = RunLine("TOKENFOUND -t nowhere -s " + name + " -o " + metrics);
  EXPECT_EQ(error.rfind("Cannot read the file \"" + name + "\": it became shorter while it was being read", 0), 0u)
      << error;
  EXPECT_FALSE(Finished());
  EXPECT_FALSE(PathExists(metrics));
}

TEST_F(FileFailuresTest, AFileShortenedWhileItIsDividedIsAReadError) {
  const std::string rows = Rows(3000);
  const std::string name = FFolder.Write("big.txt", rows);
  // The first reading counts the rows; the file is cut to a third before the second writes them.
  // Reads before that: the head and the last two bytes, then the count (the text, then its end, then
  // the empty block that ends it).
  TExecuteCommandList runner({"FILEROWDIVIDE -f " + name + " -c 2"}, FContext);
  FFiles.BeforeRead([&, calls = 0](const std::string&) mutable {
    if (++calls == 6) {
      ASSERT_EQ(truncate(name.c_str(), static_cast<off_t>(rows.size() / 3)), 0);
    }
  });
  try {
    runner.ExecuteProcessBuffer();
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Cannot read the file \"" + name + "\": it ", 0), 0u) << error.what();
  }
  EXPECT_EQ(ListFolder(FFolder.Path()), "big.txt") << "the piece being written is not left behind";
}

}  // namespace
}  // namespace scrivet
