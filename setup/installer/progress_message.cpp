/*
 * Reads and writes the "1: a 2: b ..." progress text and tracks what a stream of such messages
 * means. ParseProgressFields turns the text into four numbers. TProgressState::Apply then updates
 * position, total, direction or step according to the first field.
 */
#include "setup/installer/progress_message.h"

#include <cstdlib>
#include <limits>

namespace setup::installer {

// Fields are stored in the order they appear; the label digit is checked to be 1 to 4 but not used
// as an index. For example, "2: 5 1: 7" yields {5, 7, 0, 0}. Parsing stops at the first malformed
// field and leaves the remaining ones 0.
std::array<std::int64_t, 4> ParseProgressFields(const std::string& text) {
  std::array<std::int64_t, 4> fields{};
  std::size_t at = 0;
  for (std::size_t field = 0; field < fields.size(); ++field) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at + 2 >= text.size() || text[at] < '1' || text[at] > '4' || text[at + 1] != ':' ||
        text[at + 2] != ' ')
      break;
    at += 3;
    bool negative = false;
    if (at < text.size() && text[at] == '-') {
      negative = true;
      ++at;
    }
    const std::size_t start = at;
    std::uint64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      const std::uint64_t digit = static_cast<std::uint64_t>(text[at] - '0');
      // Once another digit would overflow 64 bits it is skipped, so the value saturates instead of
      // wrapping.
      if (value <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10) value = value * 10 + digit;
      ++at;
    }
    if (at == start) break;
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Clamped to the largest int64, so negating it below is always representable.
    if (value > limit) value = limit;
    fields[field] = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  }
  return fields;
}

std::string ProgressText(std::int64_t field1, std::int64_t field2) {
  return "1: " + std::to_string(field1) + " 2: " + std::to_string(field2);
}

std::string ProgressText(std::int64_t field1, std::int64_t field2, std::int64_t field3, std::int64_t field4) {
  return ProgressText(field1, field2) + " 3: " + std::to_string(field3) + " 4: " + std::to_string(field4);
}

// A reset stores the total as an absolute value and keeps the old total when field 2 is 0.
// Direction changes only for field 3 values 0 and 1, and an action-info message changes the step
// only for those values. Unknown message types are ignored.
void TProgressState::Apply(const std::array<std::int64_t, 4>& fields) {
  switch (fields[0]) {
    case kProgressReset:
      Position = 0;
      Step = 0;
      if (fields[1] != 0) Total = fields[1] < 0 ? -fields[1] : fields[1];
      if (fields[2] == 0) Direction = 1;
      if (fields[2] == 1) Direction = -1;
      break;
    case kProgressActionInfo:
      if (fields[2] == 1) Step = fields[1];
      if (fields[2] == 0) Step = 0;
      break;
    case kProgressReport:
      Position += Direction * fields[1];
      break;
    case kProgressAddTotal:
      Total += fields[1] < 0 ? -fields[1] : fields[1];
      break;
    default:
      break;
  }
}

}  // namespace setup::installer
