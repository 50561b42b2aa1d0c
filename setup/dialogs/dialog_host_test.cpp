/*
 * Tests TDialogHost against two backends: a recording one whose modal wait runs a callback playing
 * the user, and the headless one that writes each dialog as text and answers from a script. The
 * fixture supplies fake files, variables, run state and taskbar. Each test adds a description and
 * its rule file under /support, loads it, and checks the calls the host made, the results returned
 * and the variables set. A final test checks the headless clock's timer order.
 */
#include "setup/dialogs/dialog_host.h"

#include <gtest/gtest.h>

#include "setup/dialogs/headless_dialog_backend.h"
#include "setup/dialogs/test_support.h"
#include "setup/runtime/setup_error.h"

namespace setup {
namespace {

using testing_fakes::TDialogFixture;

// A window system that records what the host asks of it; a modal wait plays the user's part.
class TRecordingWindows : public IDialogWindows {
public:
  // The frame is the client size at 0,0, so centring a 400x300 dialog in the 1000x800 work area
  // gives 300,250. Handles start at 500 and count up by one per window.
  std::uintptr_t CreateDialogWindow(TPoolTemplate& dialog) override {
    Frames[&dialog] = {0, 0, dialog.ClientWidth(), dialog.ClientHeight()};
    Log.push_back("create " + dialog.SourceName());
    return NextWindow++;
  }
  void DestroyDialogWindow(TPoolTemplate& dialog) override { Log.push_back("destroy " + dialog.SourceName()); }
  TWindowRect WorkArea() const override { return {0, 0, 1000, 800}; }
  // Frames.at throws for a dialog whose window was never created.
  TWindowRect Frame(TPoolTemplate& dialog) const override { return Frames.at(&dialog); }
  void MoveDialogWindow(TPoolTemplate& dialog, int left, int top) override {
    Frames[&dialog].Left = left;
    Frames[&dialog].Top = top;
    Log.push_back("move " + dialog.SourceName() + " " + std::to_string(left) + "," + std::to_string(top));
  }
  void ShowDialogWindow(TPoolTemplate& dialog, bool modal) override {
    Log.push_back(std::string(modal ? "show modal " : "show ") + dialog.SourceName());
  }
  void HideDialogWindow(TPoolTemplate& dialog) override { Log.push_back("hide " + dialog.SourceName()); }
  void RestoreDialogWindow(TPoolTemplate& dialog) override { Log.push_back("restore " + dialog.SourceName()); }
  // Runs User once; the callback stands in for the user and must set the dialog's result itself.
  void WaitForResult(TPoolTemplate& dialog) override {
    if (User) User(dialog);
  }
  void SetDrawingFrozen(TPoolTemplate&, bool) override {}
  void ProgressShown(TPoolTemplate&, const TProgressValues& values) override { Progress.push_back(values); }

  std::map<TPoolTemplate*, TWindowRect> Frames;
  std::vector<std::string> Log;
  std::vector<TProgressValues> Progress;
  std::function<void(TPoolTemplate&)> User;
  std::uintptr_t NextWindow = 500;
};

// A 400x300 page with a Next button (tag 1) and a custom button (tag 5); clicking btnExtra gives a
// custom result carrying its name.
const char* const kPage = R"(object frmPage: TForm
  Caption = 'Page'
  ClientWidth = 400
  ClientHeight = 300
  object btnNext: TButton
    Tag = 1
  end
  object btnExtra: TButton
    Tag = 5
  end
end
)";

class DialogHostTest : public ::testing::Test, public TDialogFixture {
protected:
  // PrepareDialogHost sets the support folder and code page "65001" before any load, as the host
  // requires.
  DialogHostTest() : Host(Services, &Windows) {
    Host.Context().Trace = Context.Trace;
    Host.PrepareDialogHost("/support", "65001");
  }
  // The rule file defaults to empty text, which the loader accepts as a file with no rules.
  void AddDialog(const std::string& name, const std::string& dfm, const std::string& rules = "") {
    Files.AddFile("/support/" + name + ".dfm", dfm);
    Files.AddFile("/support/" + name + ".dfm.wdmf", rules);
  }
  std::string LoadError(const std::string& name) {
    try {
      Host.LoadDialog("0", "/support/" + name + ".dfm");
    } catch (const std::exception& error) {
      return error.what();
    }
    return "(no error)";
  }

