/*
 * Runs a dialog form built from a design: it binds each control to the setup variable named by its
 * hint, fills in expanded and translated texts and loaded content, and turns user events back into
 * variable definitions. Control 0 is the form itself, and the other controls are indexed from 1 to
 * Count()-1. A control's tag picks its role, such as a button's result, an edit's default value,
 * or a tag 100 control that follows its variable. BindDialog fills everything inside an updating
 * scope and then runs the information texts and the dialog rules. Each event handler updates the
 * form, and when Live() holds it defines the variable and reruns the rules. A one-second tick
 * timer and a meta-refresh timer share the FAlive flag, which the destructor clears.
 */
#include "setup/dialogs/pool_template.h"

#include <algorithm>
#include <limits>

#include "setup/dialogs/binary_properties.h"
#include "setup/dialogs/content_files.h"
#include "setup/dialogs/progress_scale.h"
#include "setup/dialogs/target_folder.h"
#include "setup/dialogs/text_compare.h"
#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

// Sets the updating flag for a scope and puts back what it was.
class TUpdatingScope {
public:
  // The old flag is saved rather than cleared on exit, so scopes can nest: an inner scope restores
  // true, not false, and the outer scope still holds.
  explicit TUpdatingScope(TDialogContext& context) : FContext(context), FSaved(context.Updating) {
    context.Updating = true;
  }
  ~TUpdatingScope() { FContext.Updating = FSaved; }
  // Copying is disabled so that exactly one object puts the flag back.
  TUpdatingScope(const TUpdatingScope&) = delete;
  TUpdatingScope& operator=(const TUpdatingScope&) = delete;

private:
  TDialogContext& FContext;
  bool FSaved;
};

bool HasKind(TControlKind kind, std::initializer_list<TControlKind> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The property that carries a control's translatable text; empty for kinds without one.
std::string TextPropertyOf(TControlKind kind) {
  using K = TControlKind;
  if (HasKind(kind, {K::Form, K::Label, K::Button, K::CheckBox, K::RadioButton, K::GroupBox, K::Panel, K::BitBtn,
                     K::SpeedButton, K::StaticText, K::TabSheet, K::BmpButton}))
    return "Caption";
  if (HasKind(kind, {K::Edit, K::MaskEdit})) return "Text";
  if (HasKind(kind, {K::Memo, K::RichEdit})) return "Lines.Strings";
  if (HasKind(kind, {K::ListBox, K::CheckListBox, K::ComboBox})) return "Items.Strings";
  return std::string();
}

// These two properties hold string lists, so RememberedText joins them with line breaks and
// RebuildTexts splits them again.
bool IsListProperty(const std::string& property) {
  return property == "Lines.Strings" || property == "Items.Strings";
}

// The separator goes only between items: {"a","b"} with "\r\n" gives "a\r\nb", and an empty vector
// gives an empty string.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& separator) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += separator;
    text += lines[i];
  }
  return text;
}

// Doubled path separators of a value shown in an edit become single ones ("\\" and "//"); a
// leading pair (a network path) stays.
std::string ReduceDoubledSeparators(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Positions 0 and 1 are never dropped (i > 1), so a leading "\\" pair survives. A later
    // separator is dropped only when it repeats both the input's previous character and the last
    // kept one. For example, "\\srv\\share" becomes "\\srv\share" and "a///b" becomes "a/b".
    if ((c == '\\' || c == '/') && i > 1 && value[i - 1] == c && !out.empty() && out.back() == c) continue;
    out += c;
  }
  return out;
}

// The items a check list value names: one per line, lines given as "$NEWLINE$" or line breaks.
std::vector<std::string> ValueLines(const std::string& value) {
  return SplitTextLines(NewlineTokensToText(value));
}

std::string IntegerText(std::int64_t value) { return std::to_string(value); }

// Picks the longest mount point that is a plain, case-sensitive prefix of the folder. With mount
// points "C:\" and "C:\Data\", a folder under "C:\Data\" gets the second one. The result is empty
// when none matches.
std::string MountPointOf(const std::string& path, const std::vector<std::string>& mountPoints) {
  const std::string folder = FolderPath(path);
  std::string best;
  for (const std::string& mount : mountPoints) {
    if (folder.compare(0, mount.size(), mount) == 0 && mount.size() > best.size()) best = mount;
  }
  return best;
}

// Each position indexes the current level and then descends into that node's children, so {1,0} is
// the first child of the second root node. An out-of-range position gives null, and so does an
// empty path.
const TTreeNode* NodeAt(const std::vector<TTreeNode>& nodes, const std::vector<int>& path) {
  const std::vector<TTreeNode>* level = &nodes;
  const TTreeNode* node = nullptr;
  for (int position : path) {
    if (position < 0 || static_cast<std::size_t>(position) >= level->size()) return nullptr;
    node = &(*level)[static_cast<std::size_t>(position)];
    level = &node->Children;
  }
  return node;
}

}  // namespace

// Every variable the dialog writes passes through Define or Set, so the optional Trace callback
// sees each name and value together with the event name given as the reason.
void TDialogContext::Define(const std::string& name, const std::string& value, const std::string& reason) {
  Services.Variables.DefineVariable(name, value, reason);
  if (Trace) Trace(name, value, reason);
}

void TDialogContext::Set(const std::string& name, const std::string& value, const std::string& reason) {
  Services.Variables.SetVariable(name, value, reason);
  if (Trace) Trace(name, value, reason);
}

TPoolTemplate::TPoolTemplate(TDialogContext& context, TDialogForm form, std::vector<TDialogRule> rules,
                             std::string sourceName)
    : FContext(context), FForm(std::move(form)), FRules(std::move(rules)), FSourceName(std::move(sourceName)),
      FAlive(std::make_shared<bool>(true)) {
  // One entry per control keeps FDesignNodes indexable by control number, and it stays empty for
  // non-tree controls. Tree items are read from "Items.NodeData" first and then "Items.Data". Data
  // that is not binary or that fails to decode leaves the entry empty.
  FDesignNodes.resize(static_cast<std::size_t>(FForm.Count()));
  for (int c = 0; c < FForm.Count(); ++c) {
    if (FForm.Control(c).Kind != TControlKind::TreeView) continue;
    const TFormValue* data = FForm.Value(c, "Items.NodeData");
    if (!data) data = FForm.Value(c, "Items.Data");
    if (data && data->Kind == TFormValueKind::Binary) {
      if (auto nodes = DecodeTreeNodes(data->Bytes)) FDesignNodes[static_cast<std::size_t>(c)] = std::move(*nodes);
    }
  }
  // The tick timer starts with construction and runs until the destructor, independent of binding.
  StartTickTimer();
}

