#include "setup/runtime/setup_log.h"

#include <cstdio>
#include <mutex>

namespace setup {

namespace {

struct TLogState {
  std::mutex Mutex;
  std::string FileName;
  bool Written = false;  // whether this run has written its first line
};

TLogState& LogState() {
  static TLogState state;
  return state;
}

}  // namespace

void SetSetupLogFile(const std::string& path) {
  TLogState& log = LogState();
  std::lock_guard lock(log.Mutex);
  log.FileName = path;
}

std::string SetupLogFile() {
  TLogState& log = LogState();
  std::lock_guard lock(log.Mutex);
  return log.FileName;
}

void WriteSetupLog(const std::string& line) {
  TLogState& log = LogState();
  std::lock_guard lock(log.Mutex);
  if (log.FileName.empty()) return;
  std::FILE* file = std::fopen(log.FileName.c_str(), log.Written ? "ab" : "wb");
  log.Written = true;
  if (!file) return;
  std::string text = line + "\r\n";
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

void RestartSetupLog() {
  TLogState& log = LogState();
  std::lock_guard lock(log.Mutex);
  log.Written = false;
}

}  // namespace setup
