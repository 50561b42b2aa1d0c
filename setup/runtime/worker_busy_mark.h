// The process-wide worker-busy mark: set for as long as the user-interface thread waits for a
// worker thread (installer service, media, downloads, programs, plug-ins), so that the dialogs
// refresh their progress display from the progress channel once per second meanwhile.
#pragma once

#include <atomic>

namespace setup {

class TWorkerBusyMark {
public:
  bool IsSet() const { return FWaits.load() > 0; }
  void Enter() { ++FWaits; }
  void Leave() { --FWaits; }

private:
  std::atomic<int> FWaits{0};
};

// The mark of the process.
TWorkerBusyMark& WorkerBusyMark();

// Sets a mark for the lifetime of the scope (a wait for a worker); waits may nest.
class TWorkerBusyScope {
public:
  explicit TWorkerBusyScope(TWorkerBusyMark& mark) : FMark(mark) { FMark.Enter(); }
  ~TWorkerBusyScope() { FMark.Leave(); }
  TWorkerBusyScope(const TWorkerBusyScope&) = delete;
  TWorkerBusyScope& operator=(const TWorkerBusyScope&) = delete;

private:
  TWorkerBusyMark& FMark;
};

}  // namespace setup
