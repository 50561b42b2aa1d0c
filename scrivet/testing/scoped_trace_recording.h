#pragma once
// For tests: while it lives, the process-wide trace module starts fresh (depth 0, empty call stack)
// and records every trace line into `View`, with the trace window visible. On destruction the module
// is reset again, so no dangling view stays attached.
//
//   TScopedTraceRecording trace;
//   RunSomething();
//   EXPECT_EQ(trace.View.Lines, (std::vector<std::string>{"BEG    X.Y", "END    X.Y"}));
#include "scrivet/trace/data_module_debug.h"
#include "scrivet/testing/recording_trace_view.h"

namespace scrivet {

class TScopedTraceRecording {
 public:
  TScopedTraceRecording() {
    ResetDataModule_Debug();
    DataModule_Debug().cscDebugBox1().SetView(&View);
    DataModule_Debug().cscDebugBox1().SetVisible(true);
  }
  ~TScopedTraceRecording() { ResetDataModule_Debug(); }
  TScopedTraceRecording(const TScopedTraceRecording&) = delete;
  TScopedTraceRecording& operator=(const TScopedTraceRecording&) = delete;

  TRecordingTraceView View;
};

}  // namespace scrivet
