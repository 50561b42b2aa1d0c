/*
 * Holds installer properties and parses the text forms they arrive in. TPropertySet looks values
 * up by exact, case-sensitive name, tests them for truth and substitutes them into "$name$"
 * references. Separate functions parse a command line of NAME=value items and a property file of
 * three-line records, and flag names that look like they hold secrets.
 */
#include "setup/installer/property_set.h"

#include <algorithm>
#include <cctype>

#include "setup/platform/text_lines.h"

namespace setup::installer {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// A property that is not set reads as an empty string.
std::string TPropertySet::Get(const std::string& name) const {
  auto it = FValues.find(name);
  return it == FValues.end() ? std::string() : it->second;
}

// Case is ignored, so "true", "True" and "TRUE" all count, as do "1" and "-1". Any other value, an
// unset property included, is false.
bool TPropertySet::IsTrue(const std::string& name) const {
  const std::string value = Upper(Get(name));
  return value == "1" || value == "TRUE" || value == "-1";
}

// Only a non-empty, known name between two '$' is replaced; otherwise one '$' is copied and
// scanning resumes just after it. With X set to 1, "$5$X$" becomes "$51": "5" is unknown, so the
// next '$' opens "$X$". A '$' with no partner is copied as is.
std::string TPropertySet::Expand(const std::string& text) const {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('$', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('$', open + 1);
    if (close == std::string::npos) break;
    result.append(text, at, open - at);
    auto it = FValues.find(text.substr(open + 1, close - open - 1));
    if (close > open + 1 && it != FValues.end()) {
      result += it->second;
      at = close + 1;
    } else {
      result += '$';
      at = open + 1;
    }
  }
  result.append(text, at, std::string::npos);
  return result;
}

// Items are NAME=value separated by blanks. A value may be quoted, with "" standing for one quote
// character. For example, A="x ""y""" B= gives A as x "y" and B as empty. Duplicate names are kept
// in order. The whole result is nullopt on the first malformed item.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseInstallerCommandLine(
    const std::string& text) {
  std::vector<std::pair<std::string, std::string>> items;
  std::size_t at = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (true) {
    while (at < text.size() && blank(text[at])) ++at;
    if (at >= text.size()) break;
    const std::size_t equals = text.find('=', at);
    const std::size_t nameEnd =
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), blank) - text.begin();
    // Rejects a token with no '=', an empty name, or a blank before the '=', since the '=' then
    // lies past the end of the token.
    if (equals == std::string::npos || equals == at || equals > nameEnd) return std::nullopt;
    std::string name = text.substr(at, equals - at);
    at = equals + 1;
    std::string value;
    if (at < text.size() && text[at] == '"') {
      ++at;
      bool closed = false;
      while (at < text.size()) {
        if (text[at] == '"') {
          if (at + 1 < text.size() && text[at + 1] == '"') {
            value += '"';
            at += 2;
            continue;
          }
          ++at;
          closed = true;
          break;
        }
        value += text[at++];
      }
      if (!closed) return std::nullopt;
      // A closing quote must end the token, so A="x"y is rejected rather than joined.
      if (at < text.size() && !blank(text[at])) return std::nullopt;
    } else {
      while (at < text.size() && !blank(text[at])) value += text[at++];
    }
    items.emplace_back(std::move(name), std::move(value));
  }
  return items;
}

// Records are three lines: name, value, and a line "$ex". When the third line is not "$ex", lines
// are skipped up to and past the next "$ex" so parsing can resynchronize. An incomplete last
// record is dropped.
std::vector<std::pair<std::string, std::string>> ParsePropertyFile(const std::string& text) {
  const std::vector<std::string> lines = SplitTextLines(text);

  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t i = 0;
  while (i + 2 < lines.size()) {
    if (lines[i + 2] == "$ex") {
      pairs.emplace_back(lines[i], lines[i + 1]);
      i += 3;
      continue;
    }
    while (i < lines.size() && lines[i] != "$ex") ++i;
    ++i;
  }
  return pairs;
}

// A case-insensitive substring test, so names such as "DB_PWD_FILE" or "ApiToken" count as secret.
bool IsSecretProperty(const std::string& name) {
  const std::string upper = Upper(name);
  for (const char* word : {"PASSWORD", "PASSWD", "PWD", "SECRET", "TOKEN"}) {
    if (upper.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace setup::installer
