/*
 * Turns a locale's strftime date format into the program's short date pattern, with d, m and y
 * letters and "/" for the separator. It also reads a locale's date order and formats dates with
 * such patterns. FormatSettings holds one process-wide TFormatSettings, built at first use from
 * DerivedSettings with ApplyDateOrder applied. ImposeShortDatePattern and the tests change it in
 * place, and DateTimeToStr reads it on every call. Each formatting call opens a fresh TTimeLocale
 * for month and day names and for strftime_l.
 */
#include "scrivet/engine/date_format.h"

#include <langinfo.h>
#include <locale.h>

#include <ctime>

namespace scrivet {
namespace {

// The user's LC_TIME locale, or the C locale.
class TTimeLocale {
 public:
  TTimeLocale() : FLocale(newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
    // If the user's locale cannot be created, the C locale is tried; FLocale can still end up
    // null, which Info and DateTimeToStr check.
    if (FLocale == static_cast<locale_t>(0)) FLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  }
  ~TTimeLocale() {
    if (FLocale != static_cast<locale_t>(0)) freelocale(FLocale);
  }
  TTimeLocale(const TTimeLocale&) = delete;
  TTimeLocale& operator=(const TTimeLocale&) = delete;
  locale_t Get() const { return FLocale; }
  std::string Info(nl_item item) const {
    // The text returned by nl_langinfo_l is copied into a std::string here, before the locale can
    // be freed.
    return FLocale != static_cast<locale_t>(0) ? nl_langinfo_l(item, FLocale) : "";
  }

