/*
 * Tests the log's run rules against a test environment. The first write of a run replaces the file
 * and later writes append. Restart begins a new run, and a write that fails leaves nothing of its
 * line behind.
 */
#include "setup/runtime/setup_log.h"

#include <gtest/gtest.h>

#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

using testing::ReadBytes;

TEST(SetupLogTest, FirstWriteOfARunEmptiesTheFileLaterWritesAppend) {
  testing::TTestEnvironment environment;
  const std::string path = environment.Temp.Write("setup.log", "an older run\r\n");
  TSetupLog log(environment);
  // No file is named, so this write returns before the run is marked started; the first write
  // after SetFile still replaces the older run's text.
  log.Write("nowhere");  // no file named: nothing written, the run has not started
  log.SetFile(path);
  log.Write("<Wendmoor>");
  log.Write("  <SetupSplash>");
  EXPECT_EQ(ReadBytes(path), "<Wendmoor>\r\n  <SetupSplash>\r\n");
  EXPECT_EQ(log.File(), path);

  log.Restart();
  log.Write("second run");
  EXPECT_EQ(ReadBytes(path), "second run\r\n");
  log.SetFile("");
  log.Write("dropped");
  EXPECT_EQ(ReadBytes(path), "second run\r\n");
}

TEST(SetupLogTest, ALineThatCannotBeWrittenIsDroppedWholeAndTheRunGoesOn) {
  testing::TTestEnvironment environment;
  testing::TFaultInjectionEnvironment faults(environment);
  const std::string path = environment.Path("setup.log");
  TSetupLog log(faults);
  log.SetFile(path);
  log.Write("<Wendmoor>");
  // DiskFull makes the fault-injecting wrapper fail writes. The line written meanwhile must be
  // absent, and the next line must still append after the first.
  faults.DiskFull = true;
  log.Write("  <SetupSplash>");
  faults.DiskFull = false;
  log.Write("  </SetupSplash>");
  EXPECT_EQ(ReadBytes(path), "<Wendmoor>\r\n  </SetupSplash>\r\n");
}

}  // namespace
}  // namespace setup