  TRecordingWindows Windows;
  TDialogHost Host;
};

TEST_F(DialogHostTest, LoadingChecksTheDescriptionAndTheRuleFile) {
  // First the description is missing, then the rule file. The upper-case rule file is then found
  // ignoring case and rejected for syntax under its found name. After that an unknown class fails.
  // None of these loads registers key "0".
  EXPECT_EQ(LoadError("Welcome"), "Cannot read the dialog description /support/Welcome.dfm");
  Files.AddFile("/support/Welcome.dfm", kPage);
  EXPECT_EQ(LoadError("Welcome"), "Cannot read the rule file /support/Welcome.dfm.wdmf");
  Files.AddFile("/support/WELCOME.DFM.WDMF", "IF (a.b = c)  THEN  d.e := f");
  EXPECT_EQ(LoadError("welcome"), "WELCOME.DFM.WDMF:1: The rule's assignment does not end with \";\"");
  Files.AddFile("/support/Broken.dfm", "object F: TForm\n  object X: TWebBrowser\n  end\nend");
  Files.AddFile("/support/Broken.dfm.wdmf", "");
  EXPECT_EQ(LoadError("Broken"), "Broken.dfm:2: Unknown control class TWebBrowser");
  EXPECT_FALSE(Host.HasDialog("0"));

  // Empty rule text lets the load succeed.
  Files.AddFile("/support/WELCOME.DFM.WDMF", "");
  EXPECT_EQ(Host.LoadDialog("3", "/support/welcome.dfm"), 500u);  // found ignoring letter case
  EXPECT_EQ(Host.Dialog("3")->SourceName(), "Welcome.dfm");
  // Reloading key "3" hides and destroys the first window and creates a new one, handle 501.
  EXPECT_EQ(Host.LoadDialog("3", "/support/Welcome.dfm"), 501u);  // a reload replaces the old object
  EXPECT_EQ(Windows.Log, (std::vector<std::string>{"create Welcome.dfm", "hide Welcome.dfm", "destroy Welcome.dfm",
                                                   "create Welcome.dfm"}));
  // Key "4" was never loaded.
  EXPECT_THROW(Host.ShowDialog("4", true), ESetupError);
}

TEST_F(DialogHostTest, VariablesBehindPasswordEditsAreSecret) {
  AddDialog("Account",
            "object F: TForm\n"
            "  object edtUser: TEdit\n    Hint = 'DBUSER'\n  end\n"
            "  object edtPass: TEdit\n    Hint = 'DBPASS'\n    PasswordChar = '*'\n  end\n"
            "  object edtKey: TMaskEdit\n    Hint = 'KEY'\n    PasswordChar = '#'\n  end\n"
            "  object edtLoose: TEdit\n    PasswordChar = '*'\n  end\n"
            "end\n");
  EXPECT_EQ(Host.SecretVariables(), std::vector<std::string>{});
  Host.LoadDialog("1", "/support/Account.dfm");
  // edtUser has no PasswordChar and edtLoose no Hint, so only DBPASS and KEY are secret.
  EXPECT_EQ(Host.SecretVariables(), (std::vector<std::string>{"DBPASS", "KEY"}));
}

TEST_F(DialogHostTest, ModalDisplaysWaitForTheButtonTheUserPressed) {
  AddDialog("Page", kPage);
  Host.LoadDialog("1", "/support/Page.dfm");
  Host.BindDialog("1");
  // Set to TRUE to show that ShowDialog resets it to FALSE.
  Variables.SetValue("DRAV_IsCancelled", "TRUE");
  // The callback sees the waiting result, then clicks the tag-5 button, which gives DialogCustom
  // named btnExtra.
  Windows.User = [](TPoolTemplate& dialog) {
    EXPECT_EQ(dialog.Result(), kResultWaiting);
    dialog.Clicked(dialog.Form().Find("btnExtra"));
  };
  const TDialogDisplay display = Host.ShowDialog("1", true);
  EXPECT_EQ(display.Value, DialogCustom);
  EXPECT_EQ(display.CustomResult, "btnExtra");
  EXPECT_EQ(Variables.GetValue("DRAV_IsCancelled"), "FALSE");
  EXPECT_EQ(Host.CurrentDialogKey(), "");
  EXPECT_EQ(Windows.Log.back(), "hide Page.dfm");

  // A silent run answers Next without a single backend call.
  RunState.FSilent = true;
  Windows.Log.clear();
  EXPECT_EQ(Host.ShowDialog("1", true).Value, DialogNext);
  EXPECT_TRUE(Windows.Log.empty());
}

TEST_F(DialogHostTest, DialogsOfTheSameSizeOpenWhereTheLastOneWas) {
  AddDialog("A", kPage);
  AddDialog("B", kPage);
  AddDialog("Wide", "object F: TForm\n  ClientWidth = 600\n  ClientHeight = 300\nend");
  Host.LoadDialog("1", "/support/A.dfm");
  Host.LoadDialog("2", "/support/B.dfm");
  Host.LoadDialog("3", "/support/Wide.dfm");
  // Each "user" moves the window 25 to the right before Next. A ends at 325,250 and B, of the same
  // size, opens there. Wide is 600 wide, so it is centred again at (1000-600)/2 = 200.
  Windows.User = [&](TPoolTemplate& dialog) {
    Windows.Frames[&dialog].Left += 25;  // the user moves the window
    dialog.SetResult(kResultNext);
  };
  Windows.Log.clear();
  Host.ShowDialog("1", true);
  Host.ShowDialog("2", true);
  Host.ShowDialog("3", true);
  EXPECT_EQ(Windows.Log, (std::vector<std::string>{
                             "move A.dfm 300,250", "show modal A.dfm", "hide A.dfm",    // centred
                             "move B.dfm 325,250", "show modal B.dfm", "hide B.dfm",    // where A was left
                             "move Wide.dfm 200,250", "show modal Wide.dfm", "hide Wide.dfm"}));  // centred
}

TEST_F(DialogHostTest, AModelessDialogStaysUntilTheNextModalOne) {
  AddDialog("Progress", "object F: TForm\n  ClientWidth = 400\n  ClientHeight = 300\nend");
  AddDialog("Finish", kPage);
  const std::uintptr_t progress = Host.LoadDialog("1", "/support/Progress.dfm");
  Host.LoadDialog("2", "/support/Finish.dfm");
  // The modeless display returns the window handle as its value and remains the current dialog.
  EXPECT_EQ(Host.ShowDialog("1", false).Value, static_cast<std::int64_t>(progress));
  EXPECT_EQ(Host.CurrentDialogKey(), "1");
  Windows.User = [](TPoolTemplate& dialog) { dialog.SetResult(kResultNext); };
  Windows.Log.clear();
  Host.ShowDialog("2", true);
  // Progress is hidden only after Finish is shown; Finish is hidden once its wait ends.
  EXPECT_EQ(Windows.Log, (std::vector<std::string>{"move Finish.dfm 300,250", "show modal Finish.dfm",
                                                   "hide Progress.dfm", "hide Finish.dfm"}));
}

TEST_F(DialogHostTest, ADialogShownWhileHiddenInTheTrayWaitsForTheRestore) {
  AddDialog("Progress", "object F: TForm\n  ClientWidth = 400\n  ClientHeight = 300\nend");
  AddDialog("Finish", kPage);
  const std::uintptr_t progress = Host.LoadDialog("1", "/support/Progress.dfm");
  Host.LoadDialog("2", "/support/Finish.dfm");
  Host.ShowDialog("1", false);
  // Hiding the modeless window puts the dialogs in the notification area, so the next show is
  // postponed.
  Host.HideWindow(progress);
  EXPECT_TRUE(Host.TrayHidden());
  Windows.Log.clear();
  Windows.User = [&](TPoolTemplate& dialog) {
    EXPECT_EQ(Windows.Log, (std::vector<std::string>{"move Finish.dfm 300,250"}));  // not shown yet
    // Restoring shows the postponed Finish modally, hides Progress and brings Finish to the front.
    Host.RestoreFromTray();  // the user clicks the notification-area icon
    dialog.SetResult(kResultBack);
  };
  EXPECT_EQ(Host.ShowDialog("2", true).Value, DialogBack);
  EXPECT_EQ(Windows.Log, (std::vector<std::string>{"move Finish.dfm 300,250", "show modal Finish.dfm",
                                                   "hide Progress.dfm", "restore Finish.dfm", "hide Finish.dfm"}));
  EXPECT_FALSE(Host.TrayHidden());

  // Minimising hides a dialog in the notification area only while its icon is shown.
  TPoolTemplate& dialog = *Host.Dialog("1");
  Windows.Log.clear();
  // The tray icon is not shown yet, so minimising changes nothing.
  Host.DialogMinimised(dialog);
  EXPECT_FALSE(Host.TrayHidden());
  Taskbar.FTrayIcon = true;
  Host.DialogMinimised(dialog);
  EXPECT_TRUE(Host.TrayHidden());
  EXPECT_EQ(Windows.Log, std::vector<std::string>{"hide Progress.dfm"});
}

TEST_F(DialogHostTest, ProgressDisplayReadsTheChannelAndPublishesTheCancelRequest) {
  // The static text and progress bar carry Tag 1 and receive the progress text and numbers.
  AddDialog("Progress",
            "object F: TForm\n  object st: TStaticText\n    Tag = 1\n  end\n  object pb: TProgressBar\n    Tag = 1\n"
            "  end\nend");
  Host.LoadDialog("1", "/support/Progress.dfm");
  Host.BindDialog("1");
  Host.ShowDialog("1", false);
  Variables.SetValue("DRAV_thProgressText", "Copying files");
  Variables.SetValue("DRAV_thProgress", "40");
  Variables.SetValue("DRAV_thMax", "200");
  Variables.SetValue("DRAV_thMin", "0");
  // "true" in lower case counts as cancelled and is published as "TRUE".
  Variables.SetValue("DRAV_IsCancelled", "true");
  EXPECT_TRUE(Host.UpdateProgressDisplay("$DRAV$", true, 0, 0, 0));
  EXPECT_EQ(Variables.GetValue("DRAV_thCancelled"), "TRUE");
  TDialogForm& form = Host.Dialog("1")->Form();
  EXPECT_EQ(form.Text(1, "Caption"), "Copying files");
  EXPECT_EQ(form.Text(2, "Position"), "40");
  EXPECT_EQ(form.Text(2, "Max"), "200");

  // A non-integer position makes the values unshowable.
  Variables.SetValue("DRAV_thProgress", "forty");
  Host.UpdateProgressDisplay("$DRAV$", false, 0, 0, 0);
  EXPECT_FALSE(Windows.Progress.back().Showable);
  EXPECT_EQ(form.Text(2, "Position"), "200");

  // A silent run still publishes the cancel flag but never reaches the backend.
  RunState.FSilent = true;
  Variables.SetValue("DRAV_IsCancelled", "FALSE");
  Windows.Progress.clear();
  EXPECT_FALSE(Host.UpdateProgressDisplay("Other", true, 0, 100, 1));
  EXPECT_EQ(Variables.GetValue("DRAV_thCancelled"), "FALSE");  // published in silent runs too
  EXPECT_TRUE(Windows.Progress.empty());
}

// The answer file of a headless run.
class TScriptedAnswers : public IDialogAnswers {
public:
  // Each request takes the next scripted answer, or the fallback once the script is exhausted.
  // Request and answer both go to Output.
  std::string AskDialog(const std::string& request, const std::string& fallback) override {
    Output += "[Dialog] " + request + "\n";
    const std::string answer = Answers.empty() ? fallback : Answers.front();
    if (!Answers.empty()) Answers.erase(Answers.begin());
    Output += "[Answer] " + answer + "\n";
    return answer;
  }
  void Note(const std::string& line) override { Output += line + "\n"; }
  std::vector<std::string> Answers;
  std::string Output;
};

// The licence page has a title with $TITLE$ and '&' mnemonics, a hidden panel whose label is not
// written out, and a password edit shown as asterisks. Its Next button starts disabled and is
// enabled by the rule once chkAccept is checked.
const char* const kLicence = R"(object frmLicence: TForm
  Caption = '$TITLE$ Setup'
  ClientWidth = 400
  ClientHeight = 300
  object lblTitle: TLabel
    Caption = '&License Agreement'
  end
  object lblNote: TLabel
    Caption = 'Read it all.'#13#10#13#10'Then decide.'
  end
  object pnlHidden: TPanel
    Visible = False
    object lblSecret: TLabel
      Caption = 'not shown'
    end
  end
  object memLicense: TMemo
    ReadOnly = True
    Tag = 2
  end
  object chkAccept: TRzCheckBox
    Caption = 'I &accept the terms of the licence'
    Hint = 'LICENSE'
  end
  object edtKey: TEdit
    PasswordChar = '*'
    Text = 'abc'
  end
  object btnBack: TButton
    Caption = '< &Back'
    Tag = 2
  end
  object btnNext: TButton
    Caption = '&Next >'
    Tag = 1
    Enabled = False
  end
  object btnCancel: TButton
    Caption = 'Cancel'
    Tag = 3
  end
  object btnPrint: TButton
    Caption = '&Print'
    Tag = 5
  end
end
)";

