/*
 * Draws a one-line percentage on a terminal stream, redrawn in place as the position or maximum
 * changes. Each setter stores its value and calls Draw, which only writes when the whole
 * percentage changes.
 */
#include "scrivet/platform/terminal_progress_indicator.h"

#include <unistd.h>

namespace scrivet {

TTerminalProgressIndicator::TTerminalProgressIndicator(std::FILE* stream)
    : FStream(stream), FIsTerminal(stream != nullptr && isatty(fileno(stream)) == 1) {}

TTerminalProgressIndicator::~TTerminalProgressIndicator() { Clear(); }

void TTerminalProgressIndicator::SetPosition(int position) {
  FPosition = position;
  Draw();
}

void TTerminalProgressIndicator::SetMaximum(int maximum) {
  FMaximum = maximum;
  Draw();
}

void TTerminalProgressIndicator::Clear() {
  if (!FDrawn) return;
  // Carriage return goes back to column 0 and the escape sequence erases to the end of the line.
  std::fputs("\r\033[K", FStream);
  std::fflush(FStream);
  FDrawn = false;
  // Reset so the next Draw always writes, even at the old percentage.
  FLastPercent = -1;
}

void TTerminalProgressIndicator::Draw() {
  if (!FIsTerminal) return;
  // Same text as the status-bar bar: the position as a percentage of the range 0..Maximum.
  int percent = 0;
  // A maximum of 0 or less shows 0%.
  if (FMaximum > 0) {
    // Multiplied in long long so a large position cannot overflow int; position 50 of 200 gives
    // 25, and out-of-range results are clamped to 0..100.
    long long scaled = static_cast<long long>(FPosition) * 100 / FMaximum;
    percent = static_cast<int>(scaled < 0 ? 0 : (scaled > 100 ? 100 : scaled));
  }
  // Positions 10 and 11 of 1000 are both 1%, so the second one writes nothing.
  if (FDrawn && percent == FLastPercent) return;
  std::fprintf(FStream, "\rProcessing Status: %d%%\033[K", percent);
  std::fflush(FStream);
  FDrawn = true;
  FLastPercent = percent;
}

}  // namespace scrivet
