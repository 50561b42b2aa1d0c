/*
 * Parses the readable script text into source commands, one for each line that is not blank or a
 * comment. A line may start with "//" to disable the command, then an optional bracketed attribute
 * list for media folder and header, then the command name and its bar-separated parameters. Errors
 * carry the file name and a one-based line, while each command keeps its zero-based line for the
 * line map.
 */
#include "tools/authoring/script_source.h"

#include <cctype>

#include "tools/authoring/authoring_error.h"
#include "tools/authoring/setup_project.h"
#include "tools/authoring/text_lines.h"

namespace setup::authoring {

namespace {

bool IsHeader(const std::string& text) {
  // Accepts one to eight hexadecimal digits, in either case.
  if (text.empty() || text.size() > 8) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// "[media=OFFLINE\, header=C886D00]": the attributes in front of a command.
void ReadAttributes(const std::string& text, TSourceCommand& command, const std::string& where) {
  std::size_t position = 0;
  // Each pass reads the item up to the next comma; when no comma is left, position moves past the
  // end so the loop stops after the last item. Empty items, such as from a trailing comma, are
  // skipped.
  while (position <= text.size()) {
    const std::size_t comma = text.find(',', position);
    const std::string item = Trim(text.substr(position, comma == std::string::npos ? std::string::npos : comma - position));
    position = comma == std::string::npos ? text.size() + 1 : comma + 1;
    if (item.empty()) continue;
    const std::size_t equals = item.find('=');
    const std::string name = Trim(item.substr(0, equals));
    const std::string value = equals == std::string::npos ? std::string() : Trim(item.substr(equals + 1));
    // A media attribute without a value still counts as given and selects an empty media folder.
    if (name == "media") {
      command.FMediaGiven = true;
      command.FMediaFolder = value;
    } else if (name == "header") {
      if (!IsHeader(value)) throw EAuthoringError(where + "A header is one to eight hexadecimal digits");
      command.FHeader = value;
      // Folding to upper case makes headers compare regardless of case, both in the duplicate
      // check and against generated headers.
      for (char& c : command.FHeader)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    } else {
      throw EAuthoringError(where + "Unknown attribute \"" + name + "\"");
    }
  }
}

}  // namespace

std::vector<TSourceCommand> ParseScriptSource(const std::string& text, const std::string& fileName) {
  std::vector<TSourceCommand> commands;
  const std::vector<std::string> lines = SplitLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string where = fileName + ":" + std::to_string(n + 1) + ": ";
    std::string line = Trim(lines[n]);
    // Skipped lines still advance n, so FLine stays the raw line index.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    TSourceCommand command;
    command.FLine = static_cast<int>(n);
    // Disabled commands are parsed fully, so their attributes and parameters are still checked.
    if (line.compare(0, 2, "//") == 0) {
      command.FDisabled = true;
      line = Trim(line.substr(2));
    }
    if (!line.empty() && line[0] == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string::npos) throw EAuthoringError(where + "Missing \"]\" after the attributes");
      ReadAttributes(line.substr(1, close - 1), command, where);
      line = Trim(line.substr(close + 1));
    }
    const std::size_t bar = line.find('|');
    // Without a bar, the whole rest of the line is the name and the command has no parameters.
    command.FName = Trim(line.substr(0, bar));
    if (command.FName.empty()) throw EAuthoringError(where + "Missing command name");
    if (bar != std::string::npos) command.FParameters = SplitBars(line.substr(bar + 1), where);
    for (const std::string& parameter : command.FParameters) {
      // The payload writer writes "$" as "$DOLLAR$", so these exact spellings could not be read
      // back as written.
      if (parameter == "$DOLLAR$" || parameter == "$WILD_DOLLAR$")
        throw EAuthoringError(where + "A parameter cannot be exactly " + parameter + "; write \"$\" instead");
    }
    commands.push_back(std::move(command));
  }
  return commands;
}

}  // namespace setup::authoring
