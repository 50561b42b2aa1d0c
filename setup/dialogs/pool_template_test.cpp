/*
 * Tests for TPoolTemplate, driven through the fakes of TDialogFixture (variables, files,
 * translations, components, prompts, taskbar, shell, clock and run state). Each test builds a
 * dialog from form text, and optionally rule text, with Make, binds it, then plays the view's part
 * by calling the event methods. It checks the controls' properties, the variable store and the
 * Trace of assignments. Index 0 of a form is the form itself, so its first declared control has
 * index 1; several tests below use these raw indices.
 */
#include "setup/dialogs/pool_template.h"

#include <gtest/gtest.h>

#include "setup/dialogs/test_support.h"

namespace setup {
namespace {

using testing_fakes::TAssignment;
using testing_fakes::TDialogFixture;

// A page with one control of nearly every bindable kind, each bound to a variable of its own.
const char* const kBoundPage = R"(object frmPage: TForm
  Caption = 'Setup of $TITLE$'
  object lblTitle: TLabel
    Caption = 'Install $TITLE$ into $TARGETDIR$'
  end
  object edtName: TEdit
    Hint = 'USERNAME'
  end
  object edtFolder: TEdit
    Hint = 'targetdir'
    Tag = 2
  end
  object mskSerial: TMaskEdit
    Hint = 'SERIAL'
    EditMask = '0000-0000;1;_'
  end
  object memNotes: TMemo
    Hint = 'NOTES'
  end
  object redNotes: TRichEdit
    Hint = 'RICHNOTES'
  end
  object chkDesktop: TRzCheckBox
    Caption = 'Desktop icon'
    Hint = 'DESKTOP'
  end
  object rbFull: TRzRadioButton
    Hint = 'FULL'
  end
  object rbCustom: TRzRadioButton
    Hint = 'CUSTOM'
  end
  object lstColours: TListBox
    Hint = 'COLOURS'
    MultiSelect = True
    Items.Strings = (
      'red'
      'green'
      'blue')
  end
  object clbParts: TCheckListBox
    Hint = 'PARTS'
    Items.Strings = (
      'docs'
      'samples'
      'tools')
  end
  object cmbKind: TComboBox
    Hint = 'KIND'
    Items.Strings = (
      'Typical'
      'Complete')
  end
  object trkLevel: TTrackBar
    Hint = 'LEVEL'
  end
  object tvwPick: TTreeView
    Hint = 'PICKED'
  end
  object flbFiles: TFileListBox
    Hint = 'PICKEDFILE'
  end
  object dirFolders: TDirectoryListBox
    Hint = 'PICKEDDIR'
  end
  object drvDrives: TDriveComboBox
    Hint = 'PICKEDDRIVE'
  end
  object shtTree: TPTShellTree
    Hint = 'SHELLTREE'
  end
  object shcCombo: TPTShellCombo
    Hint = 'SHELLCOMBO'
  end
  object shlList: TPTShellList
    Hint = 'SHELLLIST'
  end
end
)";

class PoolTemplateTest : public ::testing::Test, public TDialogFixture {
protected:
  // Looks a control up by name. A missing name fails the test with that name but still returns the
  // negative index, so later expectations fail too instead of stopping the test.
  int Index(TPoolTemplate& dialog, const char* name) {
    const int index = dialog.Form().Find(name);
    EXPECT_GE(index, 0) << name;
    return index;
  }
  std::string Text(TPoolTemplate& dialog, const char* name, const char* property) {
    return dialog.Form().Text(Index(dialog, name), property);
  }
  // Gives an empty assignment when nothing was traced, so comparing against an expected assignment
  // fails cleanly instead of calling back() on an empty vector.
  TAssignment Last() { return Trace.empty() ? TAssignment{} : Trace.back(); }
};

// TARGETDIR is not set here, so the expected "/opt/Maker/Product/" is the fixture's own value for
// it. A label's caption depends on both TITLE and TARGETDIR.
TEST_F(PoolTemplateTest, BindingRebuildsTextsFromTheDesignTextsWithVariablesExpanded) {
  Variables.SetValue("TITLE", "Scrivet");
  auto dialog = Make(kBoundPage);
  dialog->BindDialog();
  EXPECT_EQ(Text(*dialog, "frmPage", "Caption"), "Setup of Scrivet");
  EXPECT_EQ(Text(*dialog, "lblTitle", "Caption"), "Install Scrivet into /opt/Maker/Product/");

  // A rule or the user may change a caption; the next binding starts from the design text again
  // and shows the variables as they are then.
  dialog->Form().SetPropertyText(Index(*dialog, "lblTitle"), "Caption", "changed");
  // Changing TARGETDIR after the first binding shows that expansion happens at each binding and
  // not once at load time.
  Variables.SetValue("TARGETDIR", "/srv/app/");
  dialog->BindDialog();
  EXPECT_EQ(Text(*dialog, "lblTitle", "Caption"), "Install Scrivet into /srv/app/");
}

// Translation keys are the upper-case dialog-and-control names. A translated list text is split
// into items at $NEWLINE$, so "eins$NEWLINE$zwei" becomes two items.
TEST_F(PoolTemplateTest, BindingShowsTranslationsOfTheActiveLanguage) {
  const char* page = "object F: TForm\n  object lblTitle: TLabel\n    Caption = 'Welcome'\n  end\n"
                     "  object lstChoices: TListBox\n    Items.Strings = (\n      'one'\n      'two')\n  end\nend";
  Translations.FLanguage = "German";
  Translations.FTexts["PAGE.LBLTITLE"] = "Willkommen bei $TITLE$";
  Translations.FTexts["PAGE.LSTCHOICES"] = "eins$NEWLINE$zwei";
  Variables.SetValue("TITLE", "Scrivet");
  auto dialog = Make(page);
  dialog->BindDialog();
  EXPECT_EQ(Text(*dialog, "lblTitle", "Caption"), "Willkommen bei Scrivet");
  EXPECT_EQ(dialog->Form().Strings(Index(*dialog, "lstChoices"), "Items"), (std::vector<std::string>{"eins", "zwei"}));
}

// Checks how each control kind turns a variable's text into its value. "true" and "-1" both count
// as checked, a list or combo selects the item whose text matches, a check list checks each item
// named between $NEWLINE$ separators, and a file list opens the file's folder.
TEST_F(PoolTemplateTest, BindingTakesValuesFromTheVariablesTheHintsName) {
  Variables.SetValue("USERNAME", "Ann");
  Variables.SetValue("SERIAL", "1234-5678");
  Variables.SetValue("DESKTOP", "true");
  Variables.SetValue("CUSTOM", "-1");
  Variables.SetValue("COLOURS", "green");
  Variables.SetValue("PARTS", "docs$NEWLINE$tools");
  Variables.SetValue("KIND", "Complete");
  Variables.SetValue("LEVEL", "7");
  Variables.SetValue("PICKEDFILE", "/data/a.txt");
  Variables.SetValue("PICKEDDIR", "/data/");
  Variables.SetValue("SHELLTREE", "/missing/");
  Files.AddFile("/data/a.txt", "x");
  // In C++ this literal holds a doubled forward slash and two backslashes, which binding reduces
  // to one of each. The edit's hint is the lower-case 'targetdir', so the hint's variable name is
  // matched regardless of case.
  Variables.SetValue("TARGETDIR", "/opt//Maker\\\\Product/");
  auto dialog = Make(kBoundPage);
  dialog->BindDialog();
  TDialogForm& form = dialog->Form();
  EXPECT_EQ(Text(*dialog, "edtName", "Text"), "Ann");
  EXPECT_EQ(Text(*dialog, "edtFolder", "Text"), "/opt/Maker\\Product/");  // doubled separators reduced
  EXPECT_EQ(Text(*dialog, "mskSerial", "Text"), "1234-5678");
  EXPECT_EQ(Text(*dialog, "chkDesktop", "Checked"), "True");
  EXPECT_EQ(Text(*dialog, "rbFull", "Checked"), "False");  // FULL does not exist: design value
  EXPECT_EQ(Text(*dialog, "rbCustom", "Checked"), "True");
  // "green" is item 1 of red, green, blue. For PARTS, docs and tools are items 0 and 2.
  EXPECT_EQ(form.Control(Index(*dialog, "lstColours")).Selected, std::vector<int>{1});
  EXPECT_EQ(form.Control(Index(*dialog, "clbParts")).CheckedItems, (std::vector<int>{0, 2}));
  EXPECT_EQ(Text(*dialog, "cmbKind", "ItemIndex"), "1");
  EXPECT_EQ(Text(*dialog, "trkLevel", "Position"), "7");
  EXPECT_EQ(form.Control(Index(*dialog, "flbFiles")).Folder, "/data/");
  EXPECT_EQ(form.Control(Index(*dialog, "flbFiles")).File, "/data/a.txt");
  EXPECT_EQ(form.Control(Index(*dialog, "dirFolders")).Folder, "/data/");
  EXPECT_EQ(form.Control(Index(*dialog, "shtTree")).Folder, "");  // a folder that does not exist is not opened
  EXPECT_TRUE(Trace.empty());  // binding assigns nothing
}

// An edit's Tag picks a role default when the edit is empty: 1 STARTMENU, 2 the target folder, 3
// USERNAME, 4 USERCOMPANY. e5 keeps its design text, so defaults never overwrite text.
TEST_F(PoolTemplateTest, BindingGivesEmptyEditsAndFolderControlsTheirRoleDefaults) {
  Variables.SetValue("STARTMENU", "Scrivet");
  Variables.SetValue("USERNAME", "Ann");
  Variables.SetValue("USERCOMPANY", "Wendmoor");
  auto dialog = Make(
      "object F: TForm\n"
      "  object e1: TEdit\n    Tag = 1\n  end\n  object e2: TEdit\n    Tag = 2\n  end\n"
      "  object e3: TMaskEdit\n    Tag = 3\n  end\n  object e4: TEdit\n    Tag = 4\n  end\n"
      "  object e5: TEdit\n    Tag = 1\n    Text = 'kept'\n  end\n"
      "  object d1: TDirectoryListBox\n    Tag = 1\n  end\n  object s1: TPTShellList\n    Tag = 1\n  end\n"
      "  object st: TStaticText\n    Tag = 1\n  end\n  object pb: TProgressBar\n    Tag = 1\n  end\n"
      "  object g: TGauge\n    Tag = 1\n  end\nend");
  // These are set after Make and before BindDialog, so progress values are read at binding time.
  // Static text of tag 1 shows PROGRESSTEXT, while a progress bar or gauge of tag 1 shows
  // PROGRESS.
  Variables.SetValue("PROGRESSTEXT", "Copying");
  Variables.SetValue("PROGRESS", "40");
  dialog->BindDialog();
  EXPECT_EQ(Text(*dialog, "e1", "Text"), "Scrivet");
  EXPECT_EQ(Text(*dialog, "e2", "Text"), "/opt/Maker/Product/");
  EXPECT_EQ(Text(*dialog, "e3", "Text"), "Ann");
  EXPECT_EQ(Text(*dialog, "e4", "Text"), "Wendmoor");
  EXPECT_EQ(Text(*dialog, "e5", "Text"), "kept");
  // The target folder "/opt/Maker/Product/" does not exist among the fixture's files, so folder
  // controls open its deepest existing ancestor.
  EXPECT_EQ(dialog->Form().Control(Index(*dialog, "d1")).Folder, "/opt/");  // deepest existing ancestor
  EXPECT_EQ(dialog->Form().Control(Index(*dialog, "s1")).Folder, "/opt/");
  EXPECT_EQ(Text(*dialog, "st", "Caption"), "Copying");
  EXPECT_EQ(Text(*dialog, "pb", "Position"), "40");
  EXPECT_EQ(Text(*dialog, "g", "Progress"), "40");
}

// Each case clears the trace, makes one change, and expects the last assignment to name the bound
// variable, its new value, and a reason named after the handler of that control kind. The store
// must then hold the same value.
TEST_F(PoolTemplateTest, UserChangesDefineTheBoundVariableWithTheirReason) {
  Files.AddFile("/data/a.txt", "x");
  Files.FMounts = {"/", "/mnt/d/"};
  auto dialog = Make(kBoundPage);
  dialog->BindDialog();
  TPoolTemplate& d = *dialog;
  // The tree is given nodes only after binding, so the tree-selection case has a path to resolve.
  // Path {0, 0} is Root's first child, whose text "Leaf" becomes the value.
  d.Form().Control(Index(d, "tvwPick")).Nodes = {{"Root", {{"Leaf", {}}}}};
  const struct {
    std::function<void()> Change;
    TAssignment Expected;
  } cases[] = {
      {[&] { d.EditChanged(Index(d, "edtName"), "Bob"); }, {"USERNAME", "Bob", "Edit1Change"}},
      {[&] { d.EditChanged(Index(d, "mskSerial"), "1111-2222"); }, {"SERIAL", "1111-2222", "MaskEdit1Change"}},
      {[&] { d.MemoChanged(Index(d, "memNotes"), "a\r\nb"); }, {"NOTES", "a$NEWLINE$b", "Memo1Change"}},
      {[&] { d.MemoChanged(Index(d, "redNotes"), "c\r\nd"); }, {"RICHNOTES", "c$NEWLINE$d", "RichEdit1Change"}},
      {[&] { d.CheckBoxClicked(Index(d, "chkDesktop"), true); }, {"DESKTOP", "TRUE", "CheckBox1Click"}},
      {[&] { d.RadioButtonClicked(Index(d, "rbFull")); }, {"CUSTOM", "FALSE", "RadioButton1Click"}},
      {[&] { d.ListSelectionChanged(Index(d, "lstColours"), {2, 0}); }, {"COLOURS", "red$NEWLINE$blue", "ListBox1Click"}},
      {[&] { d.CheckListChanged(Index(d, "clbParts"), {1}); }, {"PARTS", "samples", "CheckListBox1ClickCheck"}},
      {[&] { d.ComboSelected(Index(d, "cmbKind"), 0); }, {"KIND", "Typical", "ComboBox1Click"}},
      {[&] { d.ComboTyped(Index(d, "cmbKind"), "Minimal"); }, {"KIND", "Minimal", "ComboBox1Change"}},
      {[&] { d.TrackBarChanged(Index(d, "trkLevel"), 3); }, {"LEVEL", "3", "TrackBar1Change"}},
      {[&] { d.TreeSelectionChanged(Index(d, "tvwPick"), {0, 0}); }, {"PICKED", "Leaf", "TreeView1Change"}},
      {[&] { d.FileSelected(Index(d, "flbFiles"), "/data/a.txt"); }, {"PICKEDFILE", "/data/a.txt", "FileListBox1Change"}},
      {[&] { d.FolderChanged(Index(d, "dirFolders"), "/data"); }, {"PICKEDDIR", "/data/", "DirectoryListBox1Change"}},
      {[&] { d.FolderChanged(Index(d, "drvDrives"), "/mnt/d/"); }, {"PICKEDDRIVE", "/mnt/d/", "DriveComboBox1Change"}},
      {[&] { d.FolderChanged(Index(d, "shtTree"), "/data/"); }, {"SHELLTREE", "/data/", "PTShellTree1Change"}},
      {[&] { d.FolderChanged(Index(d, "shcCombo"), "/data/"); }, {"SHELLCOMBO", "/data/", "PTShellCombo1Change"}},
      {[&] { d.FileSelected(Index(d, "shlList"), "/data/a.txt"); }, {"SHELLLIST", "/data/a.txt", "PTShellList1Change"}},
      {[&] { d.FolderChanged(Index(d, "shlList"), "/data/"); }, {"SHELLLIST", "/data/", "PTShellList1FolderChanged"}},
  };
  // Cases run in order on one bound dialog, so each later change sees the state left by the
  // earlier ones.
  for (const auto& c : cases) {
    Trace.clear();
    c.Change();
    EXPECT_EQ(Last(), c.Expected);
    EXPECT_EQ(Variables.GetValue(c.Expected.Name), c.Expected.Value);
  }
  // Every radio button with a hint stores its own state.
  Trace.clear();
  // rbFull was clicked in the case list, which assigned FULL then CUSTOM. Clicking rbCustom now
  // defines every hinted radio button in form order: FULL becomes FALSE and CUSTOM becomes TRUE.
  d.RadioButtonClicked(Index(d, "rbCustom"));
  EXPECT_EQ(Trace, (std::vector<TAssignment>{{"FULL", "FALSE", "RadioButton1Click"},
                                             {"CUSTOM", "TRUE", "RadioButton1Click"}}));
}

// Covers the three quiet states: before the first binding, while Context.Updating is set, and
// after UnbindDialog. In each one the control still records the new text, but no variable is
// defined.
TEST_F(PoolTemplateTest, ChangesOutsideABindingOrWhileUpdatingDefineNothing) {
  auto dialog = Make(kBoundPage);
  dialog->EditChanged(Index(*dialog, "edtName"), "early");
  EXPECT_EQ(Text(*dialog, "edtName", "Text"), "early");
  dialog->BindDialog();
  Context.Updating = true;
  dialog->EditChanged(Index(*dialog, "edtName"), "engine");
  Context.Updating = false;
  dialog->UnbindDialog();
  dialog->CheckBoxClicked(Index(*dialog, "chkDesktop"), true);
  EXPECT_TRUE(Trace.empty());
  EXPECT_FALSE(Variables.Exists("USERNAME"));
}

// A licence page: a read-only memo of tag 2 loads license.txt and becomes the watched memo. The
// accept check box and the Next button (tag 1) start disabled and are opened only by the rules
// below.
const char* const kLicencePage = R"(object frmLicence: TForm
  object memLicense: TMemo
    ReadOnly = True
    Tag = 2
  end
  object chkAccept: TRzCheckBox
    Enabled = False
    Hint = 'LICENSE'
  end
  object btnNext: TButton
    Tag = 1
    Enabled = False
  end
end
)";

