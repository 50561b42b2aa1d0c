/*
 * Builds the Markdown command reference from the command schema in one pass: a fixed introduction,
 * a table of the parameter forms, a paragraph on result variables, then a section for every schema
 * row with its description, a sentence of flags and a table of parameters. FormMeaning and Role
 * turn schema values into table text, and Cell escapes bars so a value cannot split its cell. A
 * family heading is written whenever a row's family differs from the previous row's, so the rows
 * of one family must follow each other in CommandSchemas or that heading repeats.
 */
#include "tools/authoring/command_reference.h"

#include <sstream>

#include "setup/script/command_schema.h"

namespace setup::authoring {
namespace {

// One sentence per form for the forms table; the switch names every enumerator, so the empty
// string after it is reached only by a value outside them.
const char* FormMeaning(TParamForm form) {
  switch (form) {
    case TParamForm::Raw:
      return "the text as written";
    case TParamForm::Expanded:
      return "`$NAME$` references replaced by the variables' values";
    case TParamForm::Path:
      return "expanded, then a file-system path: `\\` becomes `/`, doubled separators are reduced";
    case TParamForm::TextPath:
      return "expanded, doubled backslashes reduced to one (a leading pair kept); `\\` stays";
    case TParamForm::Localized:
      return "translated while a setup language is active, then expanded";
    case TParamForm::LocalizedTextPath:
      return "translated while a setup language is active, then as text path";
    case TParamForm::Truth:
      return "`TRUE` in any letter case or `-1` is true, any other text false (read as written)";
    case TParamForm::ExpandedTruth:
      return "a truth read from the expanded text";
    case TParamForm::Number:
      return "expanded, then a 32-bit decimal integer; another text is a run-time error";
    case TParamForm::RawNumber:
      return "a decimal integer as written";
    case TParamForm::Variable:
      return "a variable name, written `NAME` or `$NAME$`";
    case TParamForm::Expression:
      return "an expression; references are replaced by their values in double quotes";
  }
  return "";
}

// Joins one parameter's rules with "; " in a fixed order (role, required message, range, choices);
// a Result rule whose Required is "Variable required" gives: result variable; required: "Variable
// required".
std::string Role(const TParamRule& rule) {
  std::string text;
  switch (rule.Role) {
    case TParamRole::Plain:
      break;
    case TParamRole::Result:
      text = "result variable";
      break;
    case TParamRole::OptionalResult:
      text = "result variable when not empty";
      break;
    case TParamRole::ExistingVariable:
      text = "must name a defined variable";
      break;
    case TParamRole::OptionalExistingVariable:
      text = "when not empty, must name a defined variable";
      break;
  }
  auto add = [&text](const std::string& more) { text += (text.empty() ? "" : "; ") + more; };
  if (rule.Required != nullptr) {
    // Carriage returns in the message become spaces so the table row stays on one line; the search
    // restarts at the replaced place, which now holds a space, so it moves on.
    std::string message = rule.Required;
    for (std::size_t at = message.find('\r'); at != std::string::npos; at = message.find('\r', at))
      message.replace(at, 1, " ");
    add("required: \"" + message + "\"");
  }
  // A range is shown only when Minimum <= Maximum, so a rule without a range keeps Minimum above
  // Maximum; 0 and 4 give "0 to 4".
  if (rule.Minimum <= rule.Maximum) add(std::to_string(rule.Minimum) + " to " + std::to_string(rule.Maximum));
  // Choices are one string with '|' between them: "a|b|c" becomes "one of a, b, c".
  if (rule.Choices != nullptr) {
    std::string choices;
    for (const char* c = rule.Choices; *c != '\0'; ++c)
      choices += *c == '|' ? std::string(", ") : std::string(1, *c);
    add("one of " + choices);
  }
  return text;
}

// A table cell: bars would end the cell.
std::string Cell(const std::string& text) {
  std::string cell;
  // Example: "...|pin flags" becomes "...\|pin flags", which the table then shows as one cell.
  for (char c : text) cell += c == '|' ? std::string("\\|") : std::string(1, c);
  return cell;
}

}  // namespace

// Everything goes into one stream in page order and is returned whole, so the test can compare it
// with the committed file byte for byte.
std::string CommandReference() {
  std::ostringstream page;
  page << "# ScrivetSetup: the command reference\n\n"
          "Every command name the engine accepts, by family. This page is generated from the command schema\n"
          "(`setup/script/command_schema.cpp`) with `scrivetsetup-build --command-reference > "
          "docs/setup-commands.md`;\n"
          "a test fails when it is stale. Names are compared exactly, letter case included. A command that\n"
          "this version does not carry out yet ends the script with the run-time error \"<name> is not\n"
          "available in this version of ScrivetSetup.\"; the commands it carries out are listed in\n"
          "[setup-interpreter.md](setup-interpreter.md). Names that are not here (and not plug-in commands)\n"
          "do nothing. The script format and the checks of `scrivetsetup-build` are in\n"
          "[setup-authoring.md](setup-authoring.md).\n\n"
          "Parameters are read in these forms when the command runs:\n\n"
          "| Form | Value |\n|---|---|\n";
  // The forms are listed explicitly, in table order; a new TParamForm appears in the table only
  // when it is added here as well.
  for (TParamForm form :
       {TParamForm::Raw, TParamForm::Expanded, TParamForm::Path, TParamForm::TextPath, TParamForm::Localized,
        TParamForm::LocalizedTextPath, TParamForm::Truth, TParamForm::ExpandedTruth, TParamForm::Number,
        TParamForm::RawNumber, TParamForm::Variable, TParamForm::Expression})
    page << "| " << FormName(form) << " | " << FormMeaning(form) << " |\n";
  page << "\nA result variable is defined (upper case, empty) when it does not exist and then assigned, with "
          "the\n"
          "command's name and \" Action\" as reason; an empty optional result parameter stores nothing.\n"
          "Validation before the first command defines the result variables and checks the required\n"
          "parameters and the variables that must exist, with the messages given. Deferred commands only\n"
          "switch on their action of the installer service, which carries it out when "
       << CommandName(TCommandId::ApplyChanges)
       << " runs;\n"
          "`scrivetsetup-build` checks their literal numbers and choices and refuses parameters beyond the\n"
          "last one listed when their list is complete.\n";

  // first forces a heading for the first row, whose family may equal the value-initialised family
  // and would otherwise get none.
  TCommandFamily family{};
  bool first = true;
  for (const TCommandSchema& row : CommandSchemas()) {
    if (first || row.Family != family) {
      page << "\n## " << FamilyName(row.Family) << "\n";
      family = row.Family;
      first = false;
    }
    page << "\n### " << row.Name << "\n\n" << row.Description << "\n";
    std::string flags;
    auto flag = [&flags](const char* text) { flags += (flags.empty() ? "" : "; ") + std::string(text); };
    // Flags are joined with "; " and the first letter is raised by the offset from 'a' to 'A',
    // which works because every flag text here starts with a lowercase letter.
    if (row.Has(Deferred)) flag("deferred: carried out by the installer service, gets a header");
    if (row.Has(NeedsData)) flag("needs installation data: gets the default media folder");
    if (row.Has(WizardPage)) flag("may stand inside a Wizard Loop");
    if (row.Has(ParametersComplete)) flag("no parameters beyond the last one listed");
    if (!flags.empty()) {
      flags[0] = static_cast<char>(flags[0] - 'a' + 'A');
      page << "\n" << flags << ".\n";
    }
    // A command without parameters gets this sentence instead of an empty table.
    if (row.Parameters.size() == 0) {
      page << "\nNo parameters.\n";
      continue;
    }
    page << "\n| # | Form | Meaning | Rules |\n|---|---|---|---|\n";
    for (const TParamRule& rule : row.Parameters)
      page << "| " << rule.Index << " | " << FormName(rule.Form) << " | " << Cell(rule.Meaning) << " | "
           << Cell(Role(rule)) << " |\n";
  }
  return page.str();
}

}  // namespace setup::authoring
