#pragma once

// The control classes a dialog description may use, what each kind of control does in a dialog,
// and the property-text layer shared by the loader and the rules: which properties a class knows,
// their types and the texts they read as when the description does not set them.

#include <optional>
#include <string>

namespace setup {

enum class TControlKind {
  Form,
  Label,
  Edit,
  Memo,
  Button,
  CheckBox,
  RadioButton,
  ListBox,
  ComboBox,
  GroupBox,
  Panel,
  BitBtn,
  SpeedButton,
  MaskEdit,
  Image,
  Shape,
  Bevel,
  StaticText,
  Gauge,
  PageControl,
  TabSheet,
  RichEdit,
  TrackBar,
  ProgressBar,
  UpDown,
  Animate,
  CheckListBox,
  TreeView,
  HtmlViewer,
  FileListBox,
  DirectoryListBox,
  DriveComboBox,
  FilterComboBox,
  ShellTree,
  ShellList,
  ShellCombo,
  FlashFrame,
  FormShape,
  BmpButton,
  VistaGlass,
  Inert,         // TTimer, TImageList, TOpenDialog: kept in the tree, never a window
  FormDesigner,  // the object named "cmpFormDesigner": skipped by every walk
};

// The kind of the class name (ignoring case) among the 39 control classes and the three inert
// non-visual ones; nothing for any other name.
std::optional<TControlKind> ControlKindOf(const std::string& className);
// The class name as the designer writes it ("TRzCheckBox"); "" for Form and FormDesigner.
const char* ControlClassName(TControlKind kind);

// Label, button, bitmap button, speed button, image, shape and picture button: their tag gives
// them a button role.
bool IsClickable(TControlKind kind);
// File list, folder list, drive list, shell tree, shell list, shell combo.
bool IsFolderControl(TControlKind kind);
// Controls that hold other controls on their face (form, group box, panel, page control, tab sheet).
bool IsContainer(TControlKind kind);

enum class TPropertyType { Text, Boolean, Integer, Identifier, Strings };

// The type of a property a class knows; nothing for properties the class does not know.
// Names compare ignoring case.
std::optional<TPropertyType> PropertyTypeOf(TControlKind kind, const std::string& property);
// The text a known property reads as when the description does not set it ("True" for Enabled,
// "0" for MaxLength, "clBtnFace" for a form's Color); nothing when there is no such default.
std::optional<std::string> DefaultPropertyText(TControlKind kind, const std::string& property);
// The stored name of a property that has a second name: "Text" and "Lines" of memos and rich
// edits are "Lines.Strings", "Items" of lists and combo boxes "Items.Strings". Others unchanged.
std::string CanonicalPropertyName(TControlKind kind, const std::string& property);

}  // namespace setup