// Rules are read as one IF ... THEN ... := ...; per line. The first tests the memo's MaxLength
// against kReadToEnd, and the other two keep Next's Enabled in step with the check box.
const char* const kLicenceRules =
    "IF (memLicense.MaxLength = 2147483647)  THEN  chkAccept.Enabled := True;\n"
    "IF (chkAccept.Checked = True)  THEN  btnNext.Enabled := True;\n"
    "IF (chkAccept.Checked <> True)  THEN  btnNext.Enabled := False;\n";

// The file's CR LF line breaks become separate memo lines.
TEST_F(PoolTemplateTest, ScrollingTheLicenceToItsEndOpensTheAcceptRule) {
  Files.AddFile("/support/license.txt", "line 1\r\nline 2\r\n");
  auto dialog = Make(kLicencePage, kLicenceRules);
  dialog->BindDialog();
  const int memo = Index(*dialog, "memLicense");
  EXPECT_EQ(dialog->WatchedMemo(), memo);
  EXPECT_EQ(dialog->Form().Strings(memo, "Lines"), (std::vector<std::string>{"line 1", "line 2"}));

  // Position plus Page is 60, short of Maximum 100, so MaxLength stays at its design value 0 and
  // the rules leave the check box disabled.
  dialog->Scrolled(memo, {100, 40, 20});  // 60 lines below the page: not yet
  EXPECT_EQ(Text(*dialog, "memLicense", "MaxLength"), "0");
  EXPECT_EQ(Text(*dialog, "chkAccept", "Enabled"), "False");
  // 80 + 20 = 100 reaches Maximum, so MaxLength becomes kReadToEnd and the first rule enables
  // chkAccept. Next stays disabled because the box is not yet checked.
  dialog->Scrolled(memo, {100, 80, 20});  // the page reaches the end
  EXPECT_EQ(Text(*dialog, "memLicense", "MaxLength"), "2147483647");
  EXPECT_EQ(Text(*dialog, "chkAccept", "Enabled"), "True");
  EXPECT_EQ(Text(*dialog, "btnNext", "Enabled"), "False");

  // Checking the box both defines LICENSE as "TRUE" and re-runs the rules, so Next follows the box
  // in both directions.
  dialog->CheckBoxClicked(Index(*dialog, "chkAccept"), true);
  EXPECT_EQ(Text(*dialog, "btnNext", "Enabled"), "True");
  EXPECT_EQ(Variables.GetValue("LICENSE"), "TRUE");
  dialog->CheckBoxClicked(Index(*dialog, "chkAccept"), false);
  EXPECT_EQ(Text(*dialog, "btnNext", "Enabled"), "False");

  // The gate stays open when the page is bound again (going back and forth).
  dialog->UnbindDialog();
  dialog->BindDialog();
  EXPECT_EQ(Text(*dialog, "chkAccept", "Enabled"), "True");
}

