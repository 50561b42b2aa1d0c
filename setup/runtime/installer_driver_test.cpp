/*
 * Tests TInstallerDriver against a fake installer service. The fixture builds a run context from a
 * test environment, a locking variable store, a recording user interface and null window and pump,
 * then drives ApplyChanges or CommandLine and checks what the fake saw, which variables were left,
 * and what reached the log and the boxes. QueueResults gives the service's return codes in call
 * order, and SetMessages feeds the driver's message handler, whose answers the fake records.
 * SetDuringCall runs while a service call is in progress, so a test can sample the property file,
 * the progress text or a cancel flag at that moment.
 */
#include "setup/runtime/installer_driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "setup/installer/fake_installer_service.h"
#include "setup/installer/result_codes.h"
#include "setup/platform/host_window.h"
#include "setup/platform/message_pump.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/comma_text.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/installed_products.h"
#include "setup/runtime/package_database.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/testing/fake_dialog_runtime.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

using installer::MessageType;
using installer::TMessageKind;

// Records every box request and answers each one with Answer; the language and folder prompts
// always return nothing.
class TAnsweringUserInterface : public IUserInterface {
public:
  std::string ShowMessageBox(const TMessageBoxRequest& request) override {
    Boxes.push_back(request);
    return Answer;
  }
  std::optional<std::string> ChooseLanguage(const TLanguageRequest&) override { return std::nullopt; }
  std::optional<std::string> BrowseForFolder(const TFolderRequest&) override { return std::nullopt; }
  std::vector<TMessageBoxRequest> Boxes;
  std::string Answer = "OK";
};

// Product names both the property file and the cache's product; Revision names the cache folder
// whose "__ad" subfolder changes the command line below.
const char* const Product = "{6F0D3E2A-5B1C-4D7E-8F90-A1B2C3D4E5F6}";
const char* const Revision = "{88888888-8888-4888-8888-888888888888}";

