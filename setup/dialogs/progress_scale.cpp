/*
 * Fits 64-bit progress numbers into a 32-bit progress bar by dividing them by 1,024, keeps a
 * position within its range, and reads a bound percentage from text.
 */
#include "setup/dialogs/progress_scale.h"

#include <algorithm>
#include <limits>

#include "setup/dialogs/dialog_form.h"

namespace setup {

TProgressRange ScaleForProgressBar(std::int64_t minimum, std::int64_t maximum, std::int64_t position) {
  if (maximum > std::numeric_limits<std::int32_t>::max()) return {minimum / 1024, maximum / 1024, position / 1024};
  return {minimum, maximum, position};
}

std::int64_t ClampPosition(const TProgressRange& range) {
  // A maximum below the minimum returns the minimum, because std::clamp needs its low bound not
  // above its high one.
  if (range.Maximum < range.Minimum) return range.Minimum;
  return std::clamp(range.Position, range.Minimum, range.Maximum);
}

std::optional<std::int64_t> BoundPercent(const std::string& text) {
  const auto value = FormInteger(text);
  if (!value) return std::nullopt;
  return std::clamp<std::int64_t>(*value, 0, 100);
}

}  // namespace setup
