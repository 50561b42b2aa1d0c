/*
 * Runs the authoring checks on one dialog. It first locates the description and the rule file in
 * the support folder through IDialogFiles. It then parses the description and walks each window
 * control for hint, tag and tree-node warnings. Finally it parses the rule file and checks that
 * every rule's condition and target name an existing control and a property it has. Issues are
 * appended to one list in that order; the list is returned early when the description is missing
 * or a file cannot be read. A description that fails to parse still lets the rule file be parsed
 * and its errors reported.
 */
#include "setup/dialogs/dialog_check.h"

#include <algorithm>

#include "setup/dialogs/binary_properties.h"
#include "setup/dialogs/content_files.h"
#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/dialog_services.h"
#include "setup/dialogs/form_parser.h"
#include "setup/dialogs/rule_file.h"
#include "setup/dialogs/text_compare.h"

namespace setup {
namespace {

// Accepts an ASCII letter or underscore first and digits after it. "user1" passes, while "1user",
// "USER NAME" (because of the space) and an empty text fail.
bool IsVariableName(const std::string& text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// The tags with a role for a kind; empty when the kind has no roles (any tag is the author's own).
std::vector<std::int64_t> RoleTags(TControlKind kind) {
  using K = TControlKind;
  // Clickable and folder kinds are tested before the switch, so they never reach it.
  if (IsClickable(kind)) return {0, 1, 2, 3, 4, 5, 6};
  if (IsFolderControl(kind)) return {0, 1, 100};
  switch (kind) {
    case K::Edit:
    case K::MaskEdit: return {0, 1, 2, 3, 4, 100};
    case K::StaticText: return {0, 1, 2, 3, 4, 5, 6};
    case K::ProgressBar:
    case K::Gauge: return {0, 1, 100};
    case K::Memo:
    case K::RichEdit: return {0, 1, 2};
    case K::HtmlViewer:
    case K::FlashFrame:
    case K::TreeView:
    case K::CheckListBox: return {0, 1};
    default: return {};
  }
}

}  // namespace

// An empty File drops the location, and a Line of 0 or less drops the line number.
std::string TDialogIssue::Text() const {
  if (File.empty()) return Message;
  if (Line <= 0) return File + ": " + Message;
  return File + ":" + std::to_string(Line) + ": " + Message;
}

std::vector<TDialogIssue> CheckDialog(const IDialogFiles& files, const std::string& supportFolder,
                                      const std::string& name, const std::string& codePage) {
  std::vector<TDialogIssue> issues;
  auto issue = [&](bool error, const std::string& file, int line, const std::string& message) {
    issues.push_back({error, file, line, message});
  };
  const std::string formName = name + ".dfm";
  const std::string ruleName = formName + ".wdmf";
  auto find = [&](const std::string& wanted, const char* what) -> std::optional<std::string> {
    const std::optional<std::string> path = files.FindFile(supportFolder, wanted);
    if (!path) {
      issue(true, "", 0, "The " + std::string(what) + " " + wanted + " is missing from the support folder");
      return std::nullopt;
    }
    // FindFile's path starts with supportFolder, so the substring is the name inside the folder.
    // "/s/WELCOME.DFM" gives "WELCOME.DFM", which differs from "Welcome.dfm" and yields a warning,
    // but the path found is still used.
    const std::string found = path->substr(supportFolder.size());
    if (found != wanted)
      issue(false, found, 0, "found for " + wanted + " only in another letter case; name it " + wanted);
    return path;
  };
  // Both lookups run before the first early return, so a missing description and a missing rule
  // file are both reported.
  const std::optional<std::string> formPath = find(formName, "dialog description");
  const std::optional<std::string> rulePath = find(ruleName, "rule file");
  if (!formPath) return issues;
  const std::string formFile = formPath->substr(supportFolder.size());

  std::optional<TDialogForm> form;
  const std::optional<std::string> bytes = files.ReadFile(*formPath);
  if (!bytes) {
    issue(true, formFile, 0, "Cannot read the dialog description");
    return issues;
  }
  // A refused description becomes one error carrying the parser's own file and line. `form` then
  // stays empty, so the control checks are skipped.
  try {
    form = TDialogForm::FromObject(ParseForm(*bytes, TFormSource{formFile, codePage}), formFile);
  } catch (const EFormError& error) {
    issue(true, error.File(), error.Line(), error.Reason());
  }

  if (form) {
    // Starts at 1 because index 0 is the form itself.
    for (int c = 1; c < form->Count(); ++c) {
      const TDialogControl& control = form->Control(c);
      if (control.Kind == TControlKind::Inert || control.Kind == TControlKind::FormDesigner) continue;
      // Unnamed controls are reported by their class name instead.
      const std::string label = control.Name.empty() ? control.ClassName : control.Name;
      const std::string hint = form->Hint(c);
      if (!hint.empty() && !IsVariableName(hint))
        issue(false, formFile, control.Line, "The hint of " + label + " is not a variable name: " + hint);
      const std::vector<std::int64_t> roles = RoleTags(control.Kind);
      const std::int64_t tag = form->Tag(c);
      // An empty role list means the kind accepts any tag.
      if (!roles.empty() && std::find(roles.begin(), roles.end(), tag) == roles.end())
        issue(false, formFile, control.Line,
              "Tag " + std::to_string(tag) + " of " + label + " has no role for a " + control.ClassName);
      if (control.Kind == TControlKind::TreeView) {
        // NodeData is preferred over Data, and only a binary value is decoded; a value of any
        // other kind passes unchecked.
        const TFormValue* data = form->Value(c, "Items.NodeData");
        if (!data) data = form->Value(c, "Items.Data");
        if (data && data->Kind == TFormValueKind::Binary && !DecodeTreeNodes(data->Bytes))
          issue(false, formFile, control.Line, "The design-time nodes of " + label + " cannot be read; the tree starts empty");
      }
    }
  }

  if (!rulePath) return issues;
  const std::string ruleFile = rulePath->substr(supportFolder.size());
  const std::optional<std::string> ruleBytes = files.ReadFile(*rulePath);
  if (!ruleBytes) {
    issue(true, ruleFile, 0, "Cannot read the rule file");
    return issues;
  }
  std::vector<TDialogRule> rules;
  try {
    rules = ParseRuleFile(DecodeTextFile(*ruleBytes, codePage), ruleFile);
  } catch (const EFormError& error) {
    issue(true, error.File(), error.Line(), error.Reason());
    return issues;
  }
  // Without a form, rule syntax errors are still reported, but control and property references
  // cannot be checked.
  if (!form) return issues;
  auto checkReference = [&](const TDialogRule& rule, const std::string& control, const std::string& property,
                            const char* consequence) {
    const int index = form->Find(control);
    if (index < 0) {
      issue(true, ruleFile, rule.Line, "The rule names no control " + control);
      return;
    }
    // PropertyText also yields the kind's default text. A property that is not written in the
    // description but has a default therefore counts as present.
    if (!form->PropertyText(index, property))
      issue(false, ruleFile, rule.Line, control + " has no property " + property + "; " + consequence);
  };
  for (const TDialogRule& rule : rules) {
    // Such a rule gets only this warning; its references are not checked.
    if (rule.OperatorInAssignment) {
      issue(false, ruleFile, rule.Line,
            "\" <> \" in the assigned value makes the whole rule an unequal rule; the rule never applies");
      continue;
    }
    checkReference(rule, rule.ConditionControl, rule.ConditionProperty, "the rule never applies");
    checkReference(rule, rule.TargetControl, rule.TargetProperty, "the assignment changes nothing on the page");
  }
  return issues;
}

}  // namespace setup