// Rule values that name a control property (a.Text) resolve to that property's current text.
// Comparisons with a control or property that does not exist are never true, and a non-numeric
// value for Tag leaves it at 0. Rules run in order, so the last rule sees the caption the first
// one set.
TEST_F(PoolTemplateTest, RulesResolveControlPropertyValuesAndIgnoreWhatDoesNotExist) {
  auto dialog = Make(
      "object F: TForm\n  object a: TEdit\n    Text = 'x'\n  end\n  object b: TEdit\n    Text = 'x'\n  end\n"
      "  object c: TLabel\n  end\n  object d: TEdit\n    Hint = 'DEST'\n  end\nend",
      "IF (a.Text = b.Text)  THEN  c.Caption := same;\n"
      "IF (a.Text = 1.5)  THEN  c.Caption := number;\n"
      "IF (missing.Text <> anything)  THEN  c.Caption := never;\n"
      "IF (a.Nonsense <> anything)  THEN  c.Caption := never;\n"
      "IF (a.Text = x)  THEN  c.Tag := notanumber;\n"
      "IF (c.Caption = same)  THEN  d.Text := a.Text;\n");
  dialog->BindDialog();
  EXPECT_EQ(Text(*dialog, "c", "Caption"), "same");
  EXPECT_EQ(Text(*dialog, "c", "Tag"), "0");
  EXPECT_EQ(Text(*dialog, "d", "Text"), "x");
  EXPECT_FALSE(Variables.Exists("DEST"));  // binding's rules run with the updating flag set

  // After a user change a rule that changes a bound value defines its variable as the user's
  // change would.
  dialog->EditChanged(Index(*dialog, "b"), "y");
  dialog->EditChanged(Index(*dialog, "a"), "y");
  EXPECT_EQ(Text(*dialog, "d", "Text"), "y");
  EXPECT_EQ(Variables.GetValue("DEST"), "y");
  // The rule's write into d is traced with the reason of the user's edit that set the rules off,
  // not with a reason of its own.
  EXPECT_EQ(Last(), (TAssignment{"DEST", "y", "Edit1Change"}));
  // "1.5" now equals the rule's literal 1.5, so the number comparison matches and the second rule
  // sets the caption.
  dialog->EditChanged(Index(*dialog, "a"), "1.5");
  EXPECT_EQ(Text(*dialog, "c", "Caption"), "number");
}

