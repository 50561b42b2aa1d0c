/*
 * Produces indented BEG and END trace lines into the debug box, using a call stack to name the
 * routine an END closes. A single leaked process-wide instance is created on first use.
 * ResetDataModule_Debug restores it and the unit's stack for tests.
 */
#include "scrivet/trace/data_module_debug.h"

#include <algorithm>

namespace scrivet {

namespace {

// Negative depth, as after an unmatched TraceEnd, gives no indentation rather than an invalid
// length.
std::string Indentation(int depth) { return std::string(static_cast<size_t>(std::max(depth, 0)), '\t'); }

// Only ASCII letters change, so "/debug" matches "/DEBUG".
std::string UpperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

TDataModule_Debug::TDataModule_Debug() : TDataModule_Debug(DebugCallStack()) {}

TDataModule_Debug::TDataModule_Debug(TCallStack& stack) : FCallStack(&stack) { ConfigureDebugBox(); }

TDataModule_Debug::~TDataModule_Debug() { FDebugBox.SetVisible(false); }

// Shared by the constructor and ResetDataModule_Debug so both start from the same caption, hidden
// state and 500 by 1000 size.
void TDataModule_Debug::ConfigureDebugBox() {
  FDebugBox.SetCaption("Debug Box");
  FDebugBox.SetVisible(false);
  FDebugBox.SetWidth(500);
  FDebugBox.SetHeight(1000);
}

void TDataModule_Debug::DataModuleCreate(const std::vector<std::string>& arguments) {
  if (arguments.size() > 1 && UpperCased(arguments[1]) == "/DEBUG") FDebugBox.SetVisible(true);
}

void TDataModule_Debug::TraceBegin(const std::string& name) {
  FCallStack->Push(name);
  // The line uses the depth before the increment. Begin "A" writes "BEG    A" and makes depth 1.
  // Begin "B" writes TAB "BEG    B" and makes depth 2.
  FDebugBox.AddLine(Indentation(FDepth) + "BEG    " + name);
  ++FDepth;
}

void TDataModule_Debug::TraceEnd() {
  --FDepth;
  // Continuing the example: depth drops to 1, "B" is still current, so TAB "END    B" is written.
  // The pop then makes "A" current.
  FDebugBox.AddLine(Indentation(FDepth) + "END    " + FCallStack->Current());
  FCallStack->Pop();
}

namespace {

TDataModule_Debug*& Instance() {
  // Never destroyed: views lent to it may be gone by the time static objects are torn down.
  static TDataModule_Debug* instance = nullptr;
  return instance;
}

}  // namespace

TDataModule_Debug& DataModule_Debug() {
  TDataModule_Debug*& instance = Instance();
  if (instance == nullptr) instance = new TDataModule_Debug();
  return *instance;
}

// Uses friend access to clear the stack without the refused mutations. It also creates the
// instance if none exists and points it back at the unit's stack.
void ResetDataModule_Debug() {
  TCallStack& stack = DebugCallStack();
  stack.FCurrent.clear();
  stack.FSaved.clear();
  TDataModule_Debug& module = DataModule_Debug();
  module.FCallStack = &stack;
  module.FDepth = 0;
  module.FDebugBox.Reset();
  module.ConfigureDebugBox();
}

}  // namespace scrivet
