/*
 * Turns a parsed object tree into a flat TDialogForm. AddObject numbers objects depth-first so the
 * root is 0, and each control records its parent while its parent lists it among its children. An
 * unknown class or a repeated name throws EFormError. Reads go through FindProperty, which maps a
 * name to its canonical spelling for the control's kind and matches ignoring case. PropertyText
 * falls back to the kind's default text, and Text, Bool and Integer add their own fallbacks.
 * SetPropertyText and SetStrings write into the same property list, while FormValueText and
 * FormInteger convert between stored values and the designer's text.
 */
#include "setup/dialogs/dialog_form.h"

#include <limits>

#include "setup/dialogs/text_compare.h"
#include "setup/platform/text_lines.h"

namespace setup {
namespace {

// An object with this name, in any letter case, becomes a FormDesigner whatever its class, so the
// unknown-class check never applies to it.
constexpr const char* kFormDesignerName = "cmpFormDesigner";

void AddObject(std::vector<TDialogControl>& controls, const TFormObject& object, int parent,
               const std::string& fileName) {
  TDialogControl control;
  control.Index = static_cast<int>(controls.size());
  control.Parent = parent;
  control.Name = object.Name;
  control.ClassName = object.ClassName;
  control.Line = object.Line;
  control.Properties = object.Properties;
  // The root is always the Form kind, whatever its class name.
  if (parent < 0) {
    control.Kind = TControlKind::Form;
  } else if (SameTextIgnoringCase(object.Name, kFormDesignerName)) {
    control.Kind = TControlKind::FormDesigner;
  } else if (const auto kind = ControlKindOf(object.ClassName)) {
    control.Kind = *kind;
  } else {
    throw EFormError(fileName, object.Line, "Unknown control class " + object.ClassName);
  }
  // Unnamed objects never clash. A named one is compared with every control added so far anywhere
  // in the tree, not only its siblings, ignoring case.
  if (!control.Name.empty()) {
    for (const TDialogControl& other : controls) {
      if (SameTextIgnoringCase(other.Name, control.Name))
        throw EFormError(fileName, object.Line,
                         "A second object is named " + control.Name + " (the first is on line " +
                             std::to_string(other.Line) + ")");
    }
  }
  // The index is saved before the move. The parent's list gets the child before the recursion, so
  // children stay in document order and every parent's index is below its children's.
  const int index = control.Index;
  controls.push_back(std::move(control));
  if (parent >= 0) controls[static_cast<std::size_t>(parent)].Children.push_back(index);
  for (const TFormObject& child : object.Children) AddObject(controls, child, index, fileName);
}

// A final line break ends an empty last line: the designer's line lists keep it.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines = SplitTextLines(text);
  // Only a trailing CR or LF adds the empty line; an empty text adds nothing.
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) lines.emplace_back();
  return lines;
}

}  // namespace

// Sets become "[a,b]" with no spaces, lists are joined with CRLF, binary values become two
// upper-case hex digits per byte, and collections give empty text.
std::string FormValueText(const TFormValue& value) {
  switch (value.Kind) {
    case TFormValueKind::Number:
    case TFormValueKind::String:
    case TFormValueKind::Identifier:
      return value.Text;
    case TFormValueKind::Set: {
      std::string text = "[";
      for (std::size_t i = 0; i < value.Names.size(); ++i) {
        if (i > 0) text += ',';
        text += value.Names[i];
      }
      return text + "]";
    }
    case TFormValueKind::List: {
      std::string text;
      for (std::size_t i = 0; i < value.Items.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += FormValueText(value.Items[i]);
      }
      return text;
    }
    case TFormValueKind::Binary: {
      static const char kHex[] = "0123456789ABCDEF";
      std::string text;
      for (char c : value.Bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
      }
      return text;
    }
    case TFormValueKind::Collection:
      return std::string();
  }
  return std::string();
}

// Accepts an optional sign, then an optional "$" for hex, then at least one digit, with no spaces
// allowed. "", "-", "$" and "12x" all give nullopt.
std::optional<std::int64_t> FormInteger(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i >= text.size()) return std::nullopt;
  const unsigned base = hex ? 16 : 10;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Rejects the digit before value * base + digit could wrap the 64-bit unsigned value.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  if (hex) {
    // "$FFFFFFFF" is the designer's form of a 32-bit pattern such as a colour; keep it unsigned.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    const auto result = static_cast<std::int64_t>(value);
    // The sign applies to the hex value, so "-$10" gives -16.
    return negative ? -result : result;
  }
  if (negative) {
    // A negative decimal may reach INT64_MAX + 1, so "-9223372036854775808" parses. The unsigned
    // negation wraps, and the conversion to signed yields the minimum.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - value);
  }
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

TDialogForm TDialogForm::FromObject(const TFormObject& root, const std::string& fileName) {
  TDialogForm form;
  AddObject(form.FControls, root, -1, fileName);
  return form;
}

// An empty name never matches, so unnamed controls cannot be found. Names are unique ignoring
// case, so the first match is the only one.
int TDialogForm::Find(const std::string& name) const {
  if (name.empty()) return -1;
  for (const TDialogControl& control : FControls) {
    if (SameTextIgnoringCase(control.Name, name)) return control.Index;
  }
  return -1;
}

const TFormProperty* TDialogForm::FindProperty(int control, const std::string& name) const {
  const TDialogControl& c = Control(control);
  const std::string canonical = CanonicalPropertyName(c.Kind, name);
  for (const TFormProperty& property : c.Properties) {
    if (SameTextIgnoringCase(property.Name, canonical)) return &property;
  }
  return nullptr;
}