TPoolTemplate::~TPoolTemplate() {
  *FAlive = false;
  if (FTickTimer) FContext.Services.Clock.StopTimer(FTickTimer);
  if (FRefreshTimer) FContext.Services.Clock.StopTimer(FRefreshTimer);
}

void TPoolTemplate::SetResult(std::int64_t result) {
  FResult = result;
  if (FObserver) FObserver->ResultChanged();
}

// An explicit ClientWidth wins, and text in it that is not an integer gives 0. Otherwise the width
// is Width minus 16, never below 0, so a Width of 500 gives 484.
int TPoolTemplate::ClientWidth() const {
  if (const auto width = FForm.PropertyText(0, "ClientWidth")) return static_cast<int>(FormInteger(*width).value_or(0));
  return std::max<int>(0, static_cast<int>(FForm.Integer(0, "Width", 0)) - 16);
}

// Same scheme as ClientWidth, with 39 taken from Height: a Height of 400 gives 361.
int TPoolTemplate::ClientHeight() const {
  if (const auto height = FForm.PropertyText(0, "ClientHeight"))
    return static_cast<int>(FormInteger(*height).value_or(0));
  return std::max<int>(0, static_cast<int>(FForm.Integer(0, "Height", 0)) - 39);
}

void TPoolTemplate::Notify(int control) {
  if (FObserver) FObserver->ControlChanged(control);
}

// Returns false only when the form refuses the property, and ApplyDialogRules skips such rules.
// The observer hears of it only when the text really changed. A property that was absent and now
// exists counts as a change, because the optional values differ.
bool TPoolTemplate::SetProperty(int control, const std::string& property, const std::string& text) {
  const auto before = FForm.PropertyText(control, property);
  if (!FForm.SetPropertyText(control, property, text)) return false;
  if (FForm.PropertyText(control, property) != before) Notify(control);
  return true;
}

void TPoolTemplate::SetLines(int control, const std::string& property, const std::vector<std::string>& lines) {
  // The write is skipped only when the lines match and the property already exists, so a missing
  // property is still created even with equal, empty lines.
  if (FForm.Strings(control, property) == lines && FForm.Value(control, property)) return;
  FForm.SetStrings(control, property, lines);
  Notify(control);
}

std::string TPoolTemplate::Expand(const std::string& text) const { return FContext.Services.Variables.Expand(text); }

// The variable name is the hint in upper case, so hint "TargetDir" defines "TARGETDIR". A control
// without a hint defines nothing.
void TPoolTemplate::Define(int control, const std::string& value, const char* reason) {
  const std::string hint = FForm.Hint(control);
  if (hint.empty()) return;
  FContext.Define(UpperAscii(hint), value, reason);
}

// Caches a control's original text per source name, control name and slot, so a later rebuild
// expands the template again rather than an already expanded value. For example, source "Welcome"
// and Label1's Caption give key "WELCOME.LABEL1", and a combo box's Text slot adds ":TEXT".
// Unnamed controls use "#" plus their index. The cache lives in the context, so it outlasts this
// template.
std::string TPoolTemplate::RememberedText(int control, const std::string& slot) {
  const TDialogControl& c = FForm.Control(control);
  const std::string name = c.Name.empty() ? "#" + std::to_string(control) : c.Name;
  std::string key = UpperAscii(FSourceName + "." + name);
  const bool primary = slot == TextPropertyOf(c.Kind);
  if (!primary) key += ":" + UpperAscii(slot);
  const auto found = FContext.RememberedTexts.find(key);
  if (found != FContext.RememberedTexts.end()) return found->second;
  std::string text = IsListProperty(slot) ? JoinLines(FForm.Strings(control, slot), "\r\n") : FForm.Text(control, slot);
  // The translation takes the place of the design text only for the control's primary text
  // property and only when the control has a name.
  if (primary && !c.Name.empty()) {
    if (const auto translation = FContext.Services.Translations.ControlText(FSourceName, c.Name))
      text = NewlineTokensToText(*translation);
  }
  FContext.RememberedTexts.emplace(key, text);
  return text;
}

// Writes the control's text property from its remembered text, expanded through the variables. The
// translation is looked up again on each call and overrides the remembered text, so a language
// change takes effect on the next rebuild. Kinds without a text property are left alone.
void TPoolTemplate::RebuildTexts(int control) {
  const TDialogControl& c = FForm.Control(control);
  const std::string property = TextPropertyOf(c.Kind);
  if (property.empty()) return;
  std::string text = RememberedText(control, property);
  if (!c.Name.empty()) {
    if (const auto translation = FContext.Services.Translations.ControlText(FSourceName, c.Name))
      text = NewlineTokensToText(*translation);
  }
  if (IsListProperty(property)) {
    SetLines(control, property, SplitTextLines(Expand(text)));
    // After plain lines are written, the rich content flag is dropped so the viewer shows the
    // lines rather than the older rich document.
    if (c.Kind == TControlKind::RichEdit && FForm.Control(control).HasRich) {
      FForm.Control(control).HasRich = false;
      Notify(control);
    }
  } else {
    SetProperty(control, property, Expand(text));
  }
  // A combo box also has an edit part, whose design text is remembered and expanded separately.
  if (c.Kind == TControlKind::ComboBox) SetProperty(control, "Text", Expand(RememberedText(control, "Text")));
}

