/*
 * Tests TWorker and RunOnUserInterfaceThread. Calls queued by a job run on the waiting thread, a
 * windowed wait drains them between messages, and only one worker runs at a time. Calls made
 * outside a wait run at once, and an abandoned job no longer holds Wait.
 */
#include "setup/runtime/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "setup/runtime/setup_error.h"
#include "setup/testing/fake_platform.h"

namespace setup {
namespace {

TEST(Worker, SilentWaitRunsTheWorkersCallsOnTheWaitingThread) {
  const std::thread::id waiting = std::this_thread::get_id();
  std::thread::id ranOn;
  int turns = 0;
  std::atomic<bool> busyInside{false};
  TWorker worker([&] {
    busyInside = WorkerBusy();
    // The pause gives Wait time to register as the waiter, so the call below is expected to go
    // through the queue rather than run on the worker thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    RunOnUserInterfaceThread([&] { ranOn = std::this_thread::get_id(); });
  });
  worker.Wait(nullptr, [&] { ++turns; });
  EXPECT_TRUE(worker.Finished());
  EXPECT_EQ(ranOn, waiting);
  EXPECT_TRUE(busyInside);
  EXPECT_GE(turns, 1);
}

TEST(Worker, WindowedWaitHandlesOneMessagePerTurn) {
  testing::TCountingPump pump;
  std::atomic<int> calls{0};
  TWorker worker([&] {
    // Each call blocks until a turn of Wait has run it, so all three have run before the sleep
    // starts.
    for (int i = 0; i < 3; ++i) RunOnUserInterfaceThread([&] { ++calls; });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  });
  worker.Wait(&pump);
  EXPECT_EQ(calls, 3);
  EXPECT_GE(pump.OneCalls, 2);
  EXPECT_EQ(pump.AllCalls, 0);
}

TEST(Worker, OneWorkerAtATime) {
  std::atomic<bool> release{false};
  {
    TWorker first([&] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_TRUE(WorkerBusy());
    // The first worker still holds the busy flag, so this constructor throws.
    EXPECT_THROW(TWorker([] {}), ESetupError);
    release = true;
    first.Wait(nullptr);
  }
  EXPECT_FALSE(WorkerBusy());
  TWorker second([] {});
  second.Wait(nullptr);
}

TEST(Worker, CallsOutsideAWaitRunAtOnce) {
  bool ran = false;
  RunOnUserInterfaceThread([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(Worker, AnAbandonedWorkerNoLongerHoldsTheWait) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    TWorker worker([release, ended] {
      while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      *ended = true;
    });
    // The first turn abandons the job, so Wait returns while the job's thread is still looping.
    worker.Wait(nullptr, [&] { worker.Abandon(); });
    EXPECT_TRUE(worker.Finished());
    EXPECT_FALSE(*ended);
  }
  *release = true;
  // The captured shared pointers keep both flags alive after the worker is gone; the loop gives
  // the detached thread about a second to end.
  for (int i = 0; i < 1000 && !*ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(*ended);
}

}  // namespace
}  // namespace setup
