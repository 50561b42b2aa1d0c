#pragma once
// TDataModule_Debug: owns the trace window `cscDebugBox1` and offers the two calls every routine
// makes. A routine calls TraceBegin with its qualified name ("TClass.Method" or "Unit.Routine") as its
// first statement and TraceEnd as the last statement of its normal path. A routine left by an
// exception does not reach TraceEnd: its name stays on the call stack and every later line is indented
// one TAB deeper. That is intended; there is deliberately no RAII guard.
//
// All tracing happens on the user-interface thread; nothing here is locked.
#include <string>
#include <vector>

#include "scrivet/trace/call_stack.h"
#include "scrivet/trace/debug_box.h"

namespace scrivet {

class TDataModule_Debug {
 public:
  // Uses the unit's call stack (DebugCallStack()).
  TDataModule_Debug();
  // Uses `stack`, which must outlive this module (for tests that want their own).
  explicit TDataModule_Debug(TCallStack& stack);
  // Hides the trace window.
  ~TDataModule_Debug();
  TDataModule_Debug(const TDataModule_Debug&) = delete;
  TDataModule_Debug& operator=(const TDataModule_Debug&) = delete;

  // Creation handler: shows the trace window when the first argument (arguments[1]; arguments[0]
  // is the program path), upper-cased, is "/DEBUG". Later arguments are not examined.
  void DataModuleCreate(const std::vector<std::string>& arguments);

  // Pushes `name`, writes TAB x depth + "BEG    " + name, and deepens by one.
  void TraceBegin(const std::string& name);
  // Shallows by one, writes TAB x depth + "END    " + current name of the stack, and pops.
  void TraceEnd();

  TcscDebugBox& cscDebugBox1() { return FDebugBox; }
  int Depth() const { return FDepth; }
  TCallStack& CallStack() { return *FCallStack; }

 private:
  friend void ResetDataModule_Debug();
  void ConfigureDebugBox();

  TCallStack* FCallStack;
  TcscDebugBox FDebugBox;
  int FDepth = 0;
};

// The one process-wide instance, created at first use (the program touches it first at start-up).
TDataModule_Debug& DataModule_Debug();

// For tests: brings the process-wide instance and the unit's call stack back to their state after
// construction (depth 0, empty stack, box hidden with the null view and the configured settings).
void ResetDataModule_Debug();

}  // namespace scrivet
