/*
 * Turns the text of a dialog rule file into TDialogRule records. ParseRuleFile splits the text
 * into lines and hands each non-blank one to ParseRuleLine. ParseRuleLine first checks that every
 * fixed piece is present, and only then cuts the fields out left to right with UpTo, each call
 * resuming just after the last delimiter. The first line that fails stops the whole file with an
 * EFormError.
 */
#include "setup/dialogs/rule_file.h"

#include "setup/dialogs/form_parser.h"

namespace setup {
namespace {

constexpr const char* kThen = ")  THEN  ";
constexpr const char* kAssign = " := ";

// The text of `line` from `from` up to `delimiter`, and the position after the delimiter. A
// missing delimiter takes the rest of the line.
std::string UpTo(const std::string& line, std::size_t& from, const std::string& delimiter) {
  const std::size_t at = line.find(delimiter, from);
  if (at == std::string::npos) {
    // The start is clamped because substr throws out_of_range past the end; with it, every piece
    // after a missing delimiter comes back empty.
    std::string piece = line.substr(std::min(from, line.size()));
    from = line.size();
    return piece;
  }
  std::string piece = line.substr(from, at - from);
  from = at + delimiter.size();
  return piece;
}

bool IsBlank(const std::string& line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

}  // namespace

bool ParseRuleLine(const std::string& line, TDialogRule& rule, std::string& error) {
  // The first four characters ("IF (" in a well-formed rule) are never examined, so every search
  // starts at index 4.
  if (line.size() <= 4 || line.find('.', 4) == std::string::npos) {
    error = "A rule reads \"IF (Control.Property = value)  THEN  Control.Property := value;\"";
    return false;
  }
  const bool notEqual = line.find(" <> ") != std::string::npos;
  const std::string op = notEqual ? " <> " : " = ";
  if (line.find(op, 4) == std::string::npos) {
    error = "The rule has no \" = \" or \" <> \" (with a blank on each side)";
    return false;
  }
  const std::size_t then = line.find(kThen, 4);
  if (then == std::string::npos) {
    error = "The rule has no \")  THEN  \" (a closing bracket, two blanks, THEN, two blanks)";
    return false;
  }
  const std::size_t assign = line.find(kAssign, then);
  if (assign == std::string::npos) {
    error = "The rule has no \" := \" after THEN";
    return false;
  }
  // then + 9 is just past kThen, which is nine characters long. The first "." after it must come
  // before " := ", so "cd := a.b" is refused although it holds a dot.
  if (line.find('.', then + 9) == std::string::npos || line.find('.', then + 9) > assign) {
    error = "The rule assigns to no Control.Property after THEN";
    return false;
  }
  if (line.find(';', assign) == std::string::npos) {
    error = "The rule's assignment does not end with \";\"";
    return false;
  }
  // Fields are built in a fresh record and copied out only on success, so a refused line leaves
  // `rule` as it was. Its Line is carried over.
  TDialogRule parsed;
  std::size_t at = 4;
  parsed.ConditionControl = UpTo(line, at, ".");
  parsed.ConditionProperty = UpTo(line, at, op);
  parsed.NotEqual = notEqual;
  parsed.ConditionValue = UpTo(line, at, kThen);
  parsed.TargetControl = UpTo(line, at, ".");
  parsed.TargetProperty = UpTo(line, at, kAssign);
  parsed.AssignedValue = UpTo(line, at, ";");
  // For "IF (a.Checked = True)  THEN  b.Caption := x <> y;" the condition property ends at that "
  // <> ", ConditionValue becomes "y;" and the target fields are empty.
  parsed.OperatorInAssignment = notEqual && line.find(" <> ", then) != std::string::npos;
  parsed.Line = rule.Line;
  rule = parsed;
  return true;
}

std::vector<TDialogRule> ParseRuleFile(const std::string& text, const std::string& fileName) {
  std::vector<TDialogRule> rules;
  std::string line;
  // Advances for blank lines too, so Line stays the line in the file.
  int number = 1;
  auto take = [&] {
    if (!IsBlank(line)) {
      TDialogRule rule;
      rule.Line = number;
      std::string error;
      if (!ParseRuleLine(line, rule, error)) throw EFormError(fileName, number, error);
      rules.push_back(rule);
    }
    line.clear();
    ++number;
  };
  // A leading UTF-8 byte order mark is skipped so the four characters ParseRuleLine passes over
  // still fall on the start of the rule.
  std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one break; a lone CR or LF ends a line on its own.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      take();
    } else {
      line += c;
    }
  }
  // Takes a last line that has no break; text that ends in a break leaves `line` empty and adds
  // nothing.
  if (!line.empty()) take();
  return rules;
}

}  // namespace setup
