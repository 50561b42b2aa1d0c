/*
 * Runs one job at a time on a thread of its own, and lets that job have calls run on the thread
 * blocked in TWorker::Wait. The constructor claims a process-wide busy flag and the destructor
 * releases it. Wait registers itself as the waiter in a shared queue, then each turn pumps a
 * message, drains the queued calls and runs eachTurn, until the job has finished and the queue is
 * empty. RunOnUserInterfaceThread queues a call only while such a wait is registered, and blocks
 * until the waiting thread has run it.
 */
#include "setup/runtime/worker.h"

#include <chrono>

#include "setup/platform/message_pump.h"
#include "setup/runtime/setup_error.h"

namespace setup {

namespace {

std::atomic<bool> GWorkerBusy{false};

// Calls queued for the user-interface thread while a worker runs, and the waiting thread.
struct TUserInterfaceCalls {
  std::mutex Lock;
  std::condition_variable* Wake = nullptr;  // the waiting worker's, while a wait is in progress
  std::thread::id Waiter;
  std::deque<std::function<void()>> Calls;
};

TUserInterfaceCalls& Pending() {
  static TUserInterfaceCalls calls;
  return calls;
}

// Each call runs with the queue unlocked, because the mutex is not recursive and a call that
// reaches RunOnUserInterfaceThread would otherwise block on it; calls queued meanwhile run in the
// same drain.
void RunPendingCalls() {
  TUserInterfaceCalls& pending = Pending();
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> lock(pending.Lock);
      if (pending.Calls.empty()) return;
      call = std::move(pending.Calls.front());
      pending.Calls.pop_front();
    }
    call();
  }
}

}  // namespace

bool WorkerBusy() { return GWorkerBusy.load(); }

void RunOnUserInterfaceThread(const std::function<void()>& call) {
  TUserInterfaceCalls& pending = Pending();
  std::unique_lock<std::mutex> lock(pending.Lock);
  // Outside a wait, or on the waiting thread itself, a queued call would have nobody to run it, so
  // it runs here at once.
  if (pending.Wake == nullptr || pending.Waiter == std::this_thread::get_id()) {
    lock.unlock();
    call();
    return;
  }
  auto done = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  auto finished = std::make_shared<bool>(false);
  // The flag is set under the pair's mutex, so the caller cannot miss the notification between
  // testing the flag and going to sleep.
  pending.Calls.push_back([call, done, finished] {
    call();
    std::lock_guard<std::mutex> guard(done->first);
    *finished = true;
    done->second.notify_all();
  });
  pending.Wake->notify_all();
  lock.unlock();
  std::unique_lock<std::mutex> wait(done->first);
  done->second.wait(wait, [&] { return *finished; });
}

// When the claim fails, the constructor throws and no destructor runs, so the flag stays with the
// worker that is running.
TWorker::TWorker(std::function<void()> work) : FShared(std::make_shared<TShared>()) {
  bool idle = false;
  if (!GWorkerBusy.compare_exchange_strong(idle, true))
    throw ESetupError("Another worker is already running.");
  // The thread holds its own reference, so TShared outlives a TWorker whose thread was abandoned.
  std::shared_ptr<TShared> shared = FShared;
  FThread = std::thread([shared, work = std::move(work)] {
    // Work reports its failures through its own state; nothing may end the process from here.
    try {
      work();
    } catch (...) {
    }
    {
      std::lock_guard<std::mutex> lock(shared->Lock);
      shared->Finished = true;
    }
    shared->Changed.notify_all();
  });
}

TWorker::~TWorker() {
  if (FThread.joinable()) FThread.join();
  // The flag is cleared after an abandoned thread too, even though that thread may still be
  // running.
  GWorkerBusy = false;
}

bool TWorker::Finished() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->Finished;
}

void TWorker::Wait(IMessagePump* pump, const std::function<void()>& eachTurn) {
  TUserInterfaceCalls& pending = Pending();
  {
    std::lock_guard<std::mutex> lock(pending.Lock);
    pending.Wake = &FShared->Changed;
    pending.Waiter = std::this_thread::get_id();
  }
  for (;;) {
    const bool handled = pump != nullptr && pump->ProcessOneMessage();
    RunPendingCalls();
    if (eachTurn) eachTurn();
    // The queue's lock is taken before the worker's: RunOnUserInterfaceThread notifies under it.
    std::unique_lock<std::mutex> queue(pending.Lock);
    std::unique_lock<std::mutex> lock(FShared->Lock);
    // Leaving only once the queue is empty means no worker stays blocked in
    // RunOnUserInterfaceThread.
    if (FShared->Finished && pending.Calls.empty()) break;
    if (handled || !pending.Calls.empty()) continue;
    queue.unlock();
    // With a window system, new window messages cannot wake this wait: look again soon.
    FShared->Changed.wait_for(lock, std::chrono::milliseconds(pump != nullptr ? 10 : 100));
  }
  {
    std::lock_guard<std::mutex> lock(pending.Lock);
    // Once unregistered, later calls run at once on the calling thread.
    pending.Wake = nullptr;
  }
  if (FThread.joinable()) FThread.join();
}

void TWorker::Abandon() {
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    FShared->Finished = true;
  }
  if (FThread.joinable()) FThread.detach();
  // The notification wakes a Wait that is asleep on Changed, so it sees Finished and returns
  // without joining the detached thread.
  FShared->Changed.notify_all();
}

}  // namespace setup