// A click acts by the control's Tag, whatever its kind: 1 Next, 2 Back, 5 a custom result named
// after the control, 6 a folder prompt. The disabled speed button and the edit do nothing, so the
// result stays kResultWaiting.
TEST_F(PoolTemplateTest, ButtonsActByTheirTag) {
  auto dialog = Make(
      "object F: TForm\n  object n: TButton\n    Tag = 1\n  end\n  object b: TLabel\n    Tag = 2\n  end\n"
      "  object custom1: TImage\n    Tag = 5\n  end\n  object off: TSpeedButton\n    Tag = 1\n    Enabled = False\n"
      "  end\n  object DATADIR: TBitBtn\n    Tag = 6\n  end\n  object edt: TEdit\n    Tag = 1\n  end\nend");
  // The window handle is set before binding so that prompts can be given an owner window.
  dialog->SetWindow(77);
  dialog->BindDialog();
  dialog->SetResult(kResultWaiting);
  dialog->Clicked(Index(*dialog, "off"));
  dialog->Clicked(Index(*dialog, "edt"));
  EXPECT_EQ(dialog->Result(), kResultWaiting);
  dialog->Clicked(Index(*dialog, "n"));
  EXPECT_EQ(dialog->Result(), kResultNext);
  dialog->Clicked(Index(*dialog, "b"));
  EXPECT_EQ(dialog->Result(), kResultBack);
  dialog->Clicked(Index(*dialog, "custom1"));
  EXPECT_EQ(dialog->Result(), kResultCustom);
  EXPECT_EQ(dialog->CustomResult(), "custom1");

  // With Tag 6 the chosen folder is defined, with a trailing separator, in the variable named
  // after the control (DATADIR). The taskbar override and restore bracket the prompt.
  Prompts.FFolder = "/srv/data";
  dialog->Clicked(Index(*dialog, "DATADIR"));
  EXPECT_EQ(Last(), (TAssignment{"DATADIR", "/srv/data/", "SetCustomDirectoryEditText"}));
  EXPECT_EQ(Taskbar.FCalls, (std::vector<std::string>{"override", "restore"}));
}

