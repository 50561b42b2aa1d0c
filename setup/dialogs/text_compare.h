#pragma once

// ASCII letter-case helpers for names that compare ignoring case (controls, properties, classes,
// variables) and for path prefixes.

#include <string>

namespace setup {

std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix);
bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix);

}  // namespace setup
