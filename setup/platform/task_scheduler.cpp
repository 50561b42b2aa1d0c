/*
 * Two text helpers of the task scheduler: one turns a task name into a systemd unit name, and the
 * other splits a parameter line into the words the program receives.
 */
#include "setup/platform/task_scheduler.h"

namespace setup {

std::string SystemdEscape(const std::string& name) {
  static const char hex[] = "0123456789abcdef";
  std::string escaped;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
                       c == '_' || (c == '.' && i > 0);
    if (c == '/') {
      escaped += '-';
    } else if (plain) {
      escaped += static_cast<char>(c);
    } else {
      escaped += "\\x";
      escaped += hex[c >> 4];
      // Every other byte becomes "\x" plus two lowercase hex digits of its value, so a blank
      // becomes "\x20".
      escaped += hex[c & 15];
    }
  }
  return escaped;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < commandLine.size();) {
    const char c = commandLine[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      std::size_t count = 0;
      while (i < commandLine.size() && commandLine[i] == '\\') {
        ++count;
        ++i;
      }
      // Before a double quote, 2n backslashes give n backslashes and the quote still toggles
      // quoting. 2n+1 backslashes give n plus a literal quote, so three backslashes and a quote
      // give \".
      if (i < commandLine.size() && commandLine[i] == '"') {
        word.append(count / 2, '\\');
        if (count % 2 == 1) {
          word += '"';
          ++i;
        }
      } else {
        word.append(count, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
        word += '"';
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    word += c;
    ++i;
  }
  if (inWord) words.push_back(word);
  return words;
}

}  // namespace setup
