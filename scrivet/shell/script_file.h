#pragma once
// Script files: plain text, one script line per text line, default extension "qvs". Read with the
// byte-order-mark rules of the engine's text files; written in the process code page with CR LF
// after every line.
#include <string>
#include <vector>

namespace scrivet {

inline constexpr const char* ScriptFileExtension = "qvs";

// The lines of a script file, each TAB replaced by four spaces. Raises EInOutError when the file
// cannot be read.
std::vector<std::string> LoadScriptLines(const std::string& path);

// `line` without its trailing characters of code 0 to 32.
std::string TrimTrailingBlanks(const std::string& line);

// Writes `lines` as they are. Raises EInOutError when the file cannot be written.
void SaveScriptLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace scrivet