// Copies the value of the variable named by the hint into the control. kNotExisting leaves the
// design value in place, and so does a missing hint. List and combo boxes select an exact match,
// with -1 when none matches. Check and radio buttons go through TextToBool. File and folder
// controls only change when the path exists.
void TPoolTemplate::BindValue(int control) {
  const std::string hint = FForm.Hint(control);
  if (hint.empty()) return;
  const std::string value = FContext.Services.Variables.ReadVariable(hint);
  if (value == kNotExisting) return;
  TDialogControl& c = FForm.Control(control);
  IDialogFiles& files = FContext.Services.Files;
  switch (c.Kind) {
    case TControlKind::Edit:
    case TControlKind::MaskEdit: SetProperty(control, "Text", ReduceDoubledSeparators(value)); break;
    case TControlKind::CheckBox:
    case TControlKind::RadioButton: SetProperty(control, "Checked", TextToBool(value) ? "True" : "False"); break;
    case TControlKind::ListBox: {
      const std::vector<std::string> items = FForm.Strings(control, "Items.Strings");
      const auto found = std::find(items.begin(), items.end(), value);
      const int index = found == items.end() ? -1 : static_cast<int>(found - items.begin());
      // Selected lives outside the form properties, so it is kept in step with ItemIndex here and
      // the observer is told directly.
      c.Selected = index < 0 ? std::vector<int>() : std::vector<int>{index};
      SetProperty(control, "ItemIndex", IntegerText(index));
      Notify(control);
      break;
    }
    case TControlKind::CheckListBox: {
      // The tag 1 check list is the feature list, which BindDialog fills from the components, so a
      // variable must not override its checks.
      if (FForm.Tag(control) == 1) break;
      const std::vector<std::string> items = FForm.Strings(control, "Items.Strings");
      // An item is checked when it equals any line of the value, whether lines are split by
      // "$NEWLINE$" or by real line breaks. Indices are pushed in ascending order, which
      // CheckListChanged's binary_search relies on.
      const std::vector<std::string> wanted = ValueLines(value);
      c.CheckedItems.clear();
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::find(wanted.begin(), wanted.end(), items[i]) != wanted.end())
          c.CheckedItems.push_back(static_cast<int>(i));
      }
      Notify(control);
      break;
    }
    case TControlKind::ComboBox: {
      const std::vector<std::string> items = FForm.Strings(control, "Items.Strings");
      const auto found = std::find(items.begin(), items.end(), value);
      SetProperty(control, "ItemIndex", IntegerText(found == items.end() ? -1 : found - items.begin()));
      SetProperty(control, "Text", value);
      break;
    }
    case TControlKind::TrackBar:
      // Only text that parses as an integer moves the track bar, so a non-numeric variable leaves
      // the position unchanged.
      if (FormInteger(value)) SetProperty(control, "Position", value);
      break;
    case TControlKind::FileListBox:
      // An existing file is remembered as the selection and its parent folder is shown. An
      // existing folder is shown with no file chosen.
      if (files.IsFile(value)) {
        c.File = value;
        ShowFolder(control, ParentFolder(value));
      } else if (files.IsFolder(value)) {
        ShowFolder(control, value);
      }
      break;
    case TControlKind::DirectoryListBox:
    case TControlKind::DriveComboBox:
    case TControlKind::ShellTree:
    case TControlKind::ShellList:
    case TControlKind::ShellCombo:
      if (files.IsFolder(value)) ShowFolder(control, value);
      break;
    default: break;
  }
}

void TPoolTemplate::ShowFolder(int control, const std::string& folder) {
  TDialogControl& c = FForm.Control(control);
  std::string shown = FolderPath(folder);
  // A drive combo box shows only the mount point that holds the folder, which is empty when no
  // mount point matches.
  if (c.Kind == TControlKind::DriveComboBox) shown = MountPointOf(shown, FContext.Services.Files.MountPoints());
  if (c.Folder == shown) return;
  c.Folder = shown;
  Notify(control);
}

// Fills role-based defaults after BindValue. A folder control with tag 1 shows the deepest
// existing ancestor of the target folder. An empty Edit or MaskEdit with tag 1 to 4 gets the
// expanded start menu, target folder, user name or company variable, so tag 2 yields "$TARGETDIR$"
// expanded. Because of the emptiness check, a value set from a variable is kept.
void TPoolTemplate::BindRoleDefaults(int control, const std::string& targetAncestor) {
  const TDialogControl& c = FForm.Control(control);
  const std::int64_t tag = FForm.Tag(control);
  if (IsFolderControl(c.Kind) && tag == 1 && !targetAncestor.empty()) ShowFolder(control, targetAncestor);
  if ((c.Kind == TControlKind::Edit || c.Kind == TControlKind::MaskEdit) && tag >= 1 && tag <= 4 &&
      FForm.Text(control, "Text").empty()) {
    static const char* const kDefaults[] = {"$STARTMENU$", "$TARGETDIR$", "$USERNAME$", "$USERCOMPANY$"};
    SetProperty(control, "Text", Expand(kDefaults[tag - 1]));
  }
}

// Loads a content control from the first candidate file found in the support folder. Candidate
// names depend on kind, tag and active language. When no candidate list exists the control is
// untouched. When no file is found, or a memo file is unreadable, the fallback text is shown.
void TPoolTemplate::LoadContent(int control) {
  TDialogControl& c = FForm.Control(control);
  const std::int64_t tag = FForm.Tag(control);
  if (c.Kind == TControlKind::Animate) {
    SetProperty(control, "Active", "True");
    return;
  }
  const std::string language = FContext.Services.Translations.ActiveLanguage();
  const std::vector<std::string> candidates = ContentCandidates(c.Kind, tag, language);
  if (candidates.empty()) return;
  IDialogFiles& files = FContext.Services.Files;
  std::optional<std::string> path;
  for (const std::string& name : candidates) {
    path = files.FindFile(FContext.SupportFolder, name);
    if (path) break;
  }
  const std::string fallback = ContentFallbackText(c.Kind, tag, language);
  switch (c.Kind) {
    case TControlKind::Memo:
    case TControlKind::RichEdit: {
      const std::optional<std::string> bytes = path ? files.ReadFile(*path) : std::nullopt;
      c.HasRich = false;
      c.Rich = TRichDocument();
      if (!bytes) {
        SetLines(control, "Lines.Strings", {fallback});
      } else if (c.Kind == TControlKind::RichEdit && LooksLikeRtf(*bytes)) {
        c.Rich = ParseRtf(*bytes);
        c.HasRich = true;
        FForm.SetStrings(control, "Lines.Strings", SplitTextLines(c.Rich.PlainText()));
      } else {
        SetLines(control, "Lines.Strings", SplitTextLines(DecodeTextFile(*bytes, FContext.CodePage)));
      }
      Notify(control);
      break;
    }
    case TControlKind::HtmlViewer:
      // The notice stays empty when a page was found. A found page also arms its meta refresh.
      c.Notice = path ? std::string() : fallback;
      c.Page = path.value_or(std::string());
      Notify(control);
      if (path) ScheduleRefresh(control, *path);
      break;
    case TControlKind::FlashFrame:
      c.Page = path.value_or(std::string());
      // A Flash frame always shows a notice: the unavailable text when the file exists, or the
      // fallback when it does not.
      c.Notice = path ? FContext.Services.RunState.FlashUnavailableText() : fallback;
      Notify(control);
      break;
    default: break;
  }
}

