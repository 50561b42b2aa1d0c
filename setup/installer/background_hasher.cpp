/*
 * Computes digests with Sha256Hex on one worker thread started by the constructor and joined by
 * the destructor. Submit blocks while the bytes already pending plus the new ones would pass the
 * limit; SubmitFile blocks while 64 jobs wait. Each Done runs on the worker, and used buffers
 * return to a pool of at most eight that TakeBuffer hands out cleared.
 */
#include "setup/installer/background_hasher.h"

#include "setup/installer/file_hash.h"
#include "setup/platform/environment.h"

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
  // When nothing is pending a job passes whatever its size, so a block larger than the limit does
  // not wait forever.
  FChanged.wait(lock, [&] { return FPendingBytes == 0 || FPendingBytes + bytes.size() <= FLimit; });
  FPendingBytes += bytes.size();
  FQueue.push_back(TJob{std::move(bytes), nullptr, std::move(done)});
  lock.unlock();
  FChanged.notify_all();
}

void TBackgroundHasher::SubmitFile(IEnvironment& environment, std::string path,
                                   std::function<void(const std::string&)> done) {
  std::unique_lock<std::mutex> lock(FLock);
  // Files are read on the thread: only a bounded number of them wait.
  FChanged.wait(lock, [&] { return FQueue.size() < 64; });
  FQueue.push_back(TJob{std::move(path), &environment, std::move(done)});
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
    // Stopping with jobs still queued runs them first; the worker returns only once the queue is
    // empty.
    if (FQueue.empty()) return;
    TJob job = std::move(FQueue.front());
    FQueue.pop_front();
    FBusy = true;
    const bool file = job.Environment != nullptr;
    // File jobs added nothing to FPendingBytes, so they take nothing away.
    const std::uint64_t queued = file ? 0 : job.Bytes.size();
    std::string buffer;
    if (file && !FPool.empty()) {
      buffer = std::move(FPool.back());
      FPool.pop_back();
    }
    lock.unlock();
    std::string digest;
    if (!file) {
      digest = Sha256Hex(job.Bytes);
      buffer = std::move(job.Bytes);
    } else if (job.Environment->ReadFile(job.Bytes, buffer).Ok()) {
      digest = Sha256Hex(buffer);
    }
    // Runs without the lock; the digest is empty when the file cannot be read.
    job.Done(digest);
    lock.lock();
    FBusy = false;
    FPendingBytes -= queued;
    if (FPool.size() < 8) FPool.push_back(std::move(buffer));
    FChanged.notify_all();
  }
}

}  // namespace setup::installer
