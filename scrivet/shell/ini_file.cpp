/*
 * Holds an initialisation file as a list of lines that the constructor reads once. Reads search
 * those lines for the first matching section and key, writes edit the list in place, and
 * UpdateFile writes the whole list back through a temporary file. Nothing reaches the disk until
 * UpdateFile is called, and each TIniFile sees the file only as it was when it was constructed.
 */
#include "scrivet/shell/ini_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace scrivet {
namespace {

std::string Trim(const std::string& text) {
  size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  size_t last = text.size();
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(first, last - first);
}

bool SameText(const std::string& a, const std::string& b) {
  // The lengths must match first, so "Form" never matches "Form_Main"; strncasecmp then compares
  // the bytes ignoring ASCII letter case.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The section name of a "[name]" line, or false for any other line.
bool SectionName(const std::string& line, std::string& name) {
  const std::string trimmed = Trim(line);
  // "[]" passes and yields an empty name; text after the closing bracket means the line is not a
  // section.
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
  name = Trim(trimmed.substr(1, trimmed.size() - 2));
  return true;
}

// Splits a "key=value" line; false when the line holds no equals sign or is a comment.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
  const std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == ';') return false;
  // The first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c"; both sides
  // are trimmed.
  const size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return false;
  key = Trim(trimmed.substr(0, equals));
  value = Trim(trimmed.substr(equals + 1));
  return true;
}

}  // namespace

bool TryParseIniInteger(const std::string& text, int& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  size_t digits = 0;
  // One leading sign is allowed; a sign alone, such as "-", leaves no digits and fails.
  if (trimmed[0] == '+' || trimmed[0] == '-') digits = 1;
  if (digits == trimmed.size()) return false;
  for (size_t i = digits; i < trimmed.size(); ++i) {
    if (trimmed[i] < '0' || trimmed[i] > '9') return false;
  }
  errno = 0;
  const long long parsed = std::strtoll(trimmed.c_str(), nullptr, 10);
  // The digit check has already ruled out anything strtoll would stop at, so only the range
  // remains: "2147483648" parses as a long long but exceeds INT_MAX and is rejected.
  if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

TIniFile::TIniFile(std::string path) : FFileName(std::move(path)) {
  std::ifstream in(FFileName, std::ios::binary);
  if (!in) return;
  std::ostringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      FLines.push_back(line);
      line.clear();
      // A CR LF pair counts as one line break; a lone CR or a lone LF also ends a line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A last line without a break is kept, but a file ending in a break adds no empty line, so
  // reading and writing "a\r\n" gives back the same bytes.
  if (!line.empty()) FLines.push_back(line);
}

int TIniFile::FindSection(const std::string& section) const {
  std::string name;
  for (size_t i = 0; i < FLines.size(); ++i) {
    // The first matching header wins; a later section with the same name is never read or written.
    if (SectionName(FLines[i], name) && SameText(name, section)) return static_cast<int>(i);
  }
  return -1;
}

int TIniFile::FindKey(int sectionLine, const std::string& key) const {
  std::string name, k, v;
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < FLines.size(); ++i) {
    // The key search stops at the next header, so keys of the following section are never found.
    if (SectionName(FLines[i], name)) break;
    if (KeyValue(FLines[i], k, v) && SameText(k, key)) return static_cast<int>(i);
  }
  return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const int sectionLine = FindSection(section);
  if (sectionLine < 0) return defaultValue;
  const int keyLine = FindKey(sectionLine, key);
  if (keyLine < 0) return defaultValue;
  std::string k, v;
  // FindKey only returns lines that KeyValue accepts, so the split succeeds here and v is the
  // trimmed value.
  KeyValue(FLines[static_cast<size_t>(keyLine)], k, v);
  return v;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
  int value = 0;
  // An empty default goes into ReadString, so a missing key and an unparsable value both fail the
  // parse and give defaultValue.
  return TryParseIniInteger(ReadString(section, key, ""), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  // The default goes in as 1 or 0. Any stored non-zero integer, such as -1, reads as true, while
  // "yes" fails to parse and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const std::string line = key + "=" + value;
  int sectionLine = FindSection(section);
  if (sectionLine < 0) {
    // A missing section is appended at the end of the file, holding only this key.
    FLines.push_back("[" + section + "]");
    FLines.push_back(line);
    return;
  }
  const int keyLine = FindKey(sectionLine, key);
  if (keyLine >= 0) {
    // The whole line is replaced, so the key is rewritten in the spelling passed in, whatever case
    // it had before.
    FLines[static_cast<size_t>(keyLine)] = line;
    return;
  }
  // After the section's last key (blank lines before the next section stay below it).
  size_t insertAt = static_cast<size_t>(sectionLine) + 1;
  std::string name, k, v;
  for (size_t i = insertAt; i < FLines.size(); ++i) {
    if (SectionName(FLines[i], name)) break;
    // insertAt follows the last non-blank line of the section, comments included. With the lines
    // "[S]", "a=1" and "", the new key lands at index 2 and the blank line moves below it.
    if (!Trim(FLines[i]).empty()) insertAt = i + 1;
  }
  FLines.insert(FLines.begin() + static_cast<long>(insertAt), line);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::UpdateFile() const {
  std::string text;
  // Every line, the last one included, gets CR LF, whatever line breaks the file had when it was
  // read.
  for (const std::string& line : FLines) text += line + "\r\n";
  // Write beside the file and rename, so a failed write never leaves half a file behind.
  const std::string temporary = FFileName + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // In a folder that does not exist the temporary file cannot be created, so false comes back
    // and nothing is written.
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  // The rename puts the complete new file in place of the old one; when it fails, the temporary
  // file is removed and the old file stays.
  if (std::rename(temporary.c_str(), FFileName.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace scrivet
