/*
 * Writes and reads the tab-separated record lines of the journal and the manifest. RecordLine
 * escapes tab, LF, CR and backslash, so a field never splits a record. ParseRecords splits on raw
 * tabs and LFs and undoes exactly those escapes, so a field list survives a round trip.
 */
#include "setup/installer/record_text.h"

namespace setup::installer {

std::string RecordLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    for (char c : fields[i]) {
      switch (c) {
        case '\t':
          line += "\\t";
          break;
        case '\n':
          line += "\\n";
          break;
        case '\r':
          line += "\\r";
          break;
        case '\\':
          line += "\\\\";
          break;
        default:
          line += c;
      }
    }
  }
  return line + '\n';
}

std::vector<std::vector<std::string>> ParseRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    std::vector<std::string> fields(1);
    for (std::size_t i = start; i < end; ++i) {
      const char c = text[i];
      if (c == '\t') {
        fields.emplace_back();
      } else if (c == '\\' && i + 1 < end) {
        const char next = text[++i];
        fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
      } else {
        fields.back() += c;
      }
    }
    records.push_back(std::move(fields));
    start = end + 1;
  }
  return records;
}

}  // namespace setup::installer
