/*
 * Writes log lines under one mutex. The file name and the first-write flag are read and changed
 * only while FLock is held, so concurrent writers cannot interleave halves of a line.
 */
#include "setup/runtime/setup_log.h"

#include "setup/platform/environment.h"

namespace setup {

void TSetupLog::SetFile(const std::string& path) {
  std::lock_guard lock(FLock);
  FFile = path;
}

std::string TSetupLog::File() const {
  std::lock_guard lock(FLock);
  return FFile;
}

void TSetupLog::Write(const std::string& line) {
  std::lock_guard lock(FLock);
  if (FFile.empty()) return;
  const std::string text = line + "\r\n";
  // The first line of a run goes through WriteFile and replaces what an older run left; every
  // later line is appended.
  if (FWritten) {
    FEnvironment.AppendFile(FFile, text);
  } else {
    FEnvironment.WriteFile(FFile, text);
  }
  FWritten = true;
}

void TSetupLog::Restart() {
  std::lock_guard lock(FLock);
  FWritten = false;
}

}  // namespace setup
