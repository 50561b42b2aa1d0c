#pragma once

// Commands on text and INI files. The interpreter keeps at most one text file open for reading.

#include <string>

namespace setup {

class IEnvironment;
class TCommandHandlers;
struct TInterpreterContext;

// Read from Text File, Write to Text File and Get INI File Settings.
void RegisterTextFileCommands(TCommandHandlers& handlers);

// Closes the text file that Read from Text File keeps open, if any.
void CloseTextFile(TInterpreterContext& context);

// The value of `key` in `section` of an INI file (names compared ignoring letter case, blanks
// around names and values removed, one pair of enclosing quotes removed), at most 25,999 bytes.
// Empty when the file, the section or the key is missing.
std::string ReadIniValue(IEnvironment& environment, const std::string& path, const std::string& section,
                         const std::string& key);

// A path headed for the file system: "\" turned into "/", doubled "/" reduced, a leading "//" kept.
std::string FileSystemPathOf(const std::string& text);

}  // namespace setup