// Control 1 is the only button, of tag 3. The fake prompt answers the cancel question with
// FConfirm.
TEST_F(PoolTemplateTest, CancelAsksFirst) {
  auto dialog = Make("object F: TForm\n  object c: TButton\n    Tag = 3\n  end\nend");
  dialog->SetWindow(42);
  dialog->BindDialog();
  dialog->SetResult(kResultWaiting);
  Prompts.FConfirm = false;
  // A declined question changes nothing: the result stays waiting, the button stays enabled, and
  // nothing is assigned.
  dialog->Clicked(1);
  EXPECT_EQ(dialog->Result(), kResultWaiting);
  EXPECT_EQ(Text(*dialog, "c", "Enabled"), "True");
  EXPECT_TRUE(Trace.empty());

  Prompts.FConfirm = true;
  // An accepted question sets kResultCancel, disables the button so it cannot be pressed again,
  // and defines DRAV_IsCancelled. Both questions were asked with window 42, and each had its own
  // taskbar override and restore.
  dialog->Clicked(1);
  EXPECT_EQ(dialog->Result(), kResultCancel);
  EXPECT_EQ(Text(*dialog, "c", "Enabled"), "False");
  EXPECT_EQ(Last(), (TAssignment{"DRAV_IsCancelled", "TRUE", "ShowDesign"}));
  EXPECT_EQ(Prompts.FCancelQuestions, (std::vector<std::uintptr_t>{42, 42}));
  EXPECT_EQ(Taskbar.FCalls, (std::vector<std::string>{"override", "restore", "override", "restore"}));
}

