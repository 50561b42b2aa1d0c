// An installer service for tests of its callers: records every call, answers with scripted
// results and sends scripted messages to the handler. Safe to use from two threads (the caller's
// worker and the test).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "setup/installer/installer_service.h"

namespace setup::installer {

class TFakeInstallerService : public IInstallerService {
public:
  struct TCall {
    bool Patch = false;
    std::string Package;
    std::string CommandLine;
  };

  void SetMessageHandler(TMessageHandler handler, std::uint32_t filter) override;
  void SetLogSink(TLogSink sink) override;
  unsigned InstallProduct(const std::string& package, const std::string& commandLine) override;
  unsigned ApplyPatch(const std::string& patch, const std::string& commandLine) override;
  int QueryProductState(const std::string& productCode) override;
  std::optional<std::string> ProductInfo(const std::string& productCode,
                                         const std::string& property) override;
  std::vector<std::string> Products() override;

  // What the next calls return, in order; 0 once used up.
  void QueueResults(std::vector<unsigned> results);
  // Messages every call sends to the handler (when its filter passes them) before it returns;
  // a log line is written for each.
  void SetMessages(std::vector<std::pair<std::uint32_t, std::string>> messages);
  // Runs inside every call, after the messages.
  void SetDuringCall(std::function<void()> action);
  void SetProduct(const std::string& productCode, int state, std::map<std::string, std::string> info = {});

  std::vector<TCall> Calls() const;
  // The handler's answers to the messages, in order.
  std::vector<int> Answers() const;
  std::uint32_t Filter() const;

private:
  unsigned Call(bool patch, const std::string& package, const std::string& commandLine);

  mutable std::mutex FLock;
  TMessageHandler FHandler;
  std::uint32_t FFilter = 0;
  TLogSink FLog;
  std::deque<unsigned> FResults;
  std::vector<std::pair<std::uint32_t, std::string>> FMessages;
  std::function<void()> FDuringCall;
  std::map<std::string, std::pair<int, std::map<std::string, std::string>>> FProducts;
  std::vector<TCall> FCalls;
  std::vector<int> FAnswers;
};

}  // namespace setup::installer
