// The text of progress messages: up to four numbered fields, "1: 0 2: 1048576 3: 0 4: 1".
//
// Field 1 says what the message means: 0 resets (field 2 the total, field 3 the direction, 0
// forwards and 1 backwards), 1 sets the step that each action-data message advances (field 2,
// used when field 3 is 1), 2 advances the position by field 2, 3 adds field 2 to the total.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace setup::installer {

inline constexpr std::int64_t kProgressReset = 0;
inline constexpr std::int64_t kProgressActionInfo = 1;
inline constexpr std::int64_t kProgressReport = 2;
inline constexpr std::int64_t kProgressAddTotal = 3;

// The four fields of a progress text. Fields are read in order, each while the text continues
// (after blanks) with a digit from 1 to 4, a colon and a blank, followed by decimal digits (a
// 64-bit number; a leading "-" is allowed); missing fields are 0.
std::array<std::int64_t, 4> ParseProgressFields(const std::string& text);

// "1: a 2: b" and so on for the given fields.
std::string ProgressText(std::int64_t field1, std::int64_t field2);
std::string ProgressText(std::int64_t field1, std::int64_t field2, std::int64_t field3, std::int64_t field4);

// What the receiver of progress messages keeps, updated by each message as described above.
struct TProgressState {
  std::int64_t Position = 0;
  std::int64_t Total = 0;
  std::int64_t Direction = 1;
  std::int64_t Step = 0;

  void Apply(const std::array<std::int64_t, 4>& fields);
  // An action-data message advances the position by the step.
  void ActionData() { Position += Direction * Step; }
};

}  // namespace setup::installer
