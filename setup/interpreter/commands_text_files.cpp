/*
 * Implements the Read from Text File, Write to Text File and Get INI File Settings commands and
 * registers them. Reading uses one reader held in the interpreter context. The reader is reopened
 * only when the requested path differs from the open one, ignoring ASCII case. It is closed once
 * the end is reached, so the next read starts again at the first line. Writing first closes that
 * reader if it holds the same path, then passes the line to the context's writer and logs a
 * failure instead of stopping the script.
 */
#include "setup/interpreter/commands_text_files.h"

#include <vector>

#include "setup/interpreter/command_call.h"
#include "setup/interpreter/command_handlers.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/variable_manager.h"
#include "setup/script/translation_tables.h"

namespace setup {
namespace {

// The prefix is nine characters long, as is the "#READALL/" form, which is why both are removed
// with erase(0, 9).
constexpr const char* ReadAllPrefix = "#READALL\\";

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Only spaces and tabs count as blanks here.
std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(first, last - first);
}

}  // namespace

std::string FileSystemPathOf(const std::string& text) {
  const std::string slashes = ToFileSystemPath(text);
  // The leading "//" must be detected before the loop below merges runs of '/', which turns
  // "//server" into "/server". The lost slash is put back afterwards, so "\\\\server\\share"
  // becomes "//server/share".
  const bool network = slashes.size() >= 2 && slashes[0] == '/' && slashes[1] == '/';
  std::string result;
  for (const char c : slashes) {
    if (c == '/' && !result.empty() && result.back() == '/') continue;
    result += c;
  }
  if (network) result.insert(0, 1, '/');
  return result;
}

std::string ReadIniValue(IEnvironment& environment, const std::string& path, const std::string& section,
                         const std::string& key) {
  std::vector<std::string> lines;
  // A file that cannot be read gives the same empty value as a missing section or key.
  if (!ReadTextLines(environment, path, std::string(), lines)) return std::string();
  const std::string wantedSection = Lower(Trimmed(section));
  const std::string wantedKey = Lower(Trimmed(key));
  bool inSection = false;
  for (const std::string& raw : lines) {
    const std::string line = Trimmed(raw);
    // A header resets inSection, so keys are searched only until the next header. A header with no
    // ']' takes the rest of the line as its name.
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      const std::string name = close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
      inSection = Lower(Trimmed(name)) == wantedSection;
      continue;
    }
    if (!inSection) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || Lower(Trimmed(line.substr(0, equals))) != wantedKey) continue;
    // The first matching key wins. For example, the line `  port = "8080" ` gives 8080 once blanks
    // and one pair of quotes are removed.
    std::string value = Trimmed(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (value.size() > 25999) value.resize(25999);
    return value;
  }
  return std::string();
}

void CloseTextFile(TInterpreterContext& context) { context.OpenTextFile.Close(); }

namespace {

void CmdReadFromTextFile(TCommandCall& call) {
  TTextFileReader& file = call.Context().OpenTextFile;
  std::string name = call.Text(1);
  bool readAll = false;
  if (name.rfind(ReadAllPrefix, 0) == 0 || name.rfind("#READALL/", 0) == 0) {
    readAll = true;
    name.erase(0, 9);
  }
  const std::string path = FileSystemPathOf(name);

  // A closed reader, or a different path, closes the old reader and reopens the file at its first
  // line.
  if (!file.IsOpen() || Lower(file.Name()) != Lower(path)) {
    file.Close();
    if (!file.Open(call.Environment(), path)) {
      // A file that cannot be opened reports end of file and leaves the line variable (parameter
      // 2) as it was.
      call.StoreResult(3, "TRUE");
      return;
    }
  }
  // An empty file stores no line, so the line variable keeps its old value. In read-all mode, the
  // remaining lines are joined with the $NEWLINE$ token.
  if (!file.AtEnd()) call.StoreResult(2, readAll ? file.ReadRest("$NEWLINE$") : file.ReadLine());
  const bool atEnd = file.AtEnd();
  // Closing at the end makes the next read of the same path reopen the file and start from the
  // first line.
  if (atEnd) file.Close();
  call.StoreResult(3, BoolToText(atEnd));
}

void CmdWriteToTextFile(TCommandCall& call) {
  const std::string path = call.Text(1);
  const std::string line = call.Text(2);
  const bool atTop = call.Truth(3);
  TTextFileReader& open = call.Context().OpenTextFile;
  // After a write, a later read reopens the file and sees the new contents from the top.
  if (open.IsOpen() && Lower(open.Name()) == Lower(path)) open.Close();
  // A line that cannot be written is dropped without a run-time error; the file stays as it was and
  // the setup log tells why.
  const TStatus written = call.Context().TextFileWriter.Write(call.Environment(), path, line, atTop);
  if (!written.Ok())
    call.Log().Write("    Write to Text File left " + path + " as it was: " + written.Message());
}

void CmdGetIniFileSettings(TCommandCall& call) {
  const std::string section = call.Text(3);
  const std::string key = call.Text(4);
  std::string result;
  // If the section or the key is empty, the file is not read, but the empty result is still
  // stored, so the variable exists.
  if (!section.empty() && !key.empty()) result = ReadIniValue(call.Environment(), call.Text(2), section, key);
  call.StoreResult(1, result);
}

}  // namespace

void RegisterTextFileCommands(TCommandHandlers& handlers) {
  handlers.Register(TCommandId::ReadFromTextFile, CmdReadFromTextFile);
  handlers.Register(TCommandId::WriteToTextFile, CmdWriteToTextFile);
  handlers.Register(TCommandId::GetIniFileSettings, CmdGetIniFileSettings);
}

}  // namespace setup
