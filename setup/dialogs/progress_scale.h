#pragma once

// The numbers a progress bar or gauge of a progress display shows.

#include <cstdint>
#include <optional>
#include <string>

namespace setup {

struct TProgressRange {
  std::int64_t Minimum = 0;
  std::int64_t Maximum = 100;
  std::int64_t Position = 0;
};

// A progress bar holds 32-bit numbers: when the maximum does not fit in 31 bits, minimum,
// maximum and position are all divided by 1,024 (so 5,000,000,000 shows as 4,882,812).
TProgressRange ScaleForProgressBar(std::int64_t minimum, std::int64_t maximum, std::int64_t position);
// The position kept within minimum .. maximum, as the controls keep it.
std::int64_t ClampPosition(const TProgressRange& range);
// A bound bar's value: the text read as an integer and kept within 0 .. 100; nothing when the
// text is not an integer.
std::optional<std::int64_t> BoundPercent(const std::string& text);

}  // namespace setup
