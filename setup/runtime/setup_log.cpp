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

TSetupLog& ProcessSetupLog() {
  // Both live until the process ends: workers may log while the process exits.
  static IEnvironment* environment = CreateSystemEnvironment().release();
  static TSetupLog* log = new TSetupLog(*environment);
  return *log;
}

void SetSetupLogFile(const std::string& path) { ProcessSetupLog().SetFile(path); }
std::string SetupLogFile() { return ProcessSetupLog().File(); }
void WriteSetupLog(const std::string& line) { ProcessSetupLog().Write(line); }
void RestartSetupLog() { ProcessSetupLog().Restart(); }

}  // namespace setup
