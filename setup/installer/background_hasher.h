// Computes SHA-256 digests on a thread of its own, so that the copying thread goes on with the next
// file meanwhile. Buffers go back into a pool once hashed, so hashing many files reuses the same
// memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace setup {
class IEnvironment;
}

namespace setup::installer {

class TBackgroundHasher {
public:
  // At most `pendingBytes` wait to be hashed; Submit blocks beyond that.
  explicit TBackgroundHasher(std::uint64_t pendingBytes = 32u << 20);
  // Hashes what is pending, then stops the thread.
  ~TBackgroundHasher();
  TBackgroundHasher(const TBackgroundHasher&) = delete;
  TBackgroundHasher& operator=(const TBackgroundHasher&) = delete;

  // An empty buffer, from the pool when one is there.
  std::string TakeBuffer();
  // Hashes `bytes`; `done` receives the digest on the hashing thread. The buffer returns to the pool.
  void Submit(std::string bytes, std::function<void(const std::string& sha256)> done);
  // Reads the file on the hashing thread and hashes it; a file that cannot be read gives an empty
  // digest. `environment` must outlive the hashing.
  void SubmitFile(IEnvironment& environment, std::string path,
                  std::function<void(const std::string& sha256)> done);
  // Returns once every submitted buffer was hashed and its `done` ran.
  void Drain();

private:
  void Work();

  std::mutex FLock;
  std::condition_variable FChanged;
  struct TJob {
    std::string Bytes;
    IEnvironment* Environment = nullptr;  // set: Bytes is a path to read
    std::function<void(const std::string&)> Done;
  };
  std::deque<TJob> FQueue;
  std::vector<std::string> FPool;
  std::uint64_t FPendingBytes = 0;
  std::uint64_t FLimit;
  bool FBusy = false;
  bool FStopping = false;
  std::thread FThread;
};

}  // namespace setup::installer
