#pragma once
// TIniFile: a small reader and writer of initialisation files ("[Section]" lines, then "Key=Value"
// lines). Section and key names compare without regard to letter case; keys and values are kept
// byte for byte otherwise, so names such as "(TForm)_Height" stay exactly as written. Lines the
// class does not change (comments, other sections) are written back unchanged.
#include <string>
#include <vector>

namespace scrivet {

class TIniFile {
 public:
  // Reads `path`; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string path);

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // Decimal integer with an optional sign; anything else (letters, empty, out of range) gives
  // `defaultValue`.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  // True when the value reads as an integer other than 0; `defaultValue` as ReadInteger does.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

  // Change the copy in memory; UpdateFile writes it.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  // Written as "1" or "0".
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // Writes the whole file (CR LF after every line). Returns false when it cannot be written; the
  // file is then left as it was.
  bool UpdateFile() const;

 private:
  // Index of the "[section]" line, or -1.
  int FindSection(const std::string& section) const;
  // Index of the key's line inside the section starting at `sectionLine`, or -1.
  int FindKey(int sectionLine, const std::string& key) const;

  std::string FFileName;
  std::vector<std::string> FLines;
};

// Parses a decimal integer the way the configuration file reads numbers; false when `text` is none.
bool TryParseIniInteger(const std::string& text, int& value);

}  // namespace scrivet
