/*
 * Reads the wall clock as local broken-down time and hands out one shared system clock for code
 * that takes an IClock.
 */
#include <ctime>

#include "scrivet/platform/clock.h"

namespace scrivet {

IClock::~IClock() = default;

TLocalDateTime TSystemClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  TLocalDateTime result;
  // tm counts years from 1900 and months from 0, so tm_mon 0 becomes Month 1.
  result.Year = local.tm_year + 1900;
  result.Month = local.tm_mon + 1;
  result.Day = local.tm_mday;
  result.Hour = local.tm_hour;
  result.Minute = local.tm_min;
  result.Second = local.tm_sec;
  return result;
}

const IClock& SystemClock() {
  // A function-local static, built on the first call and shared by every caller after it.
  static const TSystemClock clock;
  return clock;
}

}  // namespace scrivet
