/*
 * Keeps the current routine name plus saved earlier names. Push and Pop are the only ways to
 * change it; every list-style mutation throws EHiddenProc.
 */
#include "scrivet/trace/call_stack.h"

namespace scrivet {

void TCallStack::Push(const std::string& name) {
  // The first Push saves the initial empty name, so Count after one push is 1.
  FSaved.push_back(FCurrent);
  FCurrent = name;
}

void TCallStack::Pop() {
  if (FSaved.empty()) {
    FCurrent.clear();
    return;
  }
  FCurrent = std::move(FSaved.back());
  FSaved.pop_back();
}

void TCallStack::Refuse() { throw EHiddenProc("Error - use only push & pop to access stack"); }

void TCallStack::Add(const std::string&) { Refuse(); }
void TCallStack::AddStrings(const std::vector<std::string>&) { Refuse(); }
void TCallStack::Insert(int, const std::string&) { Refuse(); }
void TCallStack::InsertObject(int, const std::string&, void*) { Refuse(); }
void TCallStack::Delete(int) { Refuse(); }
void TCallStack::Move(int, int) { Refuse(); }
void TCallStack::Exchange(int, int) { Refuse(); }
void TCallStack::Clear() { Refuse(); }

// Allocated once and deliberately leaked.
TCallStack& DebugCallStack() {
  // Never destroyed: routines may still trace while static objects are torn down at program end.
  static TCallStack* stack = new TCallStack();
  return *stack;
}

}  // namespace scrivet