class HeadlessWindowsTest : public DialogHostTest {
protected:
  // The headless backend replaces the recording one before the licence page is loaded.
  HeadlessWindowsTest() : Headless(Answers, Host.Context()) {
    Host.SetWindows(&Headless);
    Variables.SetValue("TITLE", "Scrivet");
    Files.AddFile("/support/license.txt", "SCRIVET LICENCE\r\n\r\nYou may use it.\r\n");
    AddDialog("Licence", kLicence, "IF (chkAccept.Checked = True)  THEN  btnNext.Enabled := True;\n");
    Host.LoadDialog("5", "/support/Licence.dfm");
    Host.BindDialog("5");
  }
  // Headless is destroyed before the base's Host. Taking it away first keeps the host's destructor
  // from asking a destroyed backend to hide and destroy windows.
  ~HeadlessWindowsTest() override { Host.SetWindows(nullptr); }

  TScriptedAnswers Answers;
  THeadlessDialogBackend Headless;
};

TEST_F(HeadlessWindowsTest, WritesTheDialogAsTheUserWouldSeeIt) {
  // With no scripted answers, the fallback answer is NEXT, and a note records that the disabled
  // Next button was passed anyway.
  Host.ShowDialog("5", true);
  EXPECT_EQ(Answers.Output,
            "[Dialog] Licence: Scrivet Setup\n"
            "  License Agreement\n"
            "  Read it all.\n"
            "\n"
            "  Then decide.\n"
            "  [text] SCRIVET LICENCE (3 lines)\n"
            "  [ ] I accept the terms of the licence\n"
            "  [edit] ***\n"
            "  Buttons: [< Back] [Next >] (disabled) [Cancel] [Print]\n"
            "[Answer] NEXT\n"
            "[Note] the page's Next button is disabled; the answer file passes the page anyway\n");
}