// Binds every control to variables and content. In a silent run it returns at once, and FBound
// stays as it was. The target folder's deepest existing ancestor is worked out once for all role
// defaults. The updating scope makes edit changes during binding skip their variable writes.
void TPoolTemplate::BindDialog() {
  if (FContext.Services.RunState.Silent()) return;
  TVariableManager& variables = FContext.Services.Variables;
  const std::string target = variables.Exists("TARGETDIR") ? variables.ExpandPath("$TARGETDIR$") : std::string();
  const std::string ancestor = DeepestExistingAncestor(target, FContext.Services.Files);
  TUpdatingScope updating(FContext);
  FBound = true;
  // Watched memos are chosen afresh while binding, so they are reset here.
  FWatchedMemo = -1;
  FWatchedRichEdit = -1;
  auto bind = [&](int control) {
    TDialogControl& c = FForm.Control(control);
    if (c.Kind == TControlKind::Inert || c.Kind == TControlKind::FormDesigner) return;
    const std::int64_t tag = FForm.Tag(control);
    RebuildTexts(control);
    BindValue(control);
    BindRoleDefaults(control, ancestor);
    // The tag 1 progress bar or gauge gets a 0 to 100 range from $PROGRESS$, clamped: "150" gives
    // 100, "-5" gives 0, and a non-numeric value gives 100.
    if (c.Kind == TControlKind::StaticText && tag == 1) SetProperty(control, "Caption", Expand("$PROGRESSTEXT$"));
    if ((c.Kind == TControlKind::ProgressBar || c.Kind == TControlKind::Gauge) && tag == 1) {
      const bool gauge = c.Kind == TControlKind::Gauge;
      const auto progress = FormInteger(Expand("$PROGRESS$"));
      SetProperty(control, gauge ? "MinValue" : "Min", "0");
      SetProperty(control, gauge ? "MaxValue" : "Max", "100");
      SetProperty(control, gauge ? "Progress" : "Position",
                  IntegerText(progress ? std::clamp<std::int64_t>(*progress, 0, 100) : 100));
    }
    LoadContent(control);
    // Only the first read-only Memo and the first read-only RichEdit are watched by Scrolled.
    if (c.Kind == TControlKind::Memo && FWatchedMemo < 0 && FForm.Bool(control, "ReadOnly", false))
      FWatchedMemo = control;
    if (c.Kind == TControlKind::RichEdit && FWatchedRichEdit < 0 && FForm.Bool(control, "ReadOnly", false))
      FWatchedRichEdit = control;
    if (c.Kind == TControlKind::TreeView) {
      // The tag 1 tree shows the component feature tree, and other trees show the nodes decoded in
      // the constructor. The selection is cleared because old paths may not fit the new nodes.
      c.Nodes = tag == 1 ? FContext.Services.Components.FeatureTree() : FDesignNodes[static_cast<std::size_t>(control)];
      c.SelectedNode.clear();
      Notify(control);
    }
    if (c.Kind == TControlKind::CheckListBox && tag == 1) {
      std::vector<std::string> names;
      c.CheckedItems.clear();
      for (const auto& [name, checked] : FContext.Services.Components.FeatureList()) {
        // The index of each checked item is names.size() before its push, so the checks line up
        // with the item list being built.
        if (checked) c.CheckedItems.push_back(static_cast<int>(names.size()));
        names.push_back(name);
      }
      FForm.SetStrings(control, "Items.Strings", names);
      Notify(control);
    }
  };
  // Control 0, the form, is bound after every other control. The information texts and rules run
  // once after everything holds its value.
  for (int control = 1; control < FForm.Count(); ++control) bind(control);
  bind(0);
  RefreshInformationTexts();
  ApplyDialogRules();
}

// Marks the dialog unbound so that later clicks and edits do nothing more than update the form.
// The feature trees become read-only.
void TPoolTemplate::UnbindDialog() {
  FBound = false;
  FWatchedMemo = -1;
  FWatchedRichEdit = -1;
  for (int control = 1; control < FForm.Count(); ++control) {
    if (FForm.Control(control).Kind == TControlKind::TreeView && FForm.Tag(control) == 1)
      SetProperty(control, "ReadOnly", "True");
  }
}

// A control name the form does not know gives nothing. A missing property on a known control also
// gives nothing, through PropertyText.
std::optional<std::string> TPoolTemplate::ReadRuleProperty(const std::string& control,
                                                           const std::string& property) const {
  const int index = FForm.Find(control);
  if (index < 0) return std::nullopt;
  return FForm.PropertyText(index, property);
}

// Text with a dot is read as "Control.Property" and gives that property's current text. Without a
// dot, or when the lookup fails, the text is used literally, so "1.5" stays "1.5" because no
// control is named "1".
std::string TPoolTemplate::ResolveRuleValue(const std::string& value) const {
  const std::size_t dot = value.find('.');
  if (dot == std::string::npos) return value;
  return ReadRuleProperty(value.substr(0, dot), value.substr(dot + 1)).value_or(value);
}

void TPoolTemplate::ApplyDialogRules() {
  // A value a rule sets runs that control's change event, which does not run the rules again.
  if (FRuleDepth > 0) return;
  // Rules run in order against the live form, so a later rule sees what earlier ones set. A rule
  // fires when the equality test differs from NotEqual: a plain rule fires on equal, and a
  // NotEqual rule fires on unequal. ChangedByRule runs only when the target's text really changed.
  ++FRuleDepth;
  for (const TDialogRule& rule : FRules) {
    const auto current = ReadRuleProperty(rule.ConditionControl, rule.ConditionProperty);
    if (!current) continue;
    const bool equal = *current == ResolveRuleValue(rule.ConditionValue);
    if (equal == rule.NotEqual) continue;
    const int target = FForm.Find(rule.TargetControl);
    if (target < 0) continue;
    const std::string value = ResolveRuleValue(rule.AssignedValue);
    const auto before = FForm.PropertyText(target, rule.TargetProperty);
    if (!SetProperty(target, rule.TargetProperty, value)) continue;
    if (FForm.PropertyText(target, rule.TargetProperty) != before) ChangedByRule(target, rule.TargetProperty);
  }
  --FRuleDepth;
}

// A rule that changes what a control holds acts as the user's change would: the bound variable
// follows (only while the dialog is live, as for the user's own changes).
void TPoolTemplate::ChangedByRule(int control, const std::string& property) {
  // The property name is made canonical first. The check for Checked, Text, ItemIndex and Position
  // ignores case, while "Lines.Strings" must match exactly. A ListBox's Selected follows its new
  // ItemIndex. A ComboBox ItemIndex inside the item range also copies that item into Text.
  if (!Live()) return;
  TDialogControl& c = FForm.Control(control);
  const std::string name = CanonicalPropertyName(c.Kind, property);
  using K = TControlKind;
  const bool value =
      (HasKind(c.Kind, {K::CheckBox, K::RadioButton}) && SameTextIgnoringCase(name, "Checked")) ||
      (HasKind(c.Kind, {K::Edit, K::MaskEdit, K::ComboBox}) && SameTextIgnoringCase(name, "Text")) ||
      (HasKind(c.Kind, {K::ListBox, K::ComboBox}) && SameTextIgnoringCase(name, "ItemIndex")) ||
      (c.Kind == K::TrackBar && SameTextIgnoringCase(name, "Position")) ||
      (HasKind(c.Kind, {K::Memo, K::RichEdit}) && name == "Lines.Strings");
  if (!value) return;
  if (c.Kind == K::ListBox) {
    const std::int64_t index = FForm.Integer(control, "ItemIndex", -1);
    c.Selected = index < 0 ? std::vector<int>() : std::vector<int>{static_cast<int>(index)};
  }
  if (c.Kind == K::ComboBox && SameTextIgnoringCase(name, "ItemIndex")) {
    const std::vector<std::string> items = FForm.Strings(control, "Items.Strings");
    const std::int64_t index = FForm.Integer(control, "ItemIndex", -1);
    if (index >= 0 && static_cast<std::size_t>(index) < items.size())
      SetProperty(control, "Text", items[static_cast<std::size_t>(index)]);
  }
  ValueEvent(control);
}

