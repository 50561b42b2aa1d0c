#pragma once

// Commands on text and INI files. The interpreter keeps at most one text file open for reading.

#include <string>

namespace setup {

class TCommandCall;
struct TInterpreterContext;

void CmdReadFromTextFile(TCommandCall& call);
void CmdWriteToTextFile(TCommandCall& call);
void CmdGetIniFileSettings(TCommandCall& call);

// Closes the text file that "Read from Text File" keeps open, if any.
void CloseTextFile(TInterpreterContext& context);

// The value of `key` in `section` of an INI file (names compared ignoring letter case, blanks
// around names and values removed, one pair of enclosing quotes removed), at most 25,999 bytes.
// Empty when the file, the section or the key is missing.
std::string ReadIniValue(const std::string& path, const std::string& section, const std::string& key);

// A path headed for the file system: "\" turned into "/", doubled "/" reduced, a leading "//" kept.
std::string FileSystemPathOf(const std::string& text);

}  // namespace setup
