#pragma once
// Script files: plain text, one script line per text line, default extension "qvs". Read with the
// byte-order-mark rules of the engine's text files; written in the process code page with CR LF
// after every line.
#include <string>
#include <vector>

namespace scrivet {

inline constexpr const char* ScriptFileExtension = "qvs";

struct TScriptFile {
  // The lines, each TAB replaced by four spaces (the editor's tab size).
  std::vector<std::string> Lines;
  // The file holds a NUL character: the text ends before it, so the lines are not the whole file.
  bool CutAtNul = false;
};

// Reads a script file. Raises EInOutError when the file cannot be read.
TScriptFile LoadScriptFile(const std::string& path);
// The lines of LoadScriptFile.
std::vector<std::string> LoadScriptLines(const std::string& path);

// The warning shown when a script file holds a NUL character.
std::string NulInScriptFileWarning(const std::string& path);

// The question asked before a script read only up to a NUL byte is saved over its file.
std::string ShortenedSaveQuestion(const std::string& path);

// `line` without its trailing characters of code 0 to 32.
std::string TrimTrailingBlanks(const std::string& line);

// Writes `lines` as they are. Raises EInOutError when the file cannot be written; an older file of
// that name then stays as it was.
void SaveScriptLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace scrivet