// The variable and refreshes of a control's current value, as its change event does them.
void TPoolTemplate::ValueEvent(int control) {
  // Edits hand over to EditEvent, which runs the rules itself, so this returns without a second
  // run. Kinds with no variable return without running the rules.
  TDialogControl& c = FForm.Control(control);
  switch (c.Kind) {
    case TControlKind::Edit:
    case TControlKind::MaskEdit: EditEvent(control); return;
    case TControlKind::Memo:
    case TControlKind::RichEdit:
      // Lines are joined with CRLF and turned into newline tokens, so the variable holds a single
      // line.
      Define(control, TextToNewlineTokens(JoinLines(FForm.Strings(control, "Lines.Strings"), "\r\n")),
             c.Kind == TControlKind::Memo ? "Memo1Change" : "RichEdit1Change");
      RefreshInformationTexts();
      break;
    case TControlKind::CheckBox:
      Define(control, BoolToText(FForm.Bool(control, "Checked", false)), "CheckBox1Click");
      break;
    case TControlKind::RadioButton:
      // Every radio button on the form writes its variable, not only those in the clicked group.
      // This way the buttons the click turned off get false.
      for (int other = 1; other < FForm.Count(); ++other) {
        if (FForm.Control(other).Kind == TControlKind::RadioButton)
          Define(other, BoolToText(FForm.Bool(other, "Checked", false)), "RadioButton1Click");
      }
      break;
    case TControlKind::ListBox: {
      const std::vector<std::string> items = FForm.Strings(control, "Items.Strings");
      std::vector<std::string> chosen;
      // Only indices inside the item range count, and the chosen items are joined with
      // "$NEWLINE$", so items "A" and "C" give "A$NEWLINE$C".
      for (int index : c.Selected) {
        if (index >= 0 && static_cast<std::size_t>(index) < items.size()) chosen.push_back(items[static_cast<std::size_t>(index)]);
      }
      Define(control, JoinLines(chosen, "$NEWLINE$"), "ListBox1Click");
      break;
    }
    case TControlKind::ComboBox: Define(control, FForm.Text(control, "Text"), "ComboBox1Change"); break;
    case TControlKind::TrackBar: Define(control, FForm.Text(control, "Position"), "TrackBar1Change"); break;
    default: return;
  }
  ApplyDialogRules();
}

// After the edit's variable is defined, the tag 100 controls reread the variables, since one of
// them may show this same value. The rules then run.
void TPoolTemplate::EditEvent(int control) {
  Define(control, FForm.Text(control, "Text"),
         FForm.Control(control).Kind == TControlKind::MaskEdit ? "MaskEdit1Change" : "Edit1Change");
  RefreshInformationTexts();
  RefreshBoundControls();
  ApplyDialogRules();
}

// The text is always stored. Before binding nothing else happens. While updating, the variable
// write and its refreshes are skipped, but moving the focus is not. Focus moves on when the
// control reports it is full and has a limit: a MaskEdit with a mask, or an Edit with MaxLength
// above 0.
void TPoolTemplate::EditChanged(int control, const std::string& text, bool filled) {
  SetProperty(control, "Text", text);
  if (!FBound) return;
  if (!FContext.Updating) EditEvent(control);
  const TDialogControl& c = FForm.Control(control);
  const bool limited = c.Kind == TControlKind::MaskEdit ? !FForm.Text(control, "EditMask").empty()
                                                        : FForm.Integer(control, "MaxLength", 0) > 0;
  if (filled && limited && FObserver) FObserver->FocusNext(control);
}

void TPoolTemplate::MemoChanged(int control, const std::string& text) {
  // SetStrings does not notify, because the change came from the control itself.
  FForm.SetStrings(control, "Lines.Strings", SplitTextLines(text));
  if (Live()) ValueEvent(control);
}

void TPoolTemplate::CheckBoxClicked(int control, bool checked) {
  SetProperty(control, "Checked", checked ? "True" : "False");
  if (Live()) ValueEvent(control);
}

// Only radio buttons with the same parent are switched, so separate groups keep their own choice.
void TPoolTemplate::RadioButtonClicked(int control) {
  const int parent = FForm.Control(control).Parent;
  for (int other = 1; other < FForm.Count(); ++other) {
    const TDialogControl& c = FForm.Control(other);
    if (c.Kind == TControlKind::RadioButton && c.Parent == parent)
      SetProperty(other, "Checked", other == control ? "True" : "False");
  }
  if (Live()) ValueEvent(control);
}

// The selection is sorted, and ItemIndex becomes the lowest index or -1, so {3,1} gives Selected
// {1,3} and ItemIndex 1. ItemIndex is written without notifying.
void TPoolTemplate::ListSelectionChanged(int control, const std::vector<int>& selected) {
  TDialogControl& c = FForm.Control(control);
  c.Selected = selected;
  std::sort(c.Selected.begin(), c.Selected.end());
  FForm.SetPropertyText(control, "ItemIndex", IntegerText(c.Selected.empty() ? -1 : c.Selected.front()));
  if (Live()) ValueEvent(control);
}

// Indices are sorted for binary_search, and CheckedItems is kept ascending by every writer. For
// the tag 1 feature list, each item whose check changed is passed to the components, and the list
// is then rebuilt from their answer. This happens whether or not the dialog is live, so a change
// the components refuse shows up again as before.
void TPoolTemplate::CheckListChanged(int control, const std::vector<int>& checked) {
  TDialogControl& c = FForm.Control(control);
  std::vector<int> sorted = checked;
  std::sort(sorted.begin(), sorted.end());
  const std::vector<std::string> items = FForm.Strings(control, "Items.Strings");
  if (FForm.Tag(control) == 1) {
    // The feature list: the components decide; locked features spring back.
    IDialogComponents& components = FContext.Services.Components;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const bool was = std::binary_search(c.CheckedItems.begin(), c.CheckedItems.end(), static_cast<int>(i));
      const bool now = std::binary_search(sorted.begin(), sorted.end(), static_cast<int>(i));
      if (was != now) components.CheckFeature(items[i], now);
    }
    c.CheckedItems.clear();
    std::vector<std::string> names;
    for (const auto& [name, state] : components.FeatureList()) {
      if (state) c.CheckedItems.push_back(static_cast<int>(names.size()));
      names.push_back(name);
    }
    FForm.SetStrings(control, "Items.Strings", names);
    Notify(control);
    RefreshInformationTexts();
    ApplyDialogRules();
    return;
  }
  c.CheckedItems = sorted;
  // For other lists the checks are stored even when not live, but the variable is defined only
  // when live.
  if (!Live()) return;
  std::vector<std::string> chosen;
  for (int index : sorted) {
    if (index >= 0 && static_cast<std::size_t>(index) < items.size()) chosen.push_back(items[static_cast<std::size_t>(index)]);
  }
  Define(control, JoinLines(chosen, "$NEWLINE$"), "CheckListBox1ClickCheck");
  ApplyDialogRules();
}

