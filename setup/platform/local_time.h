// A moment as the machine's clock shows it in its time zone.
#pragma once

namespace setup {

struct TLocalTime {
  int Year = 0;
  int Month = 1;  // 1 .. 12
  int Day = 1;    // 1 .. 31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

}  // namespace setup