// TargetFolderText and TargetSubFolder are set after binding, standing for what showing the dialog
// computes. The prompt starts at their difference, "/opt/".
TEST_F(PoolTemplateTest, BrowsingForTheTargetKeepsTheSubFolderBelowTheExistingPart) {
  auto dialog = Make(
      "object F: TForm\n  object edtFolder: TEdit\n    Tag = 2\n    Hint = 'TARGETDIR'\n  end\n"
      "  object btnBrowse: TButton\n    Tag = 4\n  end\nend");
  dialog->BindDialog();
  Context.TargetFolderText = "/opt/Maker/Product/";
  Context.TargetSubFolder = "Maker/Product/";
  Prompts.FFolder = "/mnt/d/";
  dialog->Clicked(Index(*dialog, "btnBrowse"));
  EXPECT_EQ(Prompts.FBrowsedFrom, std::vector<std::string>{"/opt/"});
  // The chosen "/mnt/d/" plus the kept sub-folder "Maker/Product/" becomes the new target, written
  // into the tag-2 edit and defined as TARGETDIR through that edit's change.
  EXPECT_EQ(Text(*dialog, "edtFolder", "Text"), "/mnt/d/Maker/Product/");
  EXPECT_EQ(Variables.GetValue("TARGETDIR"), "/mnt/d/Maker/Product/");
  EXPECT_EQ(Trace.front(), (TAssignment{"TARGETDIR", "/mnt/d/Maker/Product/", "Edit1Change"}));
}

// A directory or file list of tag 1 acts as a target picker. Its folder gets a separator and the
// kept sub-folder appended, and a file contributes only its folder ("/srv/x.txt" gives "/srv/").
TEST_F(PoolTemplateTest, FolderControlsOfTagOneApplyTheirFolderAsTarget) {
  auto dialog = Make(
      "object F: TForm\n  object edtFolder: TEdit\n    Tag = 2\n  end\n"
      "  object dir: TDirectoryListBox\n    Tag = 1\n  end\n  object files: TFileListBox\n    Tag = 1\n  end\nend");
  dialog->BindDialog();
  Context.TargetFolderText = "/opt/Maker/Product/";
  Context.TargetSubFolder = "Maker/Product/";
  dialog->FolderChanged(Index(*dialog, "dir"), "/home/ann");
  EXPECT_EQ(Text(*dialog, "edtFolder", "Text"), "/home/ann/Maker/Product/");
  dialog->FileSelected(Index(*dialog, "files"), "/srv/x.txt");
  EXPECT_EQ(Text(*dialog, "edtFolder", "Text"), "/srv/Maker/Product/");
  dialog->FolderChanged(Index(*dialog, "dir"), "/opt");  // the target already lies there
  EXPECT_EQ(Text(*dialog, "edtFolder", "Text"), "/opt/Maker/Product/");
}

TEST_F(PoolTemplateTest, ContentFilesAndTheirFallbackTexts) {
  const char* page =
      "object F: TForm\n  object m1: TMemo\n    Tag = 1\n  end\n  object m2: TMemo\n    Tag = 2\n  end\n"
      "  object r1: TRichEdit\n    Tag = 1\n  end\n  object r2: TRichEdit\n    Tag = 2\n  end\n"
      "  object h: THTMLViewer\n    Tag = 1\n  end\n  object fl: TFlashFrame\n    Tag = 1\n  end\nend";
  auto dialog = Make(page);
  dialog->BindDialog();
  TDialogForm& form = dialog->Form();
  EXPECT_EQ(form.Strings(1, "Lines")[0],
            "Add a readme.txt file to your project as a support file/creative to display it here.");
  EXPECT_EQ(form.Strings(2, "Lines")[0],
            "Add a license.txt file to your project as a support file/creative to display it here.");
  EXPECT_EQ(form.Strings(3, "Lines")[0],
            "Add a readme.rtf, or readme.txt file to your project as a support file/creative to display it here.");
  EXPECT_EQ(form.Strings(4, "Lines")[0],
            "Add a license.rtf, or license.txt file to your project as a support file/creative to display it here.");
  EXPECT_EQ(form.Control(5).Notice,
            "Add an index.htm file to your project to display it here, along with any other additional "
            "support/linked files.");
  EXPECT_EQ(form.Control(6).Notice, "Add a movie.swf file to your project to display it here.");

  // After the language is switched, binding again rebuilds the fallback texts so that they name
  // the language variants too.
  Translations.FLanguage = "German";
  dialog->BindDialog();
  EXPECT_EQ(form.Strings(1, "Lines")[0],
            "Add a readme.German.txt or readme.txt file to your project as a support file/creative to display it "
            "here.");
  EXPECT_EQ(form.Strings(4, "Lines")[0],
            "Add a license.German.rtf or license.rtf, or license.German.txt or license.txt file to your project as a "
            "support file/creative to display it here.");

  // The German readme's name differs in case and starts with a UTF-8 byte-order mark. The expected
  // lines show that the look-up ignores case and that the mark is dropped.
  Files.AddFile("/support/readme.txt", "plain readme");
  Files.AddFile("/support/README.GERMAN.TXT", "\xEF\xBB\xBF" "deutsch \xC3\xBC");
  Files.AddFile("/support/license.rtf", "{\\rtf1 {\\b Licence} text}");
  Files.AddFile("/support/license.German.txt", "tried after license.rtf");
  Files.AddFile("/support/index.htm", "<html></html>");
  Files.AddFile("/support/movie.swf", "FWS");
  dialog->BindDialog();
  EXPECT_EQ(form.Strings(1, "Lines"), std::vector<std::string>{"deutsch \xC3\xBC"});  // case-insensitive look-up
  EXPECT_EQ(form.Strings(3, "Lines"), std::vector<std::string>{"deutsch \xC3\xBC"});
  // Both license.rtf and license.German.txt exist; the rich text one wins, and its control words
  // are stripped to plain "Licence text".
  EXPECT_TRUE(form.Control(4).HasRich);  // license.rtf comes before license.German.txt
  EXPECT_EQ(form.Strings(4, "Lines"), std::vector<std::string>{"Licence text"});
  EXPECT_EQ(form.Control(5).Page, "/support/index.htm");
  EXPECT_EQ(form.Control(6).Notice, "Unable to play Flash movie");
}

