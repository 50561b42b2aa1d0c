#include "setup/runtime/setup_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace setup {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(SetupLogTest, FirstWriteOfARunEmptiesTheFileLaterWritesAppend) {
  std::string path = (std::filesystem::temp_directory_path() / ("setuplog-" + std::to_string(::getpid()) + ".txt")).string();
  {
    std::ofstream old(path);
    old << "an older run\r\n";
  }
  SetSetupLogFile("");
  WriteSetupLog("nowhere");  // no file named: nothing written, the run has not started
  SetSetupLogFile(path);
  RestartSetupLog();
  WriteSetupLog("<Wendmoor>");
  WriteSetupLog("  <SetupSplash>");
  EXPECT_EQ(ReadAll(path), "<Wendmoor>\r\n  <SetupSplash>\r\n");
  EXPECT_EQ(SetupLogFile(), path);

  RestartSetupLog();
  WriteSetupLog("second run");
  EXPECT_EQ(ReadAll(path), "second run\r\n");
  SetSetupLogFile("");
  WriteSetupLog("dropped");
  EXPECT_EQ(ReadAll(path), "second run\r\n");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace setup
