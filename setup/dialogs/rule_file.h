#pragma once

// The rule file of a dialog ("<name>.dfm.wdmf"): one conditional property assignment per line,
//   IF (chkAccept.Checked = True)  THEN  btnNext.Enabled := True;
// read left to right with fixed pieces: four characters skipped, the condition control up to the
// first ".", its property up to the operator (" <> " when the line holds " <> " anywhere, else
// " = "), the compared value up to ")  THEN  ", the target control up to the next ".", its
// property up to " := " and the assigned value up to ";".

#include <string>
#include <vector>

namespace setup {

struct TDialogRule {
  int Line = 0;  // 1-based line in the rule file
  std::string ConditionControl;
  std::string ConditionProperty;
  bool NotEqual = false;
  std::string ConditionValue;
  std::string TargetControl;
  std::string TargetProperty;
  std::string AssignedValue;
  // The line holds " <> " after ")  THEN  " as well: it reads as a "<>" rule whose condition
  // property runs into the assignment, so it never fires. The authoring command warns about it.
  bool OperatorInAssignment = false;
};

// Reads one non-blank line. A line that lacks one of the fixed pieces (a "." after the first four
// characters, " = " or " <> ", ")  THEN  ", " := ", ";") does not parse: nothing is returned and
// `error` says what is missing.
bool ParseRuleLine(const std::string& line, TDialogRule& rule, std::string& error);

// Every line of a rule file's text (CR LF, LF or CR breaks); blank lines are passed over.
// Throws EFormError naming the file and the line of the first line that does not parse.
std::vector<TDialogRule> ParseRuleFile(const std::string& text, const std::string& fileName);

}  // namespace setup