// A tree view of tag 1 shows the component tree. Static texts show, by Tag: 2 the highlighted
// component's description, 3 its size, 4 the space required, 5 the free space, 6 free minus
// required (5000 - 1000 = 4000). With nothing highlighted, tags 2 and 3 start out blank.
TEST_F(PoolTemplateTest, InformationTextsShowTheComponentFigures) {
  Components.FDescriptions["Main\\Docs"] = "The manuals$NEWLINE$in HTML";
  Components.FSizes["Main\\Docs"] = 2048;
  Components.FRequired = 1000;
  Components.FFree = 5000;
  auto dialog = Make(
      "object F: TForm\n  object tv: TTreeView\n    Tag = 1\n  end\n"
      "  object s2: TStaticText\n    Tag = 2\n  end\n  object s3: TStaticText\n    Tag = 3\n  end\n"
      "  object s4: TStaticText\n    Tag = 4\n  end\n  object s5: TStaticText\n    Tag = 5\n  end\n"
      "  object s6: TStaticText\n    Tag = 6\n    Caption = 'design'\n  end\nend");
  Components.FTree = {{"Main", {{"Docs", {}}}}};
  dialog->BindDialog();
  EXPECT_EQ(Text(*dialog, "s2", "Caption"), "");
  EXPECT_EQ(Text(*dialog, "s4", "Caption"), "1000 bytes");
  EXPECT_EQ(Text(*dialog, "s6", "Caption"), "4000 bytes");
  // Path {0, 0} is Main's child Docs, so the highlighted component is "Main\Docs". Its
  // description's $NEWLINE$ becomes CR LF.
  dialog->TreeSelectionChanged(Index(*dialog, "tv"), {0, 0});
  EXPECT_EQ(dialog->HighlightedComponent(), "Main\\Docs");
  EXPECT_EQ(Text(*dialog, "s2", "Caption"), "The manuals\r\nin HTML");
  EXPECT_EQ(Text(*dialog, "s3", "Caption"), "2048 bytes");
  EXPECT_EQ(Text(*dialog, "s5", "Caption"), "5000 bytes");
  // With no free-space figure, the difference cannot be computed and tag 6 is emptied, not left at
  // "4000 bytes" or its design text.
  Components.FFree.reset();
  dialog->RefreshInformationTexts();
  EXPECT_EQ(Text(*dialog, "s6", "Caption"), "");  // cannot be computed: empty
  // Unbinding makes the component tree read-only.
  dialog->UnbindDialog();
  EXPECT_EQ(Text(*dialog, "tv", "ReadOnly"), "True");
}

// A check list of tag 1 is filled from the components' list, and checking defers to the
// components. The locked Core stays checked although the change left it out, and the hint's
// variable X is never defined.
TEST_F(PoolTemplateTest, TheFeatureListLetsTheComponentsDecide) {
  Components.FList = {{"Main", true}, {"Docs", false}, {"Core", true}};
  Components.FLocked = {"Core"};
  auto dialog = Make("object F: TForm\n  object clb: TCheckListBox\n    Tag = 1\n    Hint = 'X'\n  end\nend");
  dialog->BindDialog();
  EXPECT_EQ(dialog->Form().Strings(1, "Items"), (std::vector<std::string>{"Main", "Docs", "Core"}));
  EXPECT_EQ(dialog->Form().Control(1).CheckedItems, (std::vector<int>{0, 2}));
  dialog->CheckListChanged(1, {1});  // Main off, Docs on, Core (locked) off
  EXPECT_EQ(dialog->Form().Control(1).CheckedItems, (std::vector<int>{1, 2}));
  EXPECT_FALSE(Variables.Exists("X"));
}

