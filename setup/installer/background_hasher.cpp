#include "setup/installer/background_hasher.h"

#include "setup/installer/file_hash.h"

namespace setup::installer {

TBackgroundHasher::TBackgroundHasher(std::uint64_t pendingBytes) : FLimit(pendingBytes) {
  FThread = std::thread([this] { Work(); });
}

TBackgroundHasher::~TBackgroundHasher() {
  {
    std::unique_lock<std::mutex> lock(FLock);
    FStopping = true;
  }
  FChanged.notify_all();
  FThread.join();
}

std::string TBackgroundHasher::TakeBuffer() {
  std::lock_guard<std::mutex> lock(FLock);
  if (FPool.empty()) return {};
  std::string buffer = std::move(FPool.back());
  FPool.pop_back();
  buffer.clear();
  return buffer;
}

void TBackgroundHasher::Submit(std::string bytes, std::function<void(const std::string&)> done) {
  std::unique_lock<std::mutex> lock(FLock);
  FChanged.wait(lock, [&] { return FPendingBytes == 0 || FPendingBytes + bytes.size() <= FLimit; });
  FPendingBytes += bytes.size();
  FQueue.emplace_back(std::move(bytes), std::move(done));
  lock.unlock();
  FChanged.notify_all();
}

void TBackgroundHasher::Drain() {
  std::unique_lock<std::mutex> lock(FLock);
  FChanged.wait(lock, [&] { return FQueue.empty() && !FBusy; });
}

void TBackgroundHasher::Work() {
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FChanged.wait(lock, [&] { return FStopping || !FQueue.empty(); });
    if (FQueue.empty()) return;
    auto [bytes, done] = std::move(FQueue.front());
    FQueue.pop_front();
    FBusy = true;
    lock.unlock();
    const std::string digest = Sha256Hex(bytes);
    done(digest);
    lock.lock();
    FBusy = false;
    FPendingBytes -= bytes.size();
    if (FPool.size() < 8) FPool.push_back(std::move(bytes));
    FChanged.notify_all();
  }
}

}  // namespace setup::installer
