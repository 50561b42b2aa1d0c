#pragma once

// One dialog object: the author's form with its rules, bound to the variables before each display,
// answering the user's changes and clicks, and showing progress. It knows no window system: a view
// (the Qt widgets, or the headless transcript) draws it and reports what the user did through the
// event calls below; the dialog tells the view what changed through IDialogObserver.
// Every call is made on the user-interface thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/dialog_services.h"
#include "setup/dialogs/html_page.h"
#include "setup/dialogs/rule_file.h"

namespace setup {

// Result codes of a display.
inline constexpr std::int64_t kResultWaiting = -1;
inline constexpr std::int64_t kResultCancel = 2;
inline constexpr std::int64_t kResultNext = 6;
inline constexpr std::int64_t kResultBack = 7;
inline constexpr std::int64_t kResultCustom = 8;

// The maximum length that marks a watched text as read to its end.
inline constexpr std::int64_t kReadToEnd = 2147483647;

class IDialogObserver {
public:
  virtual ~IDialogObserver() = default;
  // Something the control shows changed: a property, its items, selection, content or folder.
  // Index 0 is the form (caption, size).
  virtual void ControlChanged(int control) = 0;
  // An edit reached its maximum length, or a masked edit its complete mask: move the focus on.
  virtual void FocusNext(int control) = 0;
  // The dialog's result changed (a button role ended a modal wait).
  virtual void ResultChanged() = 0;
};

// State shared by every dialog of the process.
struct TDialogContext {
  explicit TDialogContext(TDialogServices& services) : Services(services) {}
  TDialogServices& Services;
  std::string SupportFolder;  // ends with "/"
  std::string CodePage;       // of the author's text files without byte-order mark; empty: the process's
  // Set while the engine itself writes into controls: control events change no variable then.
  bool Updating = false;
  // Design texts remembered at the first binding, by "<DIALOG FILE>.<CONTROL>" in upper case.
  std::map<std::string, std::string> RememberedTexts;
  // Set when a dialog is shown: the path form of TARGETDIR and its part below the deepest
  // existing ancestor.
  std::string TargetFolderText;
  std::string TargetSubFolder;
  // Refreshes the progress display from the progress channel (the tick timer's work).
  std::function<void()> RefreshProgress;
  // Called after every assignment the dialogs make, with its reason (a trace for logs and tests).
  std::function<void(const std::string& name, const std::string& value, const std::string& reason)> Trace;

  // The dialogs' assignments: DefineVariable and SetVariable of the store, then the trace.
  void Define(const std::string& name, const std::string& value, const std::string& reason);
  void Set(const std::string& name, const std::string& value, const std::string& reason);
};

struct TProgressValues {
  std::string Text;
  std::int64_t Minimum = 0;
  std::int64_t Maximum = 100;
  std::int64_t Position = 0;
  bool Showable = true;  // false: the channel held a value that is not a number
  std::string Mode;      // PROGRESSMODE
};

// A scroll position of a watched text, in the platform's terms: the last line or pixel of the
// content, the first one shown, and how many are shown.
struct TScrollPosition {
  std::int64_t Maximum = 0;
  std::int64_t Position = 0;
  std::int64_t Page = 0;
};

// What the view does after a link of an HTML page was clicked.
struct TLinkOutcome {
  bool Show = false;     // show `Page` (a file) in the viewer, at `Fragment` when not empty
  std::string Page;
  std::string Fragment;
};

class TPoolTemplate {
public:
  // `context` must outlive the object. Starts the tick timer.
  TPoolTemplate(TDialogContext& context, TDialogForm form, std::vector<TDialogRule> rules, std::string sourceName);
  ~TPoolTemplate();
  TPoolTemplate(const TPoolTemplate&) = delete;
  TPoolTemplate& operator=(const TPoolTemplate&) = delete;

  TDialogForm& Form() { return FForm; }
  const TDialogForm& Form() const { return FForm; }
  const std::vector<TDialogRule>& Rules() const { return FRules; }
  // The description's file name ("Welcome.dfm"); translations and remembered texts use it.
  const std::string& SourceName() const { return FSourceName; }

  void SetObserver(IDialogObserver* observer) { FObserver = observer; }
  std::uintptr_t Window() const { return FWindow; }
  void SetWindow(std::uintptr_t window) { FWindow = window; }