TFormProperty* TDialogForm::FindProperty(int control, const std::string& name) {
  // Reuses the const lookup; the cast is sound because this overload is reached only through a
  // non-const form.
  return const_cast<TFormProperty*>(static_cast<const TDialogForm*>(this)->FindProperty(control, name));
}

const TFormValue* TDialogForm::Value(int control, const std::string& property) const {
  const TFormProperty* found = FindProperty(control, property);
  return found ? &found->Value : nullptr;
}

std::optional<std::string> TDialogForm::PropertyText(int control, const std::string& property) const {
  // An out-of-range index gives nullopt. A missing property with no default for its kind also
  // gives nullopt, which callers treat as "no such property".
  if (control < 0 || control >= Count()) return std::nullopt;
  if (const TFormProperty* found = FindProperty(control, property)) return FormValueText(found->Value);
  return DefaultPropertyText(Control(control).Kind, property);
}

// Returns false and leaves the property untouched when the index is out of range, a Boolean text
// is not True or False, or an Integer text does not parse. The declared type wins; otherwise the
// type is inferred from the existing value, and otherwise Text is used. For example, an undeclared
// existing value True makes "maybe" fail.
bool TDialogForm::SetPropertyText(int control, const std::string& property, const std::string& text) {
  if (control < 0 || control >= Count()) return false;
  TDialogControl& c = Control(control);
  const std::string canonical = CanonicalPropertyName(c.Kind, property);
  TFormProperty* existing = FindProperty(control, canonical);
  std::optional<TPropertyType> type = PropertyTypeOf(c.Kind, canonical);
  if (!type && existing) {
    switch (existing->Value.Kind) {
      case TFormValueKind::Number: type = TPropertyType::Integer; break;
      case TFormValueKind::Identifier:
        type = SameTextIgnoringCase(existing->Value.Text, "True") || SameTextIgnoringCase(existing->Value.Text, "False")
                   ? TPropertyType::Boolean
                   : TPropertyType::Identifier;
        break;
      case TFormValueKind::List: type = TPropertyType::Strings; break;
      default: type = TPropertyType::Text; break;
    }
  }
  TFormValue value;
  switch (type.value_or(TPropertyType::Text)) {
    case TPropertyType::Boolean:
      if (SameTextIgnoringCase(text, "True")) {
        value = TFormValue::Of(TFormValueKind::Identifier, "True");
      } else if (SameTextIgnoringCase(text, "False")) {
        value = TFormValue::Of(TFormValueKind::Identifier, "False");
      } else {
        return false;
      }
      break;
    case TPropertyType::Integer:
      if (!FormInteger(text)) return false;
      // The text is stored as given, so "$10" stays in hex form.
      value = TFormValue::Of(TFormValueKind::Number, text);
      break;
    case TPropertyType::Identifier:
      value = TFormValue::Of(TFormValueKind::Identifier, text);
      break;
    case TPropertyType::Strings:
      value.Kind = TFormValueKind::List;
      // A trailing line break keeps its empty last line, matching the designer's lists.
      for (const std::string& line : SplitLines(text))
        value.Items.push_back(TFormValue::Of(TFormValueKind::String, line));
      break;
    case TPropertyType::Text:
      value = TFormValue::Of(TFormValueKind::String, text);
      break;
  }
  if (existing) {
    existing->Value = std::move(value);
  } else {
    // A new property is stored under its canonical name, so later lookups in any letter case or
    // alias find it.
    c.Properties.push_back(TFormProperty{canonical, std::move(value), 0});
  }
  return true;
}

std::string TDialogForm::Text(int control, const std::string& property) const {
  return PropertyText(control, property).value_or(std::string());
}

// Any text other than True or False, in any case, gives the fallback, as does a missing property.
bool TDialogForm::Bool(int control, const std::string& property, bool fallback) const {
  const auto text = PropertyText(control, property);
  if (!text) return fallback;
  if (SameTextIgnoringCase(*text, "True")) return true;
  if (SameTextIgnoringCase(*text, "False")) return false;
  return fallback;
}

// Default texts count here too, so the fallback applies only when neither a written nor a default
// value parses.
std::int64_t TDialogForm::Integer(int control, const std::string& property, std::int64_t fallback) const {
  const auto text = PropertyText(control, property);
  if (!text) return fallback;
  return FormInteger(*text).value_or(fallback);
}

// Reads through Value, not PropertyText, so kind defaults are not consulted and a missing property
// gives an empty list. A non-list value is rendered to text and split into lines.
std::vector<std::string> TDialogForm::Strings(int control, const std::string& property) const {
  const TFormValue* value = Value(control, property);
  std::vector<std::string> lines;
  if (!value) return lines;
  if (value->Kind == TFormValueKind::List) {
    for (const TFormValue& item : value->Items) lines.push_back(FormValueText(item));
  } else {
    lines = SplitLines(FormValueText(*value));
  }
  return lines;
}

// `control` must be a valid index. The property is always written as a list of strings, whatever
// type the property declares.
void TDialogForm::SetStrings(int control, const std::string& property, const std::vector<std::string>& lines) {
  TDialogControl& c = Control(control);
  const std::string canonical = CanonicalPropertyName(c.Kind, property);
  TFormValue value;
  value.Kind = TFormValueKind::List;
  for (const std::string& line : lines) value.Items.push_back(TFormValue::Of(TFormValueKind::String, line));
  if (TFormProperty* existing = FindProperty(control, canonical)) {
    existing->Value = std::move(value);
  } else {
    c.Properties.push_back(TFormProperty{canonical, std::move(value), 0});
  }
}

}  // namespace setup
