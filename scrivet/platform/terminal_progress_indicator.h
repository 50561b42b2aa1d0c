#pragma once
// The headless command line's progress indicator: when the stream is a terminal it redraws one line
// "Processing Status: NN%" in place; otherwise it only keeps the values, so piped output stays clean.
#include <cstdio>

#include "scrivet/platform/progress_indicator.h"

namespace scrivet {

class TTerminalProgressIndicator : public IProgressIndicator {
 public:
  // `stream` (normally stderr) must outlive the indicator.
  explicit TTerminalProgressIndicator(std::FILE* stream);
  // Clears the status line if one was drawn.
  ~TTerminalProgressIndicator() override;

  void SetPosition(int position) override;
  void SetMaximum(int maximum) override;
  int Maximum() const override { return FMaximum; }
  int Position() const { return FPosition; }
  // Removes the status line from the terminal (before other output is written there).
  void Clear();

 private:
  void Draw();

  std::FILE* FStream;
  bool FIsTerminal;
  bool FDrawn = false;
  int FLastPercent = -1;
  int FPosition = 0;
  int FMaximum = 100;
};

}  // namespace scrivet
