#pragma once
// The process's date and time formats. Start-up imposes the short date pattern from the locale's
// date order with "/" as separator; the long time pattern is the user's locale's. The token reports
// date their metrics files with DateTimeToStr.
//
// Short date patterns use the letters d, dd, ddd, dddd (day), m, mm, mmm, mmmm (month), yy, yyyy
// (year); "/" stands for the date separator; text in quotation marks is taken as it is.
#include <string>

#include "scrivet/platform/clock.h"

namespace scrivet {

struct TFormatSettings {
  std::string ShortDateFormat;  // for example "mm/dd/yyyy"
  char DateSeparator = '/';
  std::string LongTimeFormat;   // a strftime format, for example "%H:%M:%S"
};

// The process's settings: at first use, the user's locale's patterns with the start-up rule applied.
TFormatSettings& FormatSettings();

// The short date pattern and date separator equivalent to a strftime date format: "%d.%m.%Y" gives
// "dd/mm/yyyy" with ".".
void ShortDatePatternOf(const std::string& dateFormat, std::string& pattern, char& separator);

// The user's locale's own patterns, before the start-up rule.
TFormatSettings DerivedSettings();

// The locale's date order as the codes "0" (month-day-year), "1" (day-month-year), "2"
// (year-month-day), or "" for any other order, read from a strftime date format such as "%d.%m.%Y".
std::string DateOrderOfFormat(const std::string& dateFormat);
// The date order of the user's locale (its LC_TIME date format).
std::string LocaleDateOrder();

// The start-up rule on `settings`: "0" makes the short date pattern "mm/dd/yyyy", "1" "dd/mm/yyyy",
// "2" "yyyy/mm/dd"; any other value keeps the pattern. The date separator becomes "/" in every case.
void ApplyDateOrder(TFormatSettings& settings, const std::string& dateOrder);

// Start-up: "0" makes the short date pattern "mm/dd/yyyy", "1" "dd/mm/yyyy", "2" "yyyy/mm/dd"; any
// other value keeps the derived pattern. The date separator becomes "/" in every case.
void ImposeShortDatePattern(const std::string& dateOrder);

// `moment`'s date in `pattern` with `separator`.
std::string FormatDate(const std::string& pattern, char separator, const TLocalDateTime& moment);
// The date in the short date pattern, then a blank and the time in the long time format; the blank
// and the time are left out when hours, minutes and seconds are all zero.
std::string DateTimeToStr(const TLocalDateTime& moment);

}  // namespace scrivet