TEST_F(HeadlessWindowsTest, AnswersByButtonRoleOrCustomButtonName) {
  // The answers are consumed in order. BACK comes first. Next is enabled through the rule once
  // chkAccept is checked. BTNPRINT matches the custom button regardless of case. CANCEL sets
  // DRAV_IsCancelled. Nonsense is refused with ESetupError.
  Answers.Answers = {"BACK", "NEXT", "BTNPRINT", "CANCEL", "Nonsense"};
  EXPECT_EQ(Host.ShowDialog("5", true).Value, DialogBack);
  Host.Dialog("5")->CheckBoxClicked(Host.Dialog("5")->Form().Find("chkAccept"), true);
  EXPECT_EQ(Host.ShowDialog("5", true).Value, DialogNext);
  const TDialogDisplay custom = Host.ShowDialog("5", true);
  EXPECT_EQ(custom.Value, DialogCustom);
  EXPECT_EQ(custom.CustomResult, "btnPrint");
  EXPECT_EQ(Host.ShowDialog("5", true).Value, DialogCancel);
  EXPECT_EQ(Variables.GetValue("DRAV_IsCancelled"), "TRUE");
  try {
    Host.ShowDialog("5", true);
    ADD_FAILURE() << "an answer that names no button was taken";
  } catch (const ESetupError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The answer Nonsense names no button of the dialog Licence; answer NEXT, BACK, CANCEL or the name of "
              "a custom (tag 5) button");
  }
}

