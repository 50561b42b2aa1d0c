/*
 * Holds the tables behind the control-class and property queries. kClasses maps designer class
 * names to kinds. Kinds are folded into 64-bit masks so one property row can serve many kinds.
 * kProperties is scanned in order by FindRow, and the public lookups first turn a property's
 * second name into its stored one. All name comparisons ignore case.
 */
#include "setup/dialogs/control_classes.h"

#include <cstdint>
#include <initializer_list>

#include "setup/dialogs/text_compare.h"

namespace setup {
namespace {

// One class name and its kind; several names may share a kind, as the three inert classes do.
struct TClassRow {
  const char* Name;
  TControlKind Kind;
};

// Scanned front to back, so the first row with a matching name or kind is the one returned.
constexpr TClassRow kClasses[] = {
    {"TLabel", TControlKind::Label},
    {"TEdit", TControlKind::Edit},
    {"TMemo", TControlKind::Memo},
    {"TButton", TControlKind::Button},
    {"TRzCheckBox", TControlKind::CheckBox},
    {"TRzRadioButton", TControlKind::RadioButton},
    {"TListBox", TControlKind::ListBox},
    {"TComboBox", TControlKind::ComboBox},
    {"TGroupBox", TControlKind::GroupBox},
    {"TPanel", TControlKind::Panel},
    {"TBitBtn", TControlKind::BitBtn},
    {"TSpeedButton", TControlKind::SpeedButton},
    {"TMaskEdit", TControlKind::MaskEdit},
    {"TImage", TControlKind::Image},
    {"TShape", TControlKind::Shape},
    {"TBevel", TControlKind::Bevel},
    {"TStaticText", TControlKind::StaticText},
    {"TGauge", TControlKind::Gauge},
    {"TPageControl", TControlKind::PageControl},
    {"TTabSheet", TControlKind::TabSheet},
    {"TRichEdit", TControlKind::RichEdit},
    {"TTrackBar", TControlKind::TrackBar},
    {"TProgressBar", TControlKind::ProgressBar},
    {"TUpDown", TControlKind::UpDown},
    {"TAnimate", TControlKind::Animate},
    {"TCheckListBox", TControlKind::CheckListBox},
    {"TTreeView", TControlKind::TreeView},
    {"THTMLViewer", TControlKind::HtmlViewer},
    {"TFileListBox", TControlKind::FileListBox},
    {"TDirectoryListBox", TControlKind::DirectoryListBox},
    {"TDriveComboBox", TControlKind::DriveComboBox},
    {"TFilterComboBox", TControlKind::FilterComboBox},
    {"TPTShellTree", TControlKind::ShellTree},
    {"TPTShellList", TControlKind::ShellList},
    {"TPTShellCombo", TControlKind::ShellCombo},
    {"TFlashFrame", TControlKind::FlashFrame},
    {"TRzFormShape", TControlKind::FormShape},
    {"TRzBmpButton", TControlKind::BmpButton},
    {"TVistaGlass", TControlKind::VistaGlass},
    {"TTimer", TControlKind::Inert},
    {"TImageList", TControlKind::Inert},
    {"TOpenDialog", TControlKind::Inert},
};

using TKindSet = std::uint64_t;
// One bit per enumerator, so the enumeration must stay under 64 kinds; it has 42 now, and Label,
// value 1, is bit 0b10.
constexpr TKindSet Bit(TControlKind kind) { return TKindSet{1} << static_cast<unsigned>(kind); }
// Kinds({Edit, MaskEdit}) sets bits 2 and 13, giving 0x2004; the constexpr sets below are built at
// compile time.
constexpr TKindSet Kinds(std::initializer_list<TControlKind> kinds) {
  TKindSet set = 0;
  for (TControlKind kind : kinds) set |= Bit(kind);
  return set;
}

using K = TControlKind;
// Every kind except the inert and designer ones, including bits no kind uses; Form counts as
// visual.
constexpr TKindSet kVisual = ~(Bit(K::Inert) | Bit(K::FormDesigner));
// Only these kinds have a Caption row, so any other kind gets no type or default for Caption.
constexpr TKindSet kCaptioned = Kinds({K::Form, K::Label, K::Button, K::CheckBox, K::RadioButton, K::GroupBox,
                                       K::Panel, K::BitBtn, K::SpeedButton, K::StaticText, K::TabSheet,
                                       K::BmpButton});
constexpr TKindSet kEdits = Kinds({K::Edit, K::MaskEdit});
// The edit-like controls that share MaxLength and ReadOnly; combo boxes are added to MaxLength in
// its own row.
constexpr TKindSet kTextEditors = Kinds({K::Edit, K::MaskEdit, K::Memo, K::RichEdit});
constexpr TKindSet kLists = Kinds({K::ListBox, K::ComboBox, K::CheckListBox});
// Kinds whose Color defaults to clWindow rather than clBtnFace.
constexpr TKindSet kWindowColoured =
    Kinds({K::Edit, K::MaskEdit, K::Memo, K::RichEdit, K::ListBox, K::ComboBox, K::CheckListBox, K::TreeView,
           K::FileListBox, K::DirectoryListBox, K::DriveComboBox, K::FilterComboBox, K::ShellTree, K::ShellList,
           K::ShellCombo, K::HtmlViewer});
// Track bar, progress bar and up-down share Max, Min and Position; the track bar's own Max row
// stands before them.
constexpr TKindSet kRanged = Kinds({K::TrackBar, K::ProgressBar, K::UpDown});

// A nullptr Default means the property is known but has no default text, while "" is an empty
// default text.
struct TPropertyRow {
  TKindSet Kinds;
  const char* Name;
  TPropertyType Type;
  const char* Default;  // nullptr: no default text
};

// Looked up in order: the first row whose kinds hold the control's kind wins, so a class-specific
// row stands before a general one of the same name.
const TPropertyRow kProperties[] = {
    {Bit(K::TrackBar), "Max", TPropertyType::Integer, "10"},
    {kRanged, "Max", TPropertyType::Integer, "100"},
    {kRanged, "Min", TPropertyType::Integer, "0"},
    {kRanged, "Position", TPropertyType::Integer, "0"},
    {Bit(K::UpDown), "Increment", TPropertyType::Integer, "1"},
    {Bit(K::UpDown), "Associate", TPropertyType::Identifier, ""},
    {Bit(K::UpDown), "Wrap", TPropertyType::Boolean, "False"},
    {Bit(K::TrackBar), "Frequency", TPropertyType::Integer, "1"},
    {Bit(K::Gauge), "MinValue", TPropertyType::Integer, "0"},
    {Bit(K::Gauge), "MaxValue", TPropertyType::Integer, "100"},
    {Bit(K::Gauge), "Progress", TPropertyType::Integer, "0"},
    {Bit(K::Gauge), "ShowText", TPropertyType::Boolean, "True"},
    {Bit(K::Gauge), "Kind", TPropertyType::Identifier, "gkHorizontalBar"},
    {Bit(K::Gauge), "ForeColor", TPropertyType::Identifier, "clBlack"},
    {Bit(K::Gauge), "BackColor", TPropertyType::Identifier, "clWhite"},
    {Bit(K::ProgressBar), "Style", TPropertyType::Identifier, "pbstNormal"},
    {Kinds({K::CheckBox, K::RadioButton}), "Checked", TPropertyType::Boolean, "False"},
    {Bit(K::CheckBox), "AllowGrayed", TPropertyType::Boolean, "False"},
    {Bit(K::CheckBox), "State", TPropertyType::Identifier, "cbUnchecked"},
    {kTextEditors | Bit(K::ComboBox), "MaxLength", TPropertyType::Integer, "0"},
    {kTextEditors, "ReadOnly", TPropertyType::Boolean, "False"},
    {kEdits, "PasswordChar", TPropertyType::Text, ""},
    {Bit(K::MaskEdit), "EditMask", TPropertyType::Text, ""},
    {kEdits | Bit(K::ComboBox), "Text", TPropertyType::Text, ""},
    {Kinds({K::Memo, K::RichEdit}), "Lines.Strings", TPropertyType::Strings, ""},
    {Kinds({K::Memo, K::RichEdit, K::Label}), "WordWrap", TPropertyType::Boolean, nullptr},
    {Kinds({K::Memo, K::RichEdit}), "ScrollBars", TPropertyType::Identifier, "ssNone"},
    {kLists, "Items.Strings", TPropertyType::Strings, ""},
    {Kinds({K::ListBox, K::ComboBox}), "ItemIndex", TPropertyType::Integer, "-1"},
    {Kinds({K::ListBox, K::CheckListBox, K::ComboBox}), "Sorted", TPropertyType::Boolean, "False"},
    {Bit(K::ListBox), "MultiSelect", TPropertyType::Boolean, "False"},
    {Bit(K::ComboBox), "Style", TPropertyType::Identifier, "csDropDown"},
    {Bit(K::TabSheet), "TabVisible", TPropertyType::Boolean, "True"},
    {Bit(K::TabSheet), "PageIndex", TPropertyType::Integer, nullptr},
    {Bit(K::PageControl), "ActivePage", TPropertyType::Identifier, ""},
    {Kinds({K::SpeedButton}), "Down", TPropertyType::Boolean, "False"},
    {Kinds({K::SpeedButton}), "Flat", TPropertyType::Boolean, "False"},
    {Kinds({K::SpeedButton}), "GroupIndex", TPropertyType::Integer, "0"},
    {Kinds({K::Button, K::BitBtn}), "Default", TPropertyType::Boolean, "False"},
    {Kinds({K::Button, K::BitBtn}), "Cancel", TPropertyType::Boolean, "False"},
    {Kinds({K::Label, K::StaticText, K::Image}), "AutoSize", TPropertyType::Boolean, nullptr},
    {Kinds({K::Label, K::Image}), "Transparent", TPropertyType::Boolean, "False"},
    {Kinds({K::Image}), "Stretch", TPropertyType::Boolean, "False"},
    {Kinds({K::Image}), "Center", TPropertyType::Boolean, "False"},
    {Kinds({K::Image}), "Proportional", TPropertyType::Boolean, "False"},
    {Kinds({K::Animate}), "Active", TPropertyType::Boolean, "False"},
    {Bit(K::Form), "ClientWidth", TPropertyType::Integer, nullptr},
    {Bit(K::Form), "ClientHeight", TPropertyType::Integer, nullptr},
    {Bit(K::Form), "Color", TPropertyType::Identifier, "clBtnFace"},
    {kWindowColoured, "Color", TPropertyType::Identifier, "clWindow"},
    {kVisual, "Color", TPropertyType::Identifier, "clBtnFace"},
    {kCaptioned, "Caption", TPropertyType::Text, ""},
    {kVisual, "Enabled", TPropertyType::Boolean, "True"},
    {kVisual, "Visible", TPropertyType::Boolean, "True"},
    {kVisual, "Hint", TPropertyType::Text, ""},
    {~TKindSet{0}, "Tag", TPropertyType::Integer, "0"},
    {kVisual, "Left", TPropertyType::Integer, "0"},
    {kVisual, "Top", TPropertyType::Integer, "0"},
    {kVisual, "Width", TPropertyType::Integer, nullptr},
    {kVisual, "Height", TPropertyType::Integer, nullptr},
    {kVisual, "TabOrder", TPropertyType::Integer, nullptr},
    {kVisual, "TabStop", TPropertyType::Boolean, nullptr},
    {kVisual, "ParentFont", TPropertyType::Boolean, "True"},
    {kVisual, "ParentColor", TPropertyType::Boolean, nullptr},
    {kVisual, "Font.Color", TPropertyType::Identifier, "clWindowText"},
    {kVisual, "Font.Height", TPropertyType::Integer, "-11"},
    {kVisual, "Font.Size", TPropertyType::Integer, nullptr},
    {kVisual, "Font.Name", TPropertyType::Text, "Tahoma"},
    {kVisual, "Font.Style", TPropertyType::Identifier, "[]"},
};

// First match in table order wins. A track bar's Max reads 10 from the first row and a progress
// bar's Max reads 100 from the second. A form's Color matches its own row before the kVisual one.
// Inert and designer kinds match only the Tag row.
const TPropertyRow* FindRow(TControlKind kind, const std::string& property) {
  for (const TPropertyRow& row : kProperties) {
    // The kind's bit must be in the row's set, and the name must match ignoring case. The returned
    // pointer points into the namespace-scope table, so it stays valid.
    if ((row.Kinds & Bit(kind)) && SameTextIgnoringCase(property, row.Name)) return &row;
  }
  return nullptr;
}

}  // namespace

// Case is ignored, so "tlabel" gives Label; names outside the table, including any form class,
// give nothing.
std::optional<TControlKind> ControlKindOf(const std::string& className) {
  for (const TClassRow& row : kClasses) {
    if (SameTextIgnoringCase(className, row.Name)) return row.Kind;
  }
  return std::nullopt;
}

const char* ControlClassName(TControlKind kind) {
  for (const TClassRow& row : kClasses) {
    // Inert is skipped because three classes share it. Form and FormDesigner have no row, so they
    // fall through to "".
    if (row.Kind == kind && kind != TControlKind::Inert) return row.Name;
  }
  return "";
}

bool IsClickable(TControlKind kind) {
  // Nonzero when the kind's bit is in the set; Inert and FormDesigner are never clickable.
  return (Bit(kind) & Kinds({K::Label, K::Button, K::BitBtn, K::SpeedButton, K::Image, K::Shape,
                             K::BmpButton})) != 0;
}

bool IsFolderControl(TControlKind kind) {
  return (Bit(kind) & Kinds({K::FileListBox, K::DirectoryListBox, K::DriveComboBox, K::ShellTree, K::ShellList,
                             K::ShellCombo})) != 0;
}

bool IsContainer(TControlKind kind) {
  return (Bit(kind) & Kinds({K::Form, K::GroupBox, K::Panel, K::PageControl, K::TabSheet})) != 0;
}

// The second name is resolved first, so a memo's "Lines" or "text" finds the Strings row; a name
// the kind has no row for gives nothing.
std::optional<TPropertyType> PropertyTypeOf(TControlKind kind, const std::string& property) {
  const TPropertyRow* row = FindRow(kind, CanonicalPropertyName(kind, property));
  if (!row) return std::nullopt;
  return row->Type;
}

// Nothing both for unknown properties and for known ones with a nullptr default, such as a form's
// ClientWidth; a "" default gives empty text.
std::optional<std::string> DefaultPropertyText(TControlKind kind, const std::string& property) {
  const TPropertyRow* row = FindRow(kind, CanonicalPropertyName(kind, property));
  if (!row || !row->Default) return std::nullopt;
  return std::string(row->Default);
}

// Only memos, rich edits and the three list kinds get the alias. Edits and combo boxes keep
// "Text", which has its own row.
std::string CanonicalPropertyName(TControlKind kind, const std::string& property) {
  const TKindSet bit = Bit(kind);
  if ((bit & Kinds({K::Memo, K::RichEdit})) &&
      (SameTextIgnoringCase(property, "Text") || SameTextIgnoringCase(property, "Lines")))
    return "Lines.Strings";
  // A list box's "items" becomes "Items.Strings". The kind is checked first, so a tree view's
  // "Items" comes back unchanged and then finds no row.
  if ((bit & kLists) && SameTextIgnoringCase(property, "Items")) return "Items.Strings";
  return property;
}

}  // namespace setup
