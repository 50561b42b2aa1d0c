#pragma once

namespace setup {

// The user-interface thread's window messages. The interpreter lets them through every 314
// commands and one at a time while it waits; a headless run has nothing to pump.
// Calls are made on the user-interface thread only.
class IMessagePump {
public:
  virtual ~IMessagePump() = default;
  // Handles every message that is pending now and returns; never waits for new ones.
  virtual void ProcessPendingMessages() = 0;
  // Handles at most one pending message; returns false when none was pending.
  virtual bool ProcessOneMessage() = 0;
};

// A pump for runs without a window system: nothing is ever pending.
class TNullMessagePump : public IMessagePump {
public:
  void ProcessPendingMessages() override {}
  bool ProcessOneMessage() override { return false; }
};

}  // namespace setup
