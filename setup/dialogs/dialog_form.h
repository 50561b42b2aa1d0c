#pragma once

// The control tree of one dialog: the form and its controls in creation order (file order, depth
// first), each with its properties as the description wrote them and as the dialog changed them
// since, plus the state a control holds at run time that no property carries (selections, the
// folder a file list shows, the rich text of a rich edit, ...).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/dialogs/control_classes.h"
#include "setup/dialogs/form_parser.h"
#include "setup/dialogs/rich_text.h"

namespace setup {

struct TTreeNode {
  std::string Caption;
  std::vector<TTreeNode> Children;
};

struct TDialogControl {
  int Index = 0;    // 0 is the form; controls follow in creation order
  int Parent = -1;  // index of the object it was written in; -1 for the form
  std::vector<int> Children;
  std::string Name;
  std::string ClassName;
  TControlKind Kind = TControlKind::Form;
  int Line = 0;  // line of its "object" in the description
  std::vector<TFormProperty> Properties;

  // Run-time state.
  std::vector<int> Selected;            // list box: selected item positions, ascending
  std::vector<int> CheckedItems;        // check list: checked item positions, ascending
  std::string Folder;                   // file, folder and drive lists, shell controls
  std::string File;                     // file list, shell list: the selected file (full path)
  std::vector<TTreeNode> Nodes;         // tree view
  std::vector<int> SelectedNode;        // tree view: positions from the root; empty: none
  TRichDocument Rich;                   // rich edit: the shown rich text (empty: Lines.Strings)
  bool HasRich = false;
  std::string Page;                     // HTML viewer: the shown page file; movie frame: the movie
  std::string Notice;                   // HTML viewer, movie frame, animation: a text shown instead
  bool Marquee = false;                 // progress bar: runs as an endless bar
};

class TDialogForm {
public:
  // Builds the tree from a parsed description. Throws EFormError (file and line of the object) for
  // a class that is none of the 39 control classes and not an accepted non-visual one, and for two
  // objects of the same name. The root is the form whatever its class; an object named
  // "cmpFormDesigner" is kept with the kind FormDesigner.
  static TDialogForm FromObject(const TFormObject& root, const std::string& fileName);

  int Count() const { return static_cast<int>(FControls.size()); }
  TDialogControl& Control(int index) { return FControls.at(static_cast<std::size_t>(index)); }
  const TDialogControl& Control(int index) const { return FControls.at(static_cast<std::size_t>(index)); }
  // Index of the control named so (ignoring case; the form counts by its name), -1 when none.
  int Find(const std::string& name) const;

  // The property's text as a rule reads it: booleans "True"/"False", integers in decimal as
  // written, identifiers and sets as written ("[fsBold,fsItalic]"), strings without quotes, lists
  // of strings joined by CR LF. A property the description does not set reads as the class
  // default; nothing for a property the control does not have.
  std::optional<std::string> PropertyText(int control, const std::string& property) const;
  // Sets a property from such a text. Booleans accept "true"/"false" in any letter case and are
  // stored as "True"/"False"; integers must be decimal (or "$" hexadecimal); lists of strings are
  // split at line breaks. False, and nothing changed, when the text does not fit the type.
  bool SetPropertyText(int control, const std::string& property, const std::string& text);

  // Typed readings of PropertyText for the view and the dialog.
  std::string Text(int control, const std::string& property) const;
  bool Bool(int control, const std::string& property, bool fallback) const;
  std::int64_t Integer(int control, const std::string& property, std::int64_t fallback) const;
  std::vector<std::string> Strings(int control, const std::string& property) const;
  void SetStrings(int control, const std::string& property, const std::vector<std::string>& lines);
  // The property as parsed (lists, binary data, collections); nullptr when not set.
  const TFormValue* Value(int control, const std::string& property) const;

  // The tag and the hint every control has.
  std::int64_t Tag(int control) const { return Integer(control, "Tag", 0); }
  std::string Hint(int control) const { return Text(control, "Hint"); }

private:
  TFormProperty* FindProperty(int control, const std::string& name);
  const TFormProperty* FindProperty(int control, const std::string& name) const;

  std::vector<TDialogControl> FControls;
};

// The text form of a parsed value, as PropertyText gives it.
std::string FormValueText(const TFormValue& value);
// A decimal or "$" hexadecimal integer text; nothing when it is not one or does not fit 64 bits.
std::optional<std::int64_t> FormInteger(const std::string& text);

}  // namespace setup
