/*
 * Gives the process a single TWorkerBusyMark, created on first use.
 */
#include "setup/runtime/worker_busy_mark.h"

namespace setup {

TWorkerBusyMark& WorkerBusyMark() {
  static TWorkerBusyMark mark;
  return mark;
}

}  // namespace setup