// Every product's state is unknown and no product info exists, so the engine cache finds nothing
// installed.
class TNoProducts : public IInstalledProducts {
public:
  int QueryProductState(const std::string&) override { return kInstallStateUnknown; }
  std::optional<std::string> ProductInfo(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// Members are built in declaration order: Run refers to the members above it, Cache to Run, and
// Driver to Run, Cache and Preparation, so moving a member above its dependencies breaks the
// fixture. SILENT starts as TRUE, so no box opens unless a test turns it off.
class InstallerDriverTest : public ::testing::Test {
protected:
  InstallerDriverTest() {
    State.TempFolder = Environment.Path("tmp/");
    Variables.SetValue("OVERRIDECACHE", Environment.Path("cache/"));
    Request.Database = Environment.Path("support/setup.msi");
    Request.ProductCode = Product;
    Request.InstallLocation = "/opt/Demo App";
    Request.DataFolder = Environment.Path("media/data/");
    Variables.SetValue("SILENT", "TRUE");
  }
  std::string Variable(const std::string& name) { return Variables.GetValue(name); }

  setup::testing::TTestEnvironment Environment;
  TSetupState State;
  // The worker writes while the test's thread reads: the store locks its reads, as the process's does.
  TVariableManager Variables{true};
  TSetupLog Log{Environment};
  TAnsweringUserInterface UserInterface;
  TNullHostWindow HostWindow;
  TNullMessagePump Pump;
  setup::testing::TRecordingDialogRuntime Dialogs;
  installer::TFakeInstallerService Service;
  const TRunContext Run{Environment, State, Variables, Log,    UserInterface,
                        HostWindow,  Pump,  Dialogs,   Service};
  TNoProducts Products;
  TEngineCache Cache{Run, Products, TCachedProduct{Product, Revision, "Demo", 0, {}, "", ""}};
  TPackagePreparation Preparation;
  std::vector<std::string> Taskbar;
  // SetTaskbarMode logs "restore", "error" or "paused"; PinStep and EachTurn are left empty, and
  // the busy retry pauses 1 ms instead of 3,141 ms so the retry test runs quickly.
  TInstallerDriver Driver{
      Run, Cache, Preparation,
      TInstallerDriverHooks{[this](bool override, bool error) {
                              Taskbar.push_back(!override ? "restore" : error ? "error" : "paused");
                            },
                            nullptr, nullptr, 1}};
  TApplyRequest Request;
};

// The lookup ignores letter case and matches whole names only: TARGETDIR_NOT is in the first list
// but expected false. The second list holds names the property file may carry.
TEST_F(InstallerDriverTest, ReservedNamesIgnoreLetterCase) {
  for (const char* name : {"username", "USERNAME", "ALLUSERS", "MsiLogging", "msilogging", "SourceDir",
                           "PRODUCTCODE", "SOURCEDIRPRODUCT", "REDIRECTEDDLLSUPORT", "TARGETDIR_NOT"})
    EXPECT_EQ(IsReservedPropertyName(name), std::string(name) != "TARGETDIR_NOT") << name;
  for (const char* name : {"MYVALUE", "TARGETDIR", "TITLE", "SILENT", "A1000001"})
    EXPECT_FALSE(IsReservedPropertyName(name)) << name;
}

// The call is queued to fail, which shows that the file is deleted even when the installation
// fails. The expected layout is SourceDir with the data folder, MEDIAPACKAGEPATH with the data
// folder's parent, then the directory properties, then the variables, each name and value followed
// by "$ex", all lines ending in CRLF. The reserved "username" is dropped, "$TARGETDIR$\\bin"
// expands to "/opt/x/bin" with its backslash turned into a slash, and the mode is sampled during
// the call.
TEST_F(InstallerDriverTest, ThePropertyFileHoldsTheVariablesAndIsAlwaysDeleted) {
  Request.Variables = CommaTextOf(
      {"username", "me", "MYVALUE", "$TARGETDIR$\\bin", "TARGETDIR", "/opt/x", "TITLE", "Demo Setup"});
  Request.DirectoryProperties = CommaTextOf({"A1000001", "TRUE", "P1000002_1", "/opt/x\\data"});
  Variables.SetValue("TARGETDIR", "/opt/x");
  const std::string path = Environment.Path("tmp/") + Product;
  std::string contents;
  unsigned mode = 0;
  Service.SetDuringCall([&] {
    contents = setup::testing::ReadBytes(path);
    struct stat info {};
    ::stat(path.c_str(), &info);
    mode = info.st_mode & 0777;
  });
  Service.QueueResults({installer::kResultInstallFailure});
  Driver.ApplyChanges(Request, "");
  const std::string data = Environment.Path("media/data/");
  EXPECT_EQ(contents, "SourceDir\r\n" + data + "\r\n$ex\r\nMEDIAPACKAGEPATH\r\n" +
                          Environment.Path("media/") +
                          "\r\n$ex\r\nA1000001\r\nTRUE\r\n$ex\r\nP1000002_1\r\n/opt/x/"
                          "data\r\n$ex\r\nMYVALUE\r\n/opt/x/bin\r\n"
                          "$ex\r\nTARGETDIR\r\n/opt/x\r\n$ex\r\nTITLE\r\nDemo Setup\r\n$ex\r\n");
  EXPECT_EQ(mode, 0600u);
  EXPECT_FALSE(setup::testing::FileExists(path));
  EXPECT_TRUE(IsFolder(Environment, data));
  EXPECT_EQ(Variable("DRAV_thFinished"), "TRUE");

  // Without its property file the package would not know the script's variables: no call.
  const std::size_t calls = Service.Calls().size();
  // A temporary folder that does not exist makes the exclusive create fail. The outcome is 255
  // with the write error, and DRAV_thFinished is still set.
  State.TempFolder = Environment.Path("no such folder/");
  const TApplyOutcome outcome = Driver.ApplyChanges(Request, "");
  EXPECT_EQ(outcome.Code, 255);
  EXPECT_EQ(outcome.ErrorText.rfind("The property file could not be written: ", 0), 0u) << outcome.ErrorText;
  EXPECT_EQ(Service.Calls().size(), calls);
  EXPECT_EQ(Variable("DRAV_thFinished"), "TRUE");
}

// By default ALLUSERS is unset, giving ALLUSERS="". The install location is quoted because it
// holds a space, and SOURCELIST joins the data and database folders with ';'.
TEST_F(InstallerDriverTest, CommandLinesForEachOperation) {
  const std::string data = "/media/data/", db = "/tmp/wdm1/", media = "/media/";
  EXPECT_EQ(Driver.CommandLine(Request, data, db, media),
            "ADDLOCAL=ALL ALLUSERS=\"\" ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 ARPNOREPAIR=1 "
            "ARPINSTALLLOCATION=\"/opt/Demo App\" SRCDIR=/media/data/ SOURCELIST=/media/data/;/tmp/wdm1/ "
            "MEDIAPACKAGEPATH=/media/ REBOOT=R ");
  // ALLUSERS TRUE gives ALLUSERS=1, and DRAV_DISABLE_ROLLBACK TRUE adds DISABLEROLLBACK=1 after
  // it.
  Variables.SetValue("ALLUSERS", "TRUE");
  Variables.SetValue("DRAV_DISABLE_ROLLBACK", "TRUE");
  Request.Advertise = true;
  EXPECT_EQ(Driver.CommandLine(Request, data, db, media).substr(0, 46),
            "ADVERTISE=ALL ALLUSERS=1 DISABLEROLLBACK=1 ARP");
  Request.Advertise = false;
  // With the fake reporting a state for Product, a plain install becomes REINSTALL=ALL with
  // REINSTALLMODE=vomus.
  Service.SetProduct(Product, 5);
  EXPECT_EQ(Driver.CommandLine(Request, data, db, media).substr(0, 46),
            "REINSTALL=ALL REINSTALLMODE=vomus ALLUSERS=1 D");
  // Once "__ad" exists under the revision's cache folder, the known product is installed again
  // with ADDLOCAL=ALL and ADVERTISE cleared.
  ASSERT_TRUE(Environment.CreateFolders(Environment.Path("cache/") + Revision + "/__ad").Ok());
  EXPECT_EQ(Driver.CommandLine(Request, data, db, media).substr(0, 40),
            "ADDLOCAL=ALL ADVERTISE=\"\" ALLUSERS=1 DIS");
  Request.Install = false;
  Variables.SetValue("DRAV_DISABLE_ROLLBACK", "FALSE");
  // Folders with a space are quoted in SRCDIR, SOURCELIST and MEDIAPACKAGEPATH.
  EXPECT_EQ(Driver.CommandLine(Request, "/my media/data/", db, "/my media/"),
            "REMOVE=ALL ALLUSERS=1 ALLUSERS=1 REMOVE=ALL SRCDIR=\"/my media/data/\" "
            "SOURCELIST=\"/my media/data/;/tmp/wdm1/\" MEDIAPACKAGEPATH=\"/my media/\" REBOOT=R ");
  // A patch takes SRCDIR and SRCDIREX from PatchSource and ignores the folders passed in.
  Request.Patch = true;
  Request.PatchSource = "/patch/data/";
  EXPECT_EQ(Driver.CommandLine(Request, data, db, media),
            "ADDLOCAL=ALL ALLUSERS=1 SRCDIR=/patch/data/ SRCDIREX=/patch/data/ ");
}

// The service's result alone picks the outcome. Results 3010 and 1641 both map to 2, the reboot
// request. In the last row a cancel request that arrives during a successful call still yields 1.
TEST_F(InstallerDriverTest, OutcomesFollowTheServicesResult) {
  struct {
    unsigned Result;
    bool CancelDuringCall;
    int Code;
    const char* Text;
  } const cases[] = {
      {0, false, 1, ""},
      {3010, false, 2, ""},
      {1641, false, 2, ""},
      {1603, false, 255, "A fatal error occurred during the installation"},
      {1602, true, 0, "The installation was cancelled by the user"},
      {0, true, 1, ""},
  };
  for (const auto& row : cases) {
    // The lambda captures row by reference and is replaced on each pass, so each call sees its own
    // row.
    Service.QueueResults({row.Result});
    Service.SetDuringCall([&] {
      if (row.CancelDuringCall) Variables.SetValue("DRAV_thCancelled", "TRUE");
    });
    const TApplyOutcome outcome = Driver.ApplyChanges(Request, "");
    EXPECT_EQ(outcome.Code, row.Code) << row.Result;
    EXPECT_EQ(outcome.ErrorText, row.Text) << row.Result;
  }
}

// Each 1618 leads to another call after the 1 ms pause, and the progress text gains one dot per
// retry. After three dots it wraps, so the fifth call shows one dot again.
TEST_F(InstallerDriverTest, ABusyServiceIsCalledAgainWithTheDots) {
  std::vector<std::string> texts;
  Service.SetDuringCall([&] { texts.push_back(Variable("DRAV_thProgressText")); });
  Service.QueueResults({1618, 1618, 1618, 1618, 0});
  EXPECT_EQ(Driver.ApplyChanges(Request, "").Code, 1);
  EXPECT_EQ(texts, (std::vector<std::string>{"Windows Installer", "Windows Installer.", "Windows Installer..",
                                             "Windows Installer...", "Windows Installer."}));
  // A patch is not retried.
  Request.Patch = true;
  Service.QueueResults({1618, 0});
  const TApplyOutcome outcome = Driver.ApplyChanges(Request, "");
  EXPECT_EQ(outcome.Code, 255);
  EXPECT_EQ(outcome.ErrorText,
            "Another installation is already in progress. Complete that installation before "
            "proceeding with this one");
  EXPECT_EQ(Service.Calls().size(), 6u);
  EXPECT_TRUE(Service.Calls().back().Patch);
}

// With SILENT off, the TITLE variable becomes the caption and Owner 77 becomes the owner of the
// box.
TEST_F(InstallerDriverTest, MessagesBecomeProgressAndBoxes) {
  Variables.SetValue("SILENT", "FALSE");
  Request.Variables = CommaTextOf({"TITLE", "Demo Setup"});
  Request.Owner = 77;
  UserInterface.Answer = "RETRY";
  // The first progress message sets the maximum to 1000. The second adds 250, and the third makes
  // the following ActionData add 100, so the position ends at 350 and the text is the
  // ActionData's.
  Service.SetMessages({
      {MessageType(TMessageKind::Progress), "1: 0 2: 1000 3: 0 4: 1"},
      {MessageType(TMessageKind::ActionStart), "Action 10:00:00: InstallFiles. Copying new files"},
      {MessageType(TMessageKind::Progress), "1: 2 2: 250"},
      {MessageType(TMessageKind::OutOfDiskSpace, 0x15), "Not enough space."},
      {MessageType(TMessageKind::ResolveSource), "ignored"},
      {MessageType(TMessageKind::Info), "information"},
      {MessageType(TMessageKind::Progress), "1: 1 2: 100 3: 1"},
      {MessageType(TMessageKind::ActionData), "File: a.txt"},
  });
  std::uint32_t filter = 0;
  Service.SetDuringCall([&] { filter = Service.Filter(); });
  Driver.ApplyChanges(Request, "");
  // ResolveSource is filtered out, so the fake records seven answers for eight messages. The
  // out-of-disk-space box answered RETRY comes back as 4, and the others come back as 1.
  EXPECT_EQ(filter, installer::kMessageFilterAllButResolveSource);
  EXPECT_EQ(Service.Answers(), (std::vector<int>{1, 1, 1, 4, 1, 1, 1}));
  EXPECT_EQ(Variable("DRAV_thMax"), "1000");
  EXPECT_EQ(Variable("DRAV_thProgress"), "350");
  EXPECT_EQ(Variable("DRAV_thProgressText"), "File: a.txt");
  ASSERT_EQ(UserInterface.Boxes.size(), 1u);
  // The box text is the built-in message, a blank line, then the service's text. The taskbar shows
  // the error state while the box is open and is restored after it.
  EXPECT_EQ(UserInterface.Boxes[0].Text, Msg(bmOutOfDiskSpace) + "\n\nNot enough space.");
  EXPECT_EQ(UserInterface.Boxes[0].Caption, "Demo Setup");
  EXPECT_EQ(UserInterface.Boxes[0].Buttons, TMessageButtons::RetryCancel);
  EXPECT_EQ(UserInterface.Boxes[0].Icon, TMessageIcon::Error);
  EXPECT_EQ(UserInterface.Boxes[0].Owner, 77u);
  EXPECT_EQ(Taskbar, (std::vector<std::string>{"error", "restore"}));

  // Silent: no boxes, the answers without them; a cancel request answers 2.
  Variables.SetValue("SILENT", "TRUE");
  Request.Variables = CommaTextOf({"SILENT", "TRUE"});
  Service.SetMessages(
      {{MessageType(TMessageKind::Error), "Broken."}, {MessageType(TMessageKind::FatalExit), "Worse."}});
  Service.SetDuringCall(nullptr);
  Service.QueueResults({1603});
  EXPECT_EQ(Driver.ApplyChanges(Request, "").ErrorText, "A fatal error occurred during the installation");
  // Silent runs open no box: the count stays at 1. The Error message is answered 1 and FatalExit
  // 0.
  EXPECT_EQ(UserInterface.Boxes.size(), 1u);
  std::vector<int> answers = Service.Answers();
  EXPECT_EQ(std::vector<int>(answers.end() - 2, answers.end()), (std::vector<int>{1, 0}));
}

// Masking is checked in several ways. DB_PASSWORD is masked because its name holds PASSWORD.
// ACCESS and P2000002_7 are masked because SecretNames match them whatever their letter case.
// P1000001_7 is masked because its value equals DB_PASSWORD's value. The service message
// "svc-pass" must not appear either.
TEST_F(InstallerDriverTest, TheLogBlockMasksSecrets) {
  const std::string logFile = Environment.Path("logs/setup.log");
  Log.SetFile(logFile);
  Request.Variables = CommaTextOf({"TITLE", "Demo", "DB_PASSWORD", "s3cret!", "USER", "me", "ACCESS", "k3y"});
  Request.DirectoryProperties =
      CommaTextOf({"P1000001_7", "s3cret!", "P2000002_7", "svc-pass", "P2000002_8", "x"});
  // A service's password and a variable behind a password edit.
  Request.SecretNames = {"p2000002_7", "access"};
  Service.SetMessages(
      {{MessageType(TMessageKind::Info), "unused"}, {MessageType(TMessageKind::Info), "svc-pass"}});
  Service.SetDuringCall(nullptr);
  Driver.ApplyChanges(Request, "");
  const std::string text = setup::testing::ReadBytes(logFile);
  EXPECT_EQ(text.find("s3cret!"), std::string::npos) << text;
  EXPECT_EQ(text.find("k3y"), std::string::npos) << text;
  // Each masked value becomes ten asterisks, and the comma text keeps every name in place.
  EXPECT_NE(text.find("*** Variables ***\r\nTITLE,Demo,DB_PASSWORD,**********,USER,me,ACCESS,**********\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("svc-pass"), std::string::npos) << text;
  EXPECT_NE(text.find("*** Properties ***\r\nP1000001_7,**********,P2000002_7,**********,P2000002_8,x\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("*** GUID ***\r\n" + std::string(Product) + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("Message 4: unused"), std::string::npos) << text;
  // The log block opens with a "=== " heading at the very start of the file.
  EXPECT_EQ(text.find("=== "), 0u);
}

}  // namespace
}  // namespace setup