// An index outside the item range sets ItemIndex but leaves Text as it was, and the variable then
// takes that Text.
void TPoolTemplate::ComboSelected(int control, int index) {
  const std::vector<std::string> items = FForm.Strings(control, "Items.Strings");
  SetProperty(control, "ItemIndex", IntegerText(index));
  if (index >= 0 && static_cast<std::size_t>(index) < items.size())
    SetProperty(control, "Text", items[static_cast<std::size_t>(index)]);
  if (!Live()) return;
  Define(control, FForm.Text(control, "Text"), "ComboBox1Click");
  ApplyDialogRules();
}

void TPoolTemplate::ComboTyped(int control, const std::string& text) {
  const std::vector<std::string> items = FForm.Strings(control, "Items.Strings");
  const auto found = std::find(items.begin(), items.end(), text);
  // ItemIndex follows an exact match of the typed text, or -1. Both properties are written without
  // notifying, because the control already shows them.
  FForm.SetPropertyText(control, "ItemIndex", IntegerText(found == items.end() ? -1 : found - items.begin()));
  FForm.SetPropertyText(control, "Text", text);
  if (!Live()) return;
  Define(control, text, "ComboBox1Change");
  ApplyDialogRules();
}

void TPoolTemplate::TrackBarChanged(int control, std::int64_t position) {
  SetProperty(control, "Position", IntegerText(position));
  if (Live()) ValueEvent(control);
}

// The edit named in "Associate" gets the position as its text. It runs its change event when live,
// so its variable follows the up-down control. An associate that is missing or is not an edit gets
// nothing.
void TPoolTemplate::UpDownChanged(int control, std::int64_t position) {
  SetProperty(control, "Position", IntegerText(position));
  const int associate = FForm.Find(FForm.Text(control, "Associate"));
  if (associate < 0) return;
  const TControlKind kind = FForm.Control(associate).Kind;
  if (kind != TControlKind::Edit && kind != TControlKind::MaskEdit) return;
  SetProperty(associate, "Text", IntegerText(position));
  if (Live()) EditEvent(associate);
}

// The variable gets the selected node's caption, or is empty when the path no longer fits. For the
// tag 1 feature tree, the captions from the root down are joined with "\", so path {0,2} under
// "Program" gives "Program\Help" when that node is "Help". FHighlighted then drives the
// description and size texts.
void TPoolTemplate::TreeSelectionChanged(int control, const std::vector<int>& path) {
  TDialogControl& c = FForm.Control(control);
  c.SelectedNode = path;
  if (!Live()) return;
  const TTreeNode* node = NodeAt(c.Nodes, path);
  Define(control, node ? node->Caption : std::string(), "TreeView1Change");
  if (FForm.Tag(control) == 1) {
    std::string feature;
    std::vector<int> prefix;
    for (int position : path) {
      prefix.push_back(position);
      const TTreeNode* step = NodeAt(c.Nodes, prefix);
      if (!step) break;
      if (!feature.empty()) feature += '\\';
      feature += step->Caption;
    }
    FHighlighted = feature;
    RefreshInformationTexts();
  }
  ApplyDialogRules();
}

// A tag 1 FileListBox also makes the selected file's folder the target folder.
void TPoolTemplate::FileSelected(int control, const std::string& file) {
  TDialogControl& c = FForm.Control(control);
  c.File = file;
  if (!Live()) return;
  Define(control, file, c.Kind == TControlKind::ShellList ? "PTShellList1Change" : "FileListBox1Change");
  RefreshBoundControls();
  if (FForm.Tag(control) == 1 && c.Kind == TControlKind::FileListBox) ApplyTargetFolder(ParentFolder(file));
  ApplyDialogRules();
}

// The folder is always stored, and a ShellList's file selection is cleared because it belonged to
// the old folder. Kinds without a reason, such as FileListBox, never define a variable here.
void TPoolTemplate::FolderChanged(int control, const std::string& folder) {
  TDialogControl& c = FForm.Control(control);
  const char* reason = nullptr;
  switch (c.Kind) {
    case TControlKind::DirectoryListBox: reason = "DirectoryListBox1Change"; break;
    case TControlKind::DriveComboBox: reason = "DriveComboBox1Change"; break;
    case TControlKind::ShellTree: reason = "PTShellTree1Change"; break;
    case TControlKind::ShellCombo: reason = "PTShellCombo1Change"; break;
    case TControlKind::ShellList: reason = "PTShellList1FolderChanged"; break;
    default: break;
  }
  c.Folder = FolderPath(folder);
  if (c.Kind == TControlKind::ShellList) c.File.clear();
  if (!Live() || !reason) return;
  FolderEvent(control, c.Folder, reason);
}

void TPoolTemplate::FolderEvent(int control, const std::string& folder, const char* reason) {
  Define(control, folder, reason);
  RefreshBoundControls();
  if (FForm.Tag(control) == 1) ApplyTargetFolder(folder);
  ApplyDialogRules();
}

// Clicks on the form itself, on indices out of range, before binding, or on disabled or
// non-clickable controls are ignored. The tag picks the action: 1 Next, 2 Back, 3 Cancel, 4 browse
// for the target folder, 5 a custom result carrying the control's name, and 6 browse for the
// control's own variable. Rules run after any accepted click.
void TPoolTemplate::Clicked(int control) {
  if (!FBound || control <= 0 || control >= FForm.Count()) return;
  const TDialogControl& c = FForm.Control(control);
  if (!IsClickable(c.Kind) || !FForm.Bool(control, "Enabled", true)) return;
  switch (FForm.Tag(control)) {
    case 1: SetResult(kResultNext); break;
    case 2: SetResult(kResultBack); break;
    case 3: ClickCancel(control); break;
    case 4: ClickBrowse(control, true); break;
    case 5:
      FCustomResult = c.Name;
      SetResult(kResultCustom);
      break;
    case 6: ClickBrowse(control, false); break;
    default: break;
  }
  ApplyDialogRules();
}