TEST_F(HeadlessWindowsTest, ModelessDialogsAndProgressAreWrittenWhenTheyChange) {
  AddDialog("Progress",
            "object F: TForm\n  Caption = 'Installing'\n  object st: TStaticText\n    Tag = 1\n  end\nend");
  Variables.SetValue("PROGRESSTEXT", "");
  Host.LoadDialog("6", "/support/Progress.dfm");
  Host.BindDialog("6");
  Answers.Output.clear();
  Host.ShowDialog("6", false);
  // 50 of 200 is 25%, and 51 still rounds to 25%, so it is not written again; 100 gives 50%.
  Host.UpdateProgressDisplay("Copying", false, 0, 200, 50);
  Host.UpdateProgressDisplay("Copying", false, 0, 200, 51);
  Host.UpdateProgressDisplay("Copying", false, 0, 200, 100);
  EXPECT_EQ(Answers.Output,
            "[Dialog] Progress (modeless): Installing\n"
            "[Progress] Copying (25%)\n"
            "[Progress] Copying (50%)\n");
}

TEST(HeadlessDialogClock, RunsTheTimersThatAreDueInTheirOrder) {
  std::uint64_t now = 1000;
  // Timers are due at 1500 ("late"), 1100 (stopped before it can fire) and 1200 ("early").
  THeadlessDialogClock clock([&now] { return now; });
  std::vector<std::string> fired;
  clock.StartTimer(500, [&] { fired.push_back("late"); });
  const IDialogClock::TTimerId stopped = clock.StartTimer(100, [&] { fired.push_back("stopped"); });
  clock.StartTimer(200, [&] {
    fired.push_back("early");
    clock.StartTimer(0, [&] { fired.push_back("started while firing"); });
  });
  clock.StopTimer(stopped);
  now = 1300;
  // At 1300 only "early" runs. The timer it starts, due at 1300, waits for the next pass.
  clock.RunDueTimers();
  EXPECT_EQ(fired, std::vector<std::string>{"early"});
  now = 1500;
  clock.RunDueTimers();
  // At 1500 both remaining timers run in due order: the one due at 1300 before "late".
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "started while firing", "late"}));
}

}  // namespace
}  // namespace setup
