#pragma once
// A progress indicator for tests: keeps position and maximum and records every call in order as
// "P<n>" (SetPosition) or "M<n>" (SetMaximum).
#include <string>
#include <vector>

#include "scrivet/platform/progress_indicator.h"

namespace scrivet {

class TRecordingProgressIndicator : public IProgressIndicator {
 public:
  void SetPosition(int position) override {
    FPosition = position;
    Calls.push_back("P" + std::to_string(position));
  }
  void SetMaximum(int maximum) override {
    FMaximum = maximum;
    Calls.push_back("M" + std::to_string(maximum));
  }
  int Maximum() const override { return FMaximum; }
  int Position() const { return FPosition; }

  std::vector<std::string> Calls;

 private:
  int FPosition = 0;
  int FMaximum = 100;
};

}  // namespace scrivet