// The taskbar progress mode is set with true before the prompt and with false after it, whatever
// the answer. Only a confirmed cancel sets DRAV_IsCancelled, disables the button and reports the
// cancel result.
void TPoolTemplate::ClickCancel(int control) {
  TDialogServices& services = FContext.Services;
  services.Taskbar.SetTaskbarProgressMode(true, false);
  const bool confirmed = services.Prompts.ConfirmCancel(FWindow);
  if (confirmed) {
    FContext.Set("DRAV_IsCancelled", "TRUE", "ShowDesign");
    SetProperty(control, "Enabled", "False");
    SetResult(kResultCancel);
  }
  services.Taskbar.SetTaskbarProgressMode(false, false);
}

// For the target folder, the browse starts from the first Edit with tag 2, or else from the
// context's target text. Otherwise it starts from the variable named after the control, in upper
// case. It always starts at the deepest existing ancestor of that path. A cancelled prompt changes
// nothing.
void TPoolTemplate::ClickBrowse(int control, bool target) {
  TDialogServices& services = FContext.Services;
  std::string initial;
  if (target) {
    for (int c = 1; c < FForm.Count() && initial.empty(); ++c) {
      if (FForm.Control(c).Kind == TControlKind::Edit && FForm.Tag(c) == 2) initial = FForm.Text(c, "Text");
    }
    if (initial.empty()) initial = FContext.TargetFolderText;
  } else {
    initial = services.Variables.GetValue(UpperAscii(FForm.Control(control).Name));
  }
  initial = DeepestExistingAncestor(initial, services.Files);
  services.Taskbar.SetTaskbarProgressMode(true, false);
  const std::optional<std::string> chosen = services.Prompts.BrowseForFolder(FWindow, initial);
  services.Taskbar.SetTaskbarProgressMode(false, false);
  if (!chosen) return;
  if (target) {
    ApplyTargetFolder(*chosen);
    return;
  }
  // The variable is named after the control's name, not its hint, and matches where the initial
  // folder was read from.
  FContext.Define(UpperAscii(FForm.Control(control).Name), FolderPath(*chosen), "SetCustomDirectoryEditText");
  RefreshInformationTexts();
  RefreshBoundControls();
  ApplyDialogRules();
}

// Combines the current target text and sub folder with the chosen folder. It writes the result
// into every Edit with tag 2, and each runs its change event when live.
void TPoolTemplate::ApplyTargetFolder(const std::string& folder) {
  const std::string text = TargetFolderText(FContext.TargetFolderText, FContext.TargetSubFolder, folder);
  for (int control = 1; control < FForm.Count(); ++control) {
    if (FForm.Control(control).Kind != TControlKind::Edit || FForm.Tag(control) != 2) continue;
    SetProperty(control, "Text", text);
    if (Live()) EditEvent(control);
  }
  RefreshInformationTexts();
  RefreshBoundControls();
  ApplyDialogRules();
}

void TPoolTemplate::Scrolled(int control, const TScrollPosition& position) {
  if (!FBound || (control != FWatchedMemo && control != FWatchedRichEdit)) return;
  // left is how far the view is from the bottom. For example, Maximum 1000 and Page 200 with
  // Position 850 gives 150, which is within a page, so the end counts as reached. Position 700
  // gives 300, which returns. A negative left also counts as the end. MaxLength then gets
  // kReadToEnd once, for the rules to test.
  const std::int64_t left = position.Maximum - position.Position;
  if (left >= 0 && left > position.Page) return;
  if (FForm.Integer(control, "MaxLength", 0) == kReadToEnd) return;
  SetProperty(control, "MaxLength", IntegerText(kReadToEnd));
  ApplyDialogRules();
}

// External links go to the shell unchanged, and other schemes do nothing. Local links resolve
// against the shown page, or against the support folder when none is shown. ".wav" is played and
// ".exe" is started with the link's parameter. A missing file is ignored, except for a
// fragment-only link, whose target is empty.
TLinkOutcome TPoolTemplate::LinkClicked(int control, const std::string& href) {
  TDialogControl& c = FForm.Control(control);
  const TLink link = ClassifyLink(href);
  TLinkOutcome outcome;
  if (link.Kind == TLinkKind::External) {
    FContext.Services.Shell.OpenAddress(href);
    return outcome;
  }
  if (link.Kind != TLinkKind::Local) return outcome;
  const std::string target = ResolveAgainstPage(c.Page.empty() ? FContext.SupportFolder : c.Page, link.Target);
  if (EndsWithIgnoringCase(target, ".wav")) {
    FContext.Services.Shell.PlaySound(target);
    return outcome;
  }
  if (EndsWithIgnoringCase(target, ".exe")) {
    FContext.Services.Shell.StartProgram(target, link.Parameter);
    return outcome;
  }
  if (!link.Target.empty() && !FContext.Services.Files.IsFile(target)) return outcome;
  outcome.Show = true;
  outcome.Page = target;
  outcome.Fragment = link.Fragment;
  // A jump within the same page only scrolls to the fragment, so it neither resets the notice nor
  // reschedules the refresh.
  if (target != c.Page) PageShown(control, target);
  return outcome;
}

void TPoolTemplate::PageShown(int control, const std::string& page) {
  TDialogControl& c = FForm.Control(control);
  c.Page = page;
  c.Notice.clear();
  Notify(control);
  ScheduleRefresh(control, page);
}

// Any pending refresh is stopped first, so at most one is ever pending. No timer is set when the
// page is unreadable, has no meta refresh, or names a missing target. Seconds become milliseconds,
// so "5; url=next.html" waits 5000 ms.
void TPoolTemplate::ScheduleRefresh(int control, const std::string& page) {
  IDialogClock& clock = FContext.Services.Clock;
  if (FRefreshTimer) clock.StopTimer(FRefreshTimer);
  FRefreshTimer = 0;
  const std::optional<std::string> html = FContext.Services.Files.ReadFile(page);
  if (!html) return;
  const std::optional<TMetaRefresh> refresh = FindMetaRefresh(*html);
  if (!refresh) return;
  const std::string target = ResolveAgainstPage(page, refresh->Target);
  if (!FContext.Services.Files.IsFile(target)) return;
  std::weak_ptr<bool> alive = FAlive;
  FRefreshTimer = clock.StartTimer(refresh->Seconds * 1000, [this, alive, control, page, target] {
    if (alive.expired() || !*alive.lock()) return;
    FRefreshTimer = 0;
    // When the viewer has since moved to another page, the refresh is dropped. Otherwise a
    // non-empty target title becomes the form caption, and PageShown arms the target's own
    // refresh, so refreshes can chain.
    if (FForm.Control(control).Page != page) return;
    if (const auto next = FContext.Services.Files.ReadFile(target)) {
      const std::string title = HtmlTitle(DecodeTextFile(*next, FContext.CodePage));
      if (!title.empty()) SetProperty(0, "Caption", title);
    }
    PageShown(control, target);
  });
}