 private:
  locale_t FLocale;
};

// Replaces the composite conversions %D, %F and %x by their parts.
std::string ExpandDateFormat(const std::string& format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // Only %D and %F are expanded; every other conversion, %x included, is copied as its two
    // characters so that its letter is not read as plain text. A '%' at the very end is copied
    // alone.
    if (format[i] == '%' && i + 1 < format.size()) {
      char c = format[i + 1];
      if (c == 'D') { out += "%m/%d/%y"; ++i; continue; }
      if (c == 'F') { out += "%Y-%m-%d"; ++i; continue; }
      out += format[i];
      out += c;
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  // Pads only up to two digits: 5 gives "05", while 2009 stays "2009".
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

void ShortDatePatternOf(const std::string& dateFormat, std::string& pattern, char& separator) {
  std::string format = ExpandDateFormat(dateFormat);
  pattern.clear();
  separator = 0;
  std::string literal;
  auto flushLiteral = [&] {
    if (literal.empty()) return;
    pattern += "\"" + literal + "\"";
    literal.clear();
  };
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char conversion = format[++i];
      // Skips flags and the E and O modifiers, so "%-d" and "%Ey" map like %d and %y.
      while ((conversion == '-' || conversion == '_' || conversion == '0' || conversion == 'E' ||
              conversion == 'O') && i + 1 < format.size()) {
        conversion = format[++i];
      }
      const char* part = nullptr;
      switch (conversion) {
        case 'd': part = "dd"; break;
        case 'e': part = "d"; break;
        case 'm': part = "mm"; break;
        case 'b': case 'h': part = "mmm"; break;
        case 'B': part = "mmmm"; break;
        case 'y': part = "yy"; break;
        case 'Y': part = "yyyy"; break;
        case 'a': part = "ddd"; break;
        case 'A': part = "dddd"; break;
        // Any other conversion, such as %H or %j, adds nothing and leaves the pending literal
        // open.
        default: break;
      }
      if (part != nullptr) {
        flushLiteral();
        pattern += part;
      }
      continue;
    }
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
    // The first character that is not a letter, blank or quotation mark becomes the separator.
    // Later copies of that same character also become "/", while other punctuation stays literal.
    // Tracing "%d.%m.%Y": dd, then '.' sets the separator and adds "/", then mm, "/" and yyyy,
    // giving "dd/mm/yyyy" with '.'.
    if (!letter && c != ' ' && c != '"' && (separator == 0 || c == separator)) {
      separator = c;
      flushLiteral();
      pattern += '/';
      continue;
    }
    // Letters, blanks and other punctuation collect as literal text to be quoted; quotation marks
    // are dropped because they would close the quoted run. Bytes of 0x80 and above count as
    // letters, so "%Y年%m月%d日" gives yyyy"年"mm"月"dd"日".
    if (c != '"') literal += c;
  }
  flushLiteral();
  if (separator == 0) separator = '/';
  // An empty format ends here with separator '/' and pattern "mm/dd/yyyy".
  if (pattern.empty()) pattern = "mm/dd/yyyy";
}

TFormatSettings DerivedSettings() {
  TTimeLocale locale;
  TFormatSettings settings;
  ShortDatePatternOf(locale.Info(D_FMT), settings.ShortDateFormat, settings.DateSeparator);
  settings.LongTimeFormat = locale.Info(T_FMT);
  // An empty T_FMT, which includes the case of a null locale, falls back to "%H:%M:%S".
  if (settings.LongTimeFormat.empty()) settings.LongTimeFormat = "%H:%M:%S";
  return settings;
}

TFormatSettings& FormatSettings() {
  // The process starts with the pattern that start-up imposes, so that a run without the window
  // dates its reports the same way; start-up applies the same rule again.
  static TFormatSettings settings = [] {
    TFormatSettings derived = DerivedSettings();
    // The same rule that ImposeShortDatePattern applies, so the settings match before start-up
    // runs it.
    ApplyDateOrder(derived, LocaleDateOrder());
    return derived;
  }();
  return settings;
}

std::string DateOrderOfFormat(const std::string& dateFormat) {
  std::string format = ExpandDateFormat(dateFormat);
  size_t day = std::string::npos, month = std::string::npos, year = std::string::npos;
  // Records where the first day, month and year conversions begin, at their '%'. A '%' in the last
  // position is never examined.
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t at = i;
    char c = format[++i];
    while ((c == '-' || c == '_' || c == '0' || c == 'E' || c == 'O') && i + 1 < format.size()) c = format[++i];
    if ((c == 'd' || c == 'e') && day == std::string::npos) day = at;
    if ((c == 'm' || c == 'b' || c == 'B' || c == 'h') && month == std::string::npos) month = at;
    if ((c == 'y' || c == 'Y') && year == std::string::npos) year = at;
  }
  if (day == std::string::npos || month == std::string::npos || year == std::string::npos) return "";
  // Any other arrangement gives "": "%y/%d/%m" puts year before day before month, and "%x" holds
  // no day, month or year conversion.
  if (month < day && day < year) return "0";
  if (day < month && month < year) return "1";
  if (year < month && month < day) return "2";
  return "";
}

std::string LocaleDateOrder() {
  TTimeLocale locale;
  return DateOrderOfFormat(locale.Info(D_FMT));
}

void ApplyDateOrder(TFormatSettings& settings, const std::string& dateOrder) {
  if (dateOrder == "0") settings.ShortDateFormat = "mm/dd/yyyy";
  if (dateOrder == "1") settings.ShortDateFormat = "dd/mm/yyyy";
  if (dateOrder == "2") settings.ShortDateFormat = "yyyy/mm/dd";
  // The separator is reset even when the order is unknown and the pattern is kept.
  settings.DateSeparator = '/';
}

void ImposeShortDatePattern(const std::string& dateOrder) { ApplyDateOrder(FormatSettings(), dateOrder); }

std::string FormatDate(const std::string& pattern, char separator, const TLocalDateTime& moment) {
  TTimeLocale locale;
  std::string out;
  size_t i = 0;
  // Counts the run of the same letter at i; "| 0x20" folds ASCII upper case, so "DD" counts like
  // "dd".
  auto run = [&](char letter) {
    size_t n = 0;
    while (i + n < pattern.size() && (pattern[i + n] | 0x20) == letter) ++n;
    return n;
  };
  while (i < pattern.size()) {
    char c = pattern[i];
    char lower = static_cast<char>(c | 0x20);
    // Quoted text is copied without its quotes; with no closing quote, it runs to the end of the
    // pattern and the loop ends.
    if (c == '"' || c == '\'') {
      size_t close = pattern.find(c, i + 1);
      if (close == std::string::npos) close = pattern.size();
      out += pattern.substr(i + 1, close - i - 1);
      i = close + 1;
    } else if (c == '/') {
      out += separator;
      ++i;
    } else if (lower == 'd') {
      size_t n = run('d');
      if (n == 1) out += std::to_string(moment.Day);
      else if (n == 2) out += TwoDigits(moment.Day);
      else {
        std::tm tm{};
        tm.tm_year = moment.Year - 1900, tm.tm_mon = moment.Month - 1, tm.tm_mday = moment.Day;
        // mktime fills tm_wday, which selects the day name; the date is read in the local time
        // zone.
        std::mktime(&tm);
        // ABDAY_1 and DAY_1 are Sunday, matching tm_wday 0 for Sunday.
        out += locale.Info(static_cast<nl_item>((n == 3 ? ABDAY_1 : DAY_1) + tm.tm_wday));
      }
      i += n;
    } else if (lower == 'm') {
      size_t n = run('m');
      if (n == 1) out += std::to_string(moment.Month);
      else if (n == 2) out += TwoDigits(moment.Month);
      else out += locale.Info(static_cast<nl_item>((n == 3 ? ABMON_1 : MON_1) + moment.Month - 1));
      i += n;
    } else if (lower == 'y') {
      size_t n = run('y');
      // "y" and "yy" both give two digits (2009 gives "09"); three or more y's give the full year.
      if (n <= 2) out += TwoDigits(moment.Year % 100);
      else out += std::to_string(moment.Year);
      i += n;
    } else {
      // Any other character, including a letter such as h, is copied unchanged.
      out += c;
      ++i;
    }
  }
  return out;
}

std::string DateTimeToStr(const TLocalDateTime& moment) {
  const TFormatSettings& settings = FormatSettings();
  std::string text = FormatDate(settings.ShortDateFormat, settings.DateSeparator, moment);
  // Only an exact midnight leaves out the time part.
  if (moment.Hour == 0 && moment.Minute == 0 && moment.Second == 0) return text;
  std::tm tm{};
  tm.tm_year = moment.Year - 1900;
  tm.tm_mon = moment.Month - 1;
  tm.tm_mday = moment.Day;
  tm.tm_hour = moment.Hour;
  tm.tm_min = moment.Minute;
  tm.tm_sec = moment.Second;
  TTimeLocale locale;
  char buffer[128];
  // strftime_l uses the LC_TIME locale; without it, strftime uses the C library's current locale.
  // A result that is empty or does not fit in 128 bytes gives length 0, leaving the date followed
  // by a blank.
  size_t length = locale.Get() != static_cast<locale_t>(0)
                      ? strftime_l(buffer, sizeof buffer, settings.LongTimeFormat.c_str(), &tm, locale.Get())
                      : std::strftime(buffer, sizeof buffer, settings.LongTimeFormat.c_str(), &tm);
  return text + " " + std::string(buffer, length);
}

}  // namespace scrivet
