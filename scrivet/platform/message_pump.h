#pragma once
// Lets pending window messages be processed between two script lines, so the window repaints and
// answers while a script runs.
namespace scrivet {

class IMessagePump {
 public:
  virtual ~IMessagePump();
  virtual void ProcessMessages() = 0;
};

// Headless: there are no windows and nothing to process.
class TNullMessagePump : public IMessagePump {
 public:
  void ProcessMessages() override {}
};

}  // namespace scrivet