  std::int64_t Result() const { return FResult; }
  void SetResult(std::int64_t result);
  const std::string& CustomResult() const { return FCustomResult; }
  bool NotModal() const { return FNotModal; }
  void SetNotModal(bool notModal) { FNotModal = notModal; }
  // The window refuses to be closed by the user.
  bool MayClose() const { return FMayClose; }
  const std::string& HighlightedComponent() const { return FHighlighted; }
  int WatchedMemo() const { return FWatchedMemo; }
  int WatchedRichEdit() const { return FWatchedRichEdit; }
  bool Bound() const { return FBound; }

  // The form's client size in design pixels (ClientWidth/ClientHeight, else Width/Height less a
  // dialog frame).
  int ClientWidth() const;
  int ClientHeight() const;

  // Binding: texts rebuilt from the remembered design texts (or their translations) with the
  // variables expanded, values from the variables the hints name, role defaults, progress,
  // content files, watched texts, feature tree and list, information texts and rules; all with
  // the updating flag set. Nothing in a silent run.
  void BindDialog();
  void UnbindDialog();

  void ApplyDialogRules();
  void RefreshInformationTexts();
  void RefreshBoundControls();
  void ApplyTargetFolder(const std::string& folder);
  // One refresh of the progress display for this (the current) dialog.
  void ShowProgress(const TProgressValues& values);

  // The user's changes and clicks, reported by the view. Each records the new state in the
  // control; while the dialog is bound and the updating flag is clear it also defines the bound
  // variable with its reason and refreshes what depends on it.
  void EditChanged(int control, const std::string& text, bool maskComplete = false);
  void MemoChanged(int control, const std::string& text);  // memo and rich edit; CR LF breaks
  void CheckBoxClicked(int control, bool checked);
  void RadioButtonClicked(int control);
  void ListSelectionChanged(int control, const std::vector<int>& selected);
  void CheckListChanged(int control, const std::vector<int>& checked);
  void ComboSelected(int control, int index);
  void ComboTyped(int control, const std::string& text);
  void TrackBarChanged(int control, std::int64_t position);
  void UpDownChanged(int control, std::int64_t position);
  void TreeSelectionChanged(int control, const std::vector<int>& path);
  void FileSelected(int control, const std::string& file);
  void FolderChanged(int control, const std::string& folder);
  void Clicked(int control);
  void Scrolled(int control, const TScrollPosition& position);
  TLinkOutcome LinkClicked(int control, const std::string& href);
  void PageShown(int control, const std::string& page);

  // The remembered design text of a control's text property (Caption, Text, Lines, Items).
  std::string RememberedText(int control, const std::string& slot);

private:
  bool Live() const { return FBound && !FContext.Updating; }
  void Notify(int control);
  bool SetProperty(int control, const std::string& property, const std::string& text);
  void SetLines(int control, const std::string& property, const std::vector<std::string>& lines);
  std::string Expand(const std::string& text) const;
  void Define(int control, const std::string& value, const char* reason);

  void RebuildTexts(int control);
  void BindValue(int control);
  void BindRoleDefaults(int control, const std::string& targetAncestor);
  void LoadContent(int control);
  void ShowFolder(int control, const std::string& folder);
  void ChangedByRule(int control, const std::string& property);
  void ValueEvent(int control);
  void EditEvent(int control);
  void FolderEvent(int control, const std::string& folder, const char* reason);
  std::optional<std::string> ReadRuleProperty(const std::string& control, const std::string& property) const;
  std::string ResolveRuleValue(const std::string& value) const;
  void ClickCancel(int control);
  void ClickBrowse(int control, bool target);
  void StartTickTimer();
  void Tick();
  void ScheduleRefresh(int control, const std::string& page);

  TDialogContext& FContext;
  TDialogForm FForm;
  std::vector<TDialogRule> FRules;
  std::string FSourceName;
  IDialogObserver* FObserver = nullptr;
  std::uintptr_t FWindow = 0;
  std::int64_t FResult = 0;
  std::string FCustomResult;
  bool FNotModal = false;
  bool FMayClose = false;
  std::string FHighlighted;
  int FWatchedMemo = -1;
  int FWatchedRichEdit = -1;
  bool FBound = false;
  int FRuleDepth = 0;
  std::vector<std::vector<TTreeNode>> FDesignNodes;  // per control: Items.NodeData as loaded
  IDialogClock::TTimerId FTickTimer = 0;
  IDialogClock::TTimerId FRefreshTimer = 0;
  std::shared_ptr<bool> FAlive;
};

}  // namespace setup
