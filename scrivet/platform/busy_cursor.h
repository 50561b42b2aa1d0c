#pragma once
// The busy (hourglass) mouse cursor that a step of a command shows while it works. Every ShowBusy is
// followed by exactly one RestoreNormal; TBusyCursorScope guarantees that, also when the step fails.

namespace scrivet {

class IBusyCursor {
 public:
  virtual ~IBusyCursor() = default;
  virtual void ShowBusy() = 0;
  virtual void RestoreNormal() = 0;
};

// Shows the busy cursor for its lifetime. "cursor" may be null where there is no pointer to shape
// (the headless command line); it must outlive the scope otherwise.
class TBusyCursorScope {
 public:
  explicit TBusyCursorScope(IBusyCursor* cursor) : FCursor(cursor) {
    if (FCursor) FCursor->ShowBusy();
  }
  ~TBusyCursorScope() {
    if (FCursor) FCursor->RestoreNormal();
  }
  TBusyCursorScope(const TBusyCursorScope&) = delete;
  TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;

 private:
  IBusyCursor* FCursor;
};

}  // namespace scrivet
