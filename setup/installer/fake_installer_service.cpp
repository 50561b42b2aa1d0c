/*
 * Stands in for the installer service in tests. Each install or patch call is recorded, then
 * replays the scripted messages to the log sink and the handler, runs the optional during-call
 * action and returns the next queued result. Every setter, reader and call shares one mutex, so a
 * test thread can script and inspect while a worker thread calls. Product queries are answered
 * from a map filled by SetProduct.
 */
#include "setup/installer/fake_installer_service.h"

namespace setup::installer {

void TFakeInstallerService::SetMessageHandler(TMessageHandler handler, std::uint32_t filter) {
  std::lock_guard<std::mutex> guard(FLock);
  FHandler = std::move(handler);
  FFilter = filter;
}

void TFakeInstallerService::SetLogSink(TLogSink sink) {
  std::lock_guard<std::mutex> guard(FLock);
  FLog = std::move(sink);
}

// Records the call and copies the handler, sink, messages, action and filter under the lock, then
// works from the copies with the lock released, so that callbacks run without it held.
unsigned TFakeInstallerService::Call(bool patch, const std::string& package, const std::string& commandLine) {
  TMessageHandler handler;
  TLogSink log;
  std::vector<std::pair<std::uint32_t, std::string>> messages;
  std::function<void()> during;
  std::uint32_t filter;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FCalls.push_back(TCall{patch, package, commandLine});
    handler = FHandler;
    log = FLog;
    messages = FMessages;
    during = FDuringCall;
    filter = FFilter;
  }
  for (const auto& [type, text] : messages) {
    // Every message is logged, whether or not the filter passes it.
    if (log) log("Message " + std::to_string(type >> 24) + ": " + text);
    // The top byte of the type picks a filter bit: type 0x04000000 is kind 4, passed only when bit
    // 1u << 4 (16) is set. With no handler nothing is answered or recorded.
    if (!handler || (filter & (1u << (type >> 24))) == 0) continue;
    const int answer = handler(type, text);
    // The lock is taken once per answer, so Answers read meanwhile sees them grow in order.
    std::lock_guard<std::mutex> guard(FLock);
    FAnswers.push_back(answer);
  }
  if (during) during();
  std::lock_guard<std::mutex> guard(FLock);
  // An empty queue returns 0.
  if (FResults.empty()) return 0;
  const unsigned result = FResults.front();
  FResults.pop_front();
  return result;
}

unsigned TFakeInstallerService::InstallProduct(const std::string& package, const std::string& commandLine) {
  return Call(false, package, commandLine);
}

unsigned TFakeInstallerService::ApplyPatch(const std::string& patch, const std::string& commandLine) {
  return Call(true, patch, commandLine);
}

int TFakeInstallerService::QueryProductState(const std::string& productCode) {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FProducts.find(productCode);
  // -1 for a code never given to SetProduct.
  return it == FProducts.end() ? -1 : it->second.first;
}

std::optional<std::string> TFakeInstallerService::ProductInfo(const std::string& productCode,
                                                              const std::string& property) {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FProducts.find(productCode);
  // nullopt both for an unknown product and for a property it lacks.
  if (it == FProducts.end()) return std::nullopt;
  auto value = it->second.second.find(property);
  if (value == it->second.second.end()) return std::nullopt;
  return value->second;
}

std::vector<std::string> TFakeInstallerService::Products() {
  std::lock_guard<std::mutex> guard(FLock);
  std::vector<std::string> codes;
  // Codes come in std::map order, that is sorted.
  for (const auto& [code, product] : FProducts) codes.push_back(code);
  return codes;
}

void TFakeInstallerService::QueueResults(std::vector<unsigned> results) {
  std::lock_guard<std::mutex> guard(FLock);
  // Appends, so results queued earlier are used first.
  FResults.insert(FResults.end(), results.begin(), results.end());
}

void TFakeInstallerService::SetMessages(std::vector<std::pair<std::uint32_t, std::string>> messages) {
  std::lock_guard<std::mutex> guard(FLock);
  FMessages = std::move(messages);
}

void TFakeInstallerService::SetDuringCall(std::function<void()> action) {
  std::lock_guard<std::mutex> guard(FLock);
  FDuringCall = std::move(action);
}

void TFakeInstallerService::SetProduct(const std::string& productCode, int state,
                                       std::map<std::string, std::string> info) {
  std::lock_guard<std::mutex> guard(FLock);
  // Replaces any earlier state and properties for the same code.
  FProducts[productCode] = {state, std::move(info)};
}

std::vector<TFakeInstallerService::TCall> TFakeInstallerService::Calls() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FCalls;
}

std::vector<int> TFakeInstallerService::Answers() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FAnswers;
}

std::uint32_t TFakeInstallerService::Filter() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFilter;
}

}  // namespace setup::installer
