// Long work on a thread of its own while the user-interface thread waits: the installer service
// driver, media acquisition, programs, plug-ins and file searches. Only one worker runs at a time.
//
// The waiting user-interface thread handles one window message per turn (or, in a silent run,
// waits on the worker), and in both cases runs the calls that the worker queued for the
// user-interface thread (boxes, pin steps), so that a worker that needs the user-interface thread
// never waits for a thread that waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace setup {

class IMessagePump;

// Whether a worker runs (read by the dialogs' tick timer).
bool WorkerBusy();

// Runs `call` on the user-interface thread and returns when it has run: at once when the caller is
// that thread or no worker wait is in progress, else through the wait loop of the running worker.
void RunOnUserInterfaceThread(const std::function<void()>& call);

class TWorker {
public:
  // Starts `work` on a thread of its own. Throws ESetupError when another worker runs.
  explicit TWorker(std::function<void()> work);
  // Waits for the thread unless it was abandoned.
  ~TWorker();
  TWorker(const TWorker&) = delete;
  TWorker& operator=(const TWorker&) = delete;

  bool Finished() const;
  // User-interface thread: returns once the work has ended. With a pump, each turn handles at
  // most one window message; without (silent) it sleeps until the work ends or a call is queued.
  // Every turn runs the queued user-interface calls and then `eachTurn` (progress, cancel,
  // watchdogs).
  void Wait(IMessagePump* pump, const std::function<void()>& eachTurn = {});
  // Gives up a worker that does not end (a watchdog expired): it counts as finished, its thread
  // runs on detached and may write only into state it shares by ownership.
  void Abandon();

private:
  struct TShared {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Finished = false;
  };
  std::shared_ptr<TShared> FShared;
  std::thread FThread;
};

}  // namespace setup
