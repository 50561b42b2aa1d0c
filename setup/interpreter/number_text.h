#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace setup {

// Decimal integer texts as the script uses them: optional leading blanks, an optional "+" or "-",
// then digits only. Nothing when the text does not convert or the value does not fit.
std::optional<std::int32_t> TryTextToInt32(const std::string& text);
std::optional<std::int64_t> TryTextToInt64(const std::string& text);

// As above; a text that does not convert raises ESetupError "'<text>' is not a valid integer value".
std::int32_t TextToInt32(const std::string& text);
std::int64_t TextToInt64(const std::string& text);

}  // namespace setup
