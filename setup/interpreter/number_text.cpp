/*
 * Converts the script's decimal integer texts to 32- and 64-bit values. The 32-bit forms narrow
 * the 64-bit parse, and the throwing forms wrap the optional ones.
 */
#include "setup/interpreter/number_text.h"

#include <limits>

#include "setup/runtime/setup_error.h"

namespace setup {

std::optional<std::int64_t> TryTextToInt64(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Empty text, blanks only or a lone sign give nothing. Trailing blanks or tabs fail the digit
  // test.
  if (i >= text.size()) return std::nullopt;
  // Accumulate as a negative number so that the most negative value fits.
  std::int64_t value = 0;
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Example at the minimum's last digit: value -922337203685477580 with digit 8 passes, because
    // (lowest + 8) / 10 equals that value. With digit 9 the bound is -922337203685477579, so the
    // text is rejected.
    if (value < (lowest + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // Only "-9223372036854775808" may end at lowest. Without the sign that value cannot be negated
    // and does not fit.
    if (value == lowest) return std::nullopt;
    value = -value;
  }
  return value;
}

std::optional<std::int32_t> TryTextToInt32(const std::string& text) {
  const auto value = TryTextToInt64(text);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

std::int32_t TextToInt32(const std::string& text) {
  const auto value = TryTextToInt32(text);
  if (!value) throw ESetupError("'" + text + "' is not a valid integer value");
  return *value;
}

std::int64_t TextToInt64(const std::string& text) {
  const auto value = TryTextToInt64(text);
  if (!value) throw ESetupError("'" + text + "' is not a valid integer value");
  return *value;
}

}  // namespace setup