// Static texts with tags 2 to 6 show, in turn, the highlighted feature's description, its size,
// the required space, the free space, and free minus required. A value the components do not give
// leaves the caption empty. For example, 10,000,000 free and 4,000,000 required show 6,000,000
// formatted.
void TPoolTemplate::RefreshInformationTexts() {
  IDialogComponents& components = FContext.Services.Components;
  for (int control = 1; control < FForm.Count(); ++control) {
    if (FForm.Control(control).Kind != TControlKind::StaticText) continue;
    const std::int64_t tag = FForm.Tag(control);
    if (tag < 2 || tag > 6) continue;
    std::string text;
    auto bytes = [&](std::optional<std::int64_t> value) {
      if (value) text = components.FormatByteSize(*value);
    };
    switch (tag) {
      case 2:
        if (const auto description = components.Description(FHighlighted)) text = NewlineTokensToText(*description);
        break;
      case 3: bytes(components.Size(FHighlighted)); break;
      case 4: bytes(components.RequiredSpace()); break;
      case 5: bytes(components.FreeSpace()); break;
      case 6: {
        const auto free = components.FreeSpace();
        const auto required = components.RequiredSpace();
        if (free && required) bytes(*free - *required);
        break;
      }
      default: break;
    }
    SetProperty(control, "Caption", text);
  }
}

// Only tag 100 controls reread their variables. The updating scope keeps their change handlers
// from writing the values back. A drive combo box moves only when the value's mount point exists
// as a folder.
void TPoolTemplate::RefreshBoundControls() {
  TUpdatingScope updating(FContext);
  IDialogFiles& files = FContext.Services.Files;
  for (int control = 1; control < FForm.Count(); ++control) {
    if (FForm.Tag(control) != 100) continue;
    const std::string hint = FForm.Hint(control);
    if (hint.empty()) continue;
    const std::string value = FContext.Services.Variables.ReadVariable(hint);
    if (value == kNotExisting) continue;
    TDialogControl& c = FForm.Control(control);
    switch (c.Kind) {
      case TControlKind::Edit:
      case TControlKind::MaskEdit: SetProperty(control, "Text", ReduceDoubledSeparators(value)); break;
      case TControlKind::FileListBox:
        if (files.IsFile(value)) {
          c.File = value;
          ShowFolder(control, ParentFolder(value));
          Notify(control);
        } else if (files.IsFolder(value)) {
          ShowFolder(control, value);
        }
        break;
      case TControlKind::DirectoryListBox:
      case TControlKind::ShellTree:
      case TControlKind::ShellList:
      case TControlKind::ShellCombo:
        if (files.IsFolder(value)) ShowFolder(control, value);
        break;
      case TControlKind::DriveComboBox: {
        const std::string mount = MountPointOf(value, files.MountPoints());
        if (!mount.empty() && files.IsFolder(mount)) ShowFolder(control, mount);
        break;
      }
      default: break;
    }
  }
}

// The taskbar always gets the raw position and maximum. Text controls are rebuilt so that expanded
// variables show their new values, while the tag 1 static text takes the progress text directly.
void TPoolTemplate::ShowProgress(const TProgressValues& values) {
  FContext.Services.Taskbar.ShowProgress(values.Position, values.Maximum);
  for (int control = 1; control < FForm.Count(); ++control) {
    TDialogControl& c = FForm.Control(control);
    const std::int64_t tag = FForm.Tag(control);
    switch (c.Kind) {
      case TControlKind::Label:
      case TControlKind::Button:
      case TControlKind::BitBtn:
      case TControlKind::SpeedButton:
      case TControlKind::BmpButton:
      case TControlKind::Panel:
      case TControlKind::TabSheet: RebuildTexts(control); break;
      case TControlKind::StaticText:
        if (tag == 1) {
          SetProperty(control, "Caption", values.Text);
        } else {
          RebuildTexts(control);
        }
        break;
      case TControlKind::ProgressBar:
      case TControlKind::Gauge: {
        const bool gauge = c.Kind == TControlKind::Gauge;
        const char* minName = gauge ? "MinValue" : "Min";
        const char* maxName = gauge ? "MaxValue" : "Max";
        const char* positionName = gauge ? "Progress" : "Position";
        if (tag == 1) {
          if (!gauge) {
            // Only a ProgressBar can go marquee, and then it keeps its range. When values are not
            // showable, the bar is filled by setting its position to its maximum. A ProgressBar
            // gets a range scaled by ScaleForProgressBar, while a Gauge takes the raw numbers.
            const bool marquee = values.Mode == "MARQUEE";
            if (c.Marquee != marquee) {
              c.Marquee = marquee;
              Notify(control);
            }
            if (marquee) break;
          }
          if (!values.Showable) {
            SetProperty(control, positionName, FForm.Text(control, maxName));
            break;
          }
          const TProgressRange range = gauge ? TProgressRange{values.Minimum, values.Maximum, values.Position}
                                             : ScaleForProgressBar(values.Minimum, values.Maximum, values.Position);
          SetProperty(control, minName, IntegerText(range.Minimum));
          SetProperty(control, maxName, IntegerText(range.Maximum));
          SetProperty(control, positionName, IntegerText(ClampPosition(range)));
        } else if (tag == 100) {
          // A tag 100 bar shows the percentage held in the variable named by its hint, and 100
          // when BoundPercent gives none.
          const auto percent = BoundPercent(Expand("$" + FForm.Hint(control) + "$"));
          SetProperty(control, minName, "0");
          SetProperty(control, maxName, "100");
          SetProperty(control, positionName, IntegerText(percent.value_or(100)));
        }
        break;
      }
      default: break;
    }
  }
  ApplyDialogRules();
}

// Tick starts a new timer each time it runs, so the callback runs about once a second until the
// destructor stops it.
void TPoolTemplate::StartTickTimer() {
  std::weak_ptr<bool> alive = FAlive;
  FTickTimer = FContext.Services.Clock.StartTimer(1000, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    Tick();
  });
}

void TPoolTemplate::Tick() {
  // The timer that just fired is forgotten before a new one starts, so FTickTimer always names the
  // pending one.
  FTickTimer = 0;
  // Progress is refreshed only while the worker is busy and a refresh callback is set.
  if (FContext.Services.RunState.WorkerBusy() && FContext.RefreshProgress) FContext.RefreshProgress();
  StartTickTimer();
}

}  // namespace setup
