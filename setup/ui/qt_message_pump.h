#pragma once

#include "setup/platform/message_pump.h"

namespace setup {

// The Qt event loop of the user-interface thread, pumped by the interpreter.
class TQtMessagePump : public IMessagePump {
public:
  void ProcessPendingMessages() override;
  bool ProcessOneMessage() override;
};

}  // namespace setup
