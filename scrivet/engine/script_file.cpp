/*
 * Loads a script as text lines, widening each TAB to four spaces and passing on the reader's
 * CutAtNul flag, and saves lines back unchanged. The two warning texts serve a script that was cut
 * short at a NUL byte.
 */
#include "scrivet/engine/script_file.h"

#include "scrivet/engine/text_file.h"

namespace scrivet {

TScriptFile LoadScriptFile(const std::string& path) {
  TTextFileContent content = TTextFileContent::Read(path);
  std::vector<std::string_view> rows;
  SplitRows(content.Text(), rows);
  TScriptFile script;
  script.CutAtNul = content.CutAtNul();
  script.Lines.reserve(rows.size());
  for (std::string_view row : rows) {
    std::string line;
    line.reserve(row.size());
    for (const char c : row) {
      // "a\tb" becomes "a    b"; each TAB adds exactly four spaces, whatever its column.
      if (c == '\t') {
        line += "    ";
      } else {
        line += c;
      }
    }
    script.Lines.push_back(std::move(line));
  }
  return script;
}

std::vector<std::string> LoadScriptLines(const std::string& path) { return LoadScriptFile(path).Lines; }

std::string NulInScriptFileWarning(const std::string& path) {
  return "The script file \"" + path +
         "\" holds NUL bytes. Only the text before the first NUL byte was read; the rest of the file is not "
         "part of the script.";
}

std::string ShortenedSaveQuestion(const std::string& path) {
  return "The script file \"" + path +
         "\" holds NUL bytes, and only the text before the first of them was read. Saving writes this "
         "shortened text over the whole file, and the rest of the file is lost.\n\nSave it anyway?";
}

std::string TrimTrailingBlanks(const std::string& line) {
  // Bytes are compared unsigned, so those above 127 stay; control bytes count as blanks. "x \t\r"
  // gives "x", and an all-blank line gives "".
  size_t length = line.size();
  while (length > 0 && static_cast<unsigned char>(line[length - 1]) <= 32) --length;
  return line.substr(0, length);
}

void SaveScriptLines(const std::string& path, const std::vector<std::string>& lines) {
  WriteTextFileLines(path, lines);
}

}  // namespace scrivet