// Bar values are expected as the raw figures divided by 1024 and truncated (5000000000 / 1024 =
// 4882812.5 gives 4882812, and 2500000000 / 1024 = 2441406.25 gives 2441406), while the gauge
// keeps the full figures. A progress bar of tag 100 shows its hinted variable as a percentage.
TEST_F(PoolTemplateTest, ProgressDisplayScalesShowsMarqueeAndBoundPercentages) {
  auto dialog = Make(
      "object F: TForm\n  object st: TStaticText\n    Tag = 1\n  end\n  object pb: TProgressBar\n    Tag = 1\n  end\n"
      "  object g: TGauge\n    Tag = 1\n  end\n  object pct: TProgressBar\n    Tag = 100\n    Hint = 'DONE'\n  end\n"
      "  object lbl: TLabel\n    Caption = '$DONE$ percent'\n  end\nend",
      "IF (pb.Position = 2441406)  THEN  lbl.Visible := False;");
  dialog->BindDialog();
  Variables.SetValue("DONE", "250");
  TProgressValues values{"Copying", 0, 5000000000LL, 2500000000LL, true, ""};
  dialog->ShowProgress(values);
  EXPECT_EQ(Text(*dialog, "st", "Caption"), "Copying");
  EXPECT_EQ(Text(*dialog, "pb", "Max"), "4882812");
  EXPECT_EQ(Text(*dialog, "pb", "Position"), "2441406");
  EXPECT_EQ(Text(*dialog, "g", "MaxValue"), "5000000000");
  EXPECT_EQ(Text(*dialog, "g", "Progress"), "2500000000");
  // DONE is 250, but the percentage bar is held at its upper bound. The label still shows the raw
  // 250 through expansion.
  EXPECT_EQ(Text(*dialog, "pct", "Position"), "100");  // kept within 0 .. 100
  EXPECT_EQ(Text(*dialog, "lbl", "Caption"), "250 percent");
  // The rule tests pb.Position against the scaled value 2441406, which holds only after the
  // refresh wrote it.
  EXPECT_EQ(Text(*dialog, "lbl", "Visible"), "False");  // rules run after the refresh
  EXPECT_EQ(Taskbar.FCalls.back(), "progress 2500000000/5000000000");

  // The mode MARQUEE turns the bar's marquee on. Clearing the mode on the next refresh turns it
  // off and shows the position again, unscaled because 100 is small.
  values = {"Working", 0, 100, 30, true, "MARQUEE"};
  dialog->ShowProgress(values);
  EXPECT_TRUE(dialog->Form().Control(Index(*dialog, "pb")).Marquee);
  values.Mode = "";
  dialog->ShowProgress(values);
  EXPECT_FALSE(dialog->Form().Control(Index(*dialog, "pb")).Marquee);
  EXPECT_EQ(Text(*dialog, "pb", "Position"), "30");

  // A non-numeric DONE and a progress value marked not showable both end at the maximum rather
  // than at a stale or zero value.
  Variables.SetValue("DONE", "many");
  values.Showable = false;
  dialog->ShowProgress(values);
  EXPECT_EQ(Text(*dialog, "pb", "Position"), "100");  // a value that cannot be shown: the maximum
  EXPECT_EQ(Text(*dialog, "pct", "Position"), "100");
}

// Constructing the dialog starts one 1000 ms timer. Ticks call Context.RefreshProgress only while
// RunState reports a busy worker, so two busy ticks give 2 refreshes, and destroying the dialog
// stops the timer.
TEST_F(PoolTemplateTest, TheTickTimerRefreshesProgressOnlyWhileAWorkerRuns) {
  int refreshes = 0;
  Context.RefreshProgress = [&] { ++refreshes; };
  auto dialog = Make("object F: TForm\nend");
  EXPECT_EQ(Clock.Running(1000), 1u);
  Clock.Fire(1000);
  EXPECT_EQ(refreshes, 0);
  RunState.FBusy = true;
  Clock.Fire(1000);
  Clock.Fire(1000);
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(Clock.Running(1000), 1u);
  dialog.reset();
  EXPECT_EQ(Clock.Running(1000), 0u);
}

// Link handling: mail and web links are opened by the shell, a .wav is played, and an .exe is
// started with the text after "?" as its arguments. Paths are resolved against the support folder.
// Unknown schemes and missing files are not shown, and an existing page is shown at its fragment.
TEST_F(PoolTemplateTest, LinksOfHtmlPagesFollowTheLinkRules) {
  Files.AddFile("/support/index.htm", "<title>Start</title>");
  Files.AddFile("/support/next.htm",
                "<html><head><meta http-equiv=\"Refresh\" content=\"3; URL=file:///support/last%20page.htm\">"
                "<title>Next  page</title></head></html>");
  Files.AddFile("/support/last page.htm", "<title>The end</title>");
  auto dialog = Make("object F: TForm\n  Caption = 'Web'\n  object h: THTMLViewer\n    Tag = 1\n  end\nend");
  dialog->BindDialog();
  // A link with a mailto: scheme is opened through the shell and not shown in the viewer.
  EXPECT_EQ(dialog->LinkClicked(1, "mailto:help@example.org").Show, false);
  dialog->LinkClicked(1, "HTTP://example.org/");
  dialog->LinkClicked(1, "sounds/ding.wav");
  dialog->LinkClicked(1, "tools/setup.exe?/quiet");
  EXPECT_EQ(Shell.FCalls, (std::vector<std::string>{"open mailto:help@example.org", "open HTTP://example.org/",
                                                    "play /support/sounds/ding.wav",
                                                    "start /support/tools/setup.exe /quiet"}));
  // Neither a plain ftp link nor a missing support file leads to showing a page; neither appears
  // in the shell calls checked above.
  EXPECT_FALSE(dialog->LinkClicked(1, "ftp://example.org/").Show);
  EXPECT_FALSE(dialog->LinkClicked(1, "missing.htm").Show);
  const TLinkOutcome outcome = dialog->LinkClicked(1, "next.htm#part2");
  EXPECT_TRUE(outcome.Show);
  EXPECT_EQ(outcome.Page, "/support/next.htm");
  EXPECT_EQ(outcome.Fragment, "part2");
  EXPECT_EQ(dialog->Form().Control(1).Page, "/support/next.htm");
  // next.htm's meta refresh names a file URL with %20 after 3 seconds, so firing the 3000 ms timer
  // loads "last page.htm" with its space decoded. The caption becomes that page's title, "The
  // end".
  Clock.Fire(3000);  // the meta refresh loads the next page and takes its title as caption
  EXPECT_EQ(dialog->Form().Control(1).Page, "/support/last page.htm");
  EXPECT_EQ(Text(*dialog, "F", "Caption"), "The end");
}

}  // namespace
}  // namespace setup
