/*
 * Drives TBootstrap end to end over a scratch engine folder that holds a copy of /bin/true with a
 * payload appended, the archive library, a zip of setup resources and a database file. Fakes
 * record what the bootstrap hands to the splash, the message boxes and the script. A
 * fault-injecting environment in front of the test environment runs out of disk after a set number
 * of writes. Each test checks the exit code, the boxes, the splash calls, what stays in the
 * temporary folder and the sequence of tags in the setup log.
 */
#include "setup/runtime/bootstrap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "archive/test_archives.h"
#include "setup/installer/fake_installer_service.h"
#include "setup/platform/host_window.h"
#include "setup/platform/message_pump.h"
#include "setup/platform/user_interface.h"
#include "setup/runtime/builtin_messages.h"
#include "setup/runtime/command_line.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/testing/fake_dialog_runtime.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

namespace fs = std::filesystem;
using testing::FolderNames;
using testing::ReadBytes;
using testing::WriteBytes;

// Splits text at line feeds and drops a trailing CR, so log lines compare equal whether they end
// in CR LF or LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Keeps every message box request and answers "OK". Language and folder choices always return no
// answer.
class TRecordingUserInterface : public IUserInterface {
public:
  std::vector<TMessageBoxRequest> Boxes;
  std::string ShowMessageBox(const TMessageBoxRequest& request) override {
    Boxes.push_back(request);
    return "OK";
  }
  std::optional<std::string> ChooseLanguage(const TLanguageRequest&) override { return std::nullopt; }
  std::optional<std::string> BrowseForFolder(const TFolderRequest&) override { return std::nullopt; }
};

// Close records "close" only while something is shown, so a final "close" proves the splash was
// up. OwnerHandle gives 77 while shown and 0 otherwise, which lets tests tell boxes owned by the
// preparing window from unowned ones.
class TRecordingSplash : public ISplashScreens {
public:
  std::vector<std::string> Calls;
  bool Shown = false;
  void Show(const std::string& picture, const std::string& caption, const std::string& text) override {
    Calls.push_back("show " + picture + " | " + caption + " | " + text);
    Shown = true;
  }
  bool PreparingShown() const override { return Shown; }
  void SetProgress(int maximum, int position) override {
    Calls.push_back("progress " + std::to_string(maximum) + " " + std::to_string(position));
  }
  void StepProgress() override { Calls.push_back("step"); }
  void Close() override {
    if (Shown) Calls.push_back("close");
    Shown = false;
  }
  std::uintptr_t OwnerHandle() const override { return Shown ? 77 : 0; }
};

// The script side: records what the bootstrap hands over and what the support folder holds when
// the script runs.
class TFakeScript : public IBootstrapScript {
public:
  // Holds the test environment itself rather than the fault-injecting wrapper, so its checks read
  // the real interrupt registrations.
  explicit TFakeScript(testing::TTestEnvironment& environment) : FEnvironment(environment) {}
  testing::TTestEnvironment& FEnvironment;
  std::string Payload;
  // Set in RunScript: whether the support folder was registered for removal on interrupt while the
  // script ran.
  bool SupportFolderRemovedOnInterrupt = false;
  bool PayloadFileWasPrivate = false;
  // Two dialogs at command indices 0 and 2. Only welcome.dfm is in the resource zip, but the fake
  // never opens the paths it receives, so finish.dfm need not exist.
  std::vector<std::pair<int, std::string>> Dialogs = {{0, "welcome"}, {2, "finish"}};
  std::vector<std::string> Calls;
  std::vector<std::string> SupportFilesAtRun;
  // Replaced per test to set an exit code, throw, or report a failed validation.
  std::function<TScriptOutcome()> Run = [] { return TScriptOutcome::Finished; };

  void LoadScript(const std::string& payloadFile) override {
    Payload = ReadBytes(payloadFile);
    struct stat info {};
    // Private means stat succeeded and no group or other permission bit (mask 077) is set.
    PayloadFileWasPrivate = ::stat(payloadFile.c_str(), &info) == 0 && (info.st_mode & 077) == 0;
    Calls.push_back("load " + fs::path(payloadFile).filename().string());
  }
  std::vector<std::pair<int, std::string>> DialogsToPreload() const override { return Dialogs; }
  void PrepareDialogHost(const std::string& supportFolder) override { Calls.push_back("host " + supportFolder); }
  void PreloadDialog(const std::string& key, const std::string& path) override {
    Calls.push_back("dialog " + key + " " + path);
  }
  TScriptOutcome RunScript(const std::string& databasePath) override {
    Calls.push_back("run " + databasePath);
    // The support folder is the database's parent plus a trailing slash, the form in which folders
    // are kept in the state and the interrupt list.
    const std::string support = fs::path(databasePath).parent_path().string() + "/";
    SupportFilesAtRun = FolderNames(support);
    const std::vector<std::string> registered = FEnvironment.InterruptPaths();
    SupportFolderRemovedOnInterrupt = std::find(registered.begin(), registered.end(), support) != registered.end();
    return Run();
  }
  void ReleaseScript() override { Calls.push_back("release"); }
};

class BootstrapTest : public ::testing::Test {
protected:
  // Fills the state as PrepareProcess would, so most tests go straight to LoadArchiveLibrary and
  // Run.
  void SetUp() override {
    FEngine = FEnvironment.Path("engine/");
    FTmp = FEnvironment.Path("tmp/");
    MakeEngine();
    FState.ExecutablePath = FEngine + "demo";
    FState.EngineFolder = FEngine;
    FState.BaseName = "demo";
    FState.TempFolder = FTmp;
  }

  // A fresh engine folder and an empty temporary folder.
  void MakeEngine() {
    fs::remove_all(FEngine);
    fs::remove_all(FTmp);
    fs::create_directories(FEngine);
    fs::create_directories(FTmp);
    // An ELF program with the payload appended.
    WriteBytes(FEngine + "demo", ReadBytes("/bin/true") + "PAYLOAD\r\n");
    fs::copy_file(SCRIVET_BIN_DIR "/wdm.lib", FEngine + "wdm.lib");
    // Resource zip with two entries, which the bootstrap unpacks into the support folder.
    wdm_test::WriteTestArchive(FEngine + "demo.res", "zip", {{"readme.txt", "support"}, {"welcome.dfm", "form"}});
    WriteBytes(FEngine + "demo.msi", "database");
    ::chmod((FEngine + "demo.msi").c_str(), 0444);
  }

  // One run on the fault-injecting environment; the log is written whatever happens to the disk.
  int Run(std::vector<std::string> args) {
    // Every run writes its setup log to the same file, read back by LogLines.
    args.push_back("/l=" + Log());
    TSetupLog log(FEnvironment);
    // The bootstrap gets the fault-injecting environment, so DiskFull settings take effect.
    // LoadArchiveLibrary must come before Run.
    TBootstrap bootstrap(Context(FFaults, FState, log), FSplash, FScript);
    bootstrap.LoadArchiveLibrary();
    return bootstrap.Run(ParseCommandLine(args, "demo"));
  }
  // The run's context; only the environment, the state, the log and the user interface matter here.
  TRunContext Context(IEnvironment& environment, TSetupState& state, TSetupLog& log) {
    // Only the environment, state and log vary between tests; the other parts come from the
    // fixture.
    return TRunContext{environment, state, FVariables, log, FUserInterface, FHostWindow, FPump, FDialogs, FInstaller};
  }
  std::string Log() const { return FEnvironment.Path("setup.log"); }
  std::vector<std::string> LogLines() const { return Lines(ReadBytes(Log())); }
  std::vector<std::string> TmpEntries() const { return FolderNames(FTmp); }

  testing::TTestEnvironment FEnvironment;
  // Passes calls through to FEnvironment until its disk-full settings refuse writes.
  testing::TFaultInjectionEnvironment FFaults{FEnvironment};
  std::string FEngine;
  std::string FTmp;
  TSetupState FState;
  TVariableManager FVariables{false};
  TNullHostWindow FHostWindow;
  TNullMessagePump FPump;
  TRecordingUserInterface FUserInterface;
  testing::TRecordingDialogRuntime FDialogs;
  installer::TFakeInstallerService FInstaller;
  TRecordingSplash FSplash;
  TFakeScript FScript{FEnvironment};
};

TEST_F(BootstrapTest, NormalRunGoesThroughEveryPhaseAndCleansUp) {
  // wdm1 already exists, so the next free support folder name is wdm2. At the end wdm1 must still
  // be the only entry: the bootstrap removes its own folder and its payload copy and leaves a
  // foreign folder alone.
  fs::create_directory(FTmp + "wdm1");
  FScript.Run = [this] {
    FState.ExitCode = 7;
    return TScriptOutcome::Finished;
  };
  // The run's result is the exit code the script left in the state.
  EXPECT_EQ(Run({}), 7);

  EXPECT_EQ(FScript.Payload, "PAYLOAD\r\n");
  EXPECT_TRUE(FScript.PayloadFileWasPrivate);
  const std::string support = FTmp + "wdm2/";
  EXPECT_EQ(FState.SupportFolder, support);
  EXPECT_EQ(FState.DataFolder, FEngine + "data/");
  EXPECT_EQ(FScript.Calls, (std::vector<std::string>{"load wdm.tmp", "host " + support,
                                                     "dialog 0 " + support + "welcome.dfm",
                                                     "dialog 2 " + support + "finish.dfm",
                                                     "run " + support + "demo.msi", "release"}));
  // The database copy and both unpacked resources are present before the script starts.
  EXPECT_EQ(FScript.SupportFilesAtRun, (std::vector<std::string>{"demo.msi", "readme.txt", "welcome.dfm"}));
  EXPECT_TRUE(FScript.SupportFolderRemovedOnInterrupt);
  EXPECT_TRUE(FEnvironment.InterruptPaths().empty()) << "nothing is left registered after the run";
  // The picture path comes from the engine folder. The two steps match the two preloaded dialogs.
  EXPECT_EQ(FSplash.Calls, (std::vector<std::string>{
                               "show " + FEngine + "setup.bmp | Wendmoor Wizard | " + Msg(bmPreparingWizard),
                               "progress 2 1", "step", "step", "close"}));
  EXPECT_TRUE(FUserInterface.Boxes.empty());
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{"wdm1"});
  // Each phase opens and closes a tag; payload through dialogs nest inside SetupSplash, and
  // CachedSupportDir closes the run after Free.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "<Wendmoor>",           "  <SetupSplash>",       "    <StubSize>",
                            "    </StubSize>",      "    <StubData>",         "    </StubData>",
                            "    <GlobalLists>",    "    </GlobalLists>",     "    <SupportDir>",
                            "    </SupportDir>",    "    <ExtractArchive>",   "    </ExtractArchive>",
                            "    <ExtractResource>", "    </ExtractResource>", "    <ResourcePath>",
                            "    </ResourcePath>",  "    <Dialogs>",          "    </Dialogs>",
                            "  </SetupSplash>",     "  <RunScript>",          "  </RunScript>",
                            "  <Free>",             "  </Free>",              "  <CachedSupportDir>",
                            "  </CachedSupportDir>", "</Wendmoor>"}));
}

TEST_F(BootstrapTest, SilentAndUpdateRunsShowNoSplash) {
  // Silent and update switches, each in two spellings, must give exit code 0 without a single
  // splash call.
  for (const char* option : {"/s", "-QN", "/update", "-UpdateSetup"}) {
    FSplash.Calls.clear();
    EXPECT_EQ(Run({option}), 0) << option;
    EXPECT_TRUE(FSplash.Calls.empty()) << option;
  }
}

// Flips one bit in the deflate data of the first entry of a zip the test wrote.
void FlipDataBit(const std::string& path) {
  std::string bytes = ReadBytes(path);
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t data = 30 + (at(26) | at(27) << 8) + (at(28) | at(29) << 8);
  // Flips one bit of the third byte of the compressed data.
  bytes[data + 2] = static_cast<char>(bytes[data + 2] ^ 0x08);
  WriteBytes(path, bytes);
}

TEST_F(BootstrapTest, FailuresShowTheirBoxAndLeaveAtOnce) {
  const std::string unreadable = "The archive cannot be opened: unsupported archive or incorrect password (#1003)";
  const std::string damaged =
      "#1007 the archive is damaged (a checksum or a copy of a header does not match, or data cannot be unpacked)";
  struct Case {
    std::string Name;
    std::function<void()> Damage;
    int ExitCode;
    std::string Message;
    std::string LastLogLine;
    std::vector<std::string> TmpAfter;
  };
  // Each case damages a fresh engine folder and gives the expected exit code, box text, last log
  // line and temporary folder entries. The last log line is the opening tag of the phase that
  // failed, or the decompression error line. Only the payload case stops before a support folder
  // exists, so it leaves the temporary folder empty.
  const Case cases[] = {
      {"nothing appended", [this] { WriteBytes(FEngine + "demo", ReadBytes("/bin/true")); }, 13, "For internal use only", "    <StubSize>", {}},
      {"no resource archive", [this] { fs::remove(FEngine + "demo.res"); }, 14, "Setup resource not found",
       "    <ExtractArchive>", {"wdm1"}},
      {"no archive at all", [this] { WriteBytes(FEngine + "demo.res", "garbage"); }, 15,
       "Setup resource decompression failure\n\n" + unreadable,
       "      Setup resource decompression failure: " + unreadable, {"wdm1"}},
      {"a flipped bit in the data", [this] { FlipDataBit(FEngine + "demo.res"); }, 15,
       "Setup resource decompression failure\n\n" + damaged,
       "      Setup resource decompression failure: " + damaged, {"wdm1"}},
      {"no database", [this] { fs::remove(FEngine + "demo.msi"); }, 16, "Setup database not found",
       "    <ExtractResource>", {"wdm1"}},
  };
  for (const Case& c : cases) {
    MakeEngine();
    c.Damage();
    FUserInterface.Boxes.clear();
    FSplash.Calls.clear();
    // Clears the folder a previous case left in the shared state, so each run starts without one.
    FState.SupportFolder.clear();
    EXPECT_EQ(Run({}), c.ExitCode) << c.Name;
    ASSERT_EQ(FUserInterface.Boxes.size(), 1u) << c.Name;
    EXPECT_EQ(FUserInterface.Boxes[0].Text, c.Message);
    EXPECT_EQ(FUserInterface.Boxes[0].Caption, "Wendmoor Wizard");
    EXPECT_EQ(FUserInterface.Boxes[0].Icon, TMessageIcon::Error);
    // 77 is what TRecordingSplash returns while the preparing window is shown.
    EXPECT_EQ(FUserInterface.Boxes[0].Owner, 77u) << "owned by the preparing window";
    EXPECT_EQ(LogLines().back(), c.LastLogLine) << c.Name;
    EXPECT_EQ(FSplash.Calls.back(), "close") << c.Name;
    // The support folder of a failed extraction stays for inspection.
    EXPECT_EQ(TmpEntries(), c.TmpAfter) << c.Name;
    // A fresh temporary folder lets the silent run create wdm1 again.
    fs::remove_all(FTmp);
    fs::create_directories(FTmp);

    FUserInterface.Boxes.clear();
    // The silent run ends with the same exit code but shows no box.
    EXPECT_EQ(Run({"/s"}), c.ExitCode) << c.Name;
    EXPECT_TRUE(FUserInterface.Boxes.empty()) << c.Name << ": silent runs show no box";
  }
}

TEST_F(BootstrapTest, AnEscapingErrorIsShownEvenInSilentRunsAndEndsWith11) {
  // An exception escaping the script ends the run with kExitRuntimeError and a box even in a
  // silent run. With no splash, the box has owner 0.
  FScript.Run = []() -> TScriptOutcome { throw ESetupError("the script broke"); };
  EXPECT_EQ(Run({"/s"}), kExitRuntimeError);
  ASSERT_EQ(FUserInterface.Boxes.size(), 1u);
  EXPECT_EQ(FUserInterface.Boxes[0].Text, "Runtime error in install: the script broke");
  EXPECT_EQ(FUserInterface.Boxes[0].Owner, 0u);
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
  std::vector<std::string> log = LogLines();
  ASSERT_GE(log.size(), 4u);
  // RunScript never closes and Free is skipped, yet the cached support folder clean-up still runs
  // and is logged.
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"  <RunScript>", "  <CachedSupportDir>", "  </CachedSupportDir>", "</Wendmoor>"}));
}

TEST_F(BootstrapTest, ValidationFailureEndsAtOnceWithoutLeavingTheSupportFolder) {
  // Validation failure returns the state's exit code as is.
  FScript.Run = [this] {
    FState.ExitCode = 314;
    return TScriptOutcome::ValidationFailed;
  };
  EXPECT_EQ(Run({"/s"}), 314);
  // The log stops at the opening RunScript tag, with no clean-up tags, yet the temporary folder
  // ends empty.
  EXPECT_EQ(LogLines().back(), "  <RunScript>");
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
}

// A full disk while the run writes its own files: the error is reported, the run ends with 11
// and nothing half-written stays or is logged as done.
TEST_F(BootstrapTest, AFullDiskIsReportedAndLeavesNothingHalfWritten) {
  // WritesBeforeFull 0 refuses the very first write, the payload copy wdm.tmp. With 1, the payload
  // copy succeeds and the database copy into the fresh wdm1 is refused.
  struct Case {
    std::string Name;
    int WritesBeforeFull;
    std::string Refused;
    std::string LastPhase;  // the phase that failed: its closing tag never appears
  };
  const Case cases[] = {
      {"the payload copy", 0, FTmp + "wdm.tmp", "    <StubData>"},
      {"the database copy", 1, FTmp + "wdm1/demo.msi", "    <ResourcePath>"},
  };
  for (const Case& c : cases) {
    MakeEngine();
    FUserInterface.Boxes.clear();
    FScript.Calls.clear();
    FState.SupportFolder.clear();
    FFaults.DiskFull = false;
    FFaults.WritesBeforeDiskFull = c.WritesBeforeFull;
    EXPECT_EQ(Run({"/s"}), kExitRuntimeError) << c.Name;
    ASSERT_EQ(FUserInterface.Boxes.size(), 1u) << c.Name;
    EXPECT_EQ(FUserInterface.Boxes[0].Text,
              "Runtime error in install: Cannot write " + c.Refused + ": No space left on device");
    // The script is loaded only when the payload copy succeeded.
    EXPECT_EQ(FScript.Calls.empty(), c.WritesBeforeFull == 0) << c.Name;
    EXPECT_TRUE(TmpEntries().empty()) << c.Name << ": no payload copy and no support folder stay";
    const std::vector<std::string> log = LogLines();
    const auto failed = std::find(log.begin(), log.end(), c.LastPhase);
    ASSERT_NE(failed, log.end()) << c.Name;
    // After the failed phase's opening tag only the clean-up tags follow, so no half-done phase is
    // logged as closed.
    EXPECT_EQ(std::vector<std::string>(failed, log.end()),
              (std::vector<std::string>{c.LastPhase, "  <CachedSupportDir>", "  </CachedSupportDir>", "</Wendmoor>"}))
        << c.Name;
  }
}

TEST_F(BootstrapTest, PrepareProcessFindsTheFoldersAndTheLanguageFile) {
  // A library with a language file behind its image whose first block renames slot 2.
  const std::string library = FEngine + "wdm.lib";
  // Only an unnamed first block is written. LoadFile applies that block before looking for named
  // ones, so the test does not depend on the user's locale.
  std::string block;
  for (int slot = 1; slot <= kMessageCount; ++slot) {
    block += (slot == bmSetupResourceNotFound ? std::string("Ressource introuvable") : Msg(slot)) + "\r\n";
  }
  WriteBytes(library, ReadBytes(library) + block);
  const std::string tmp = FEnvironment.Path("new-tmp");
  // TMPDIR names a folder that does not exist yet; PrepareProcess must create it and add the
  // trailing slash.
  FEnvironment.SetVariable("TMPDIR", tmp);
  TSetupState state;
  TSetupLog log(FEnvironment);
  TBootstrap bootstrap(Context(FEnvironment, state, log), FSplash, FScript);
  // "demo.run" gives the base name "demo", without the extension.
  bootstrap.PrepareProcess(FEngine + "demo.run");

  EXPECT_EQ(state.EngineFolder, FEngine);
  EXPECT_EQ(state.BaseName, "demo");
  EXPECT_EQ(state.ExecutablePath, FEngine + "demo.run");
  EXPECT_EQ(state.TempFolder, tmp + "/");
  EXPECT_TRUE(fs::is_directory(tmp));
  EXPECT_EQ(Msg(bmSetupResourceNotFound), "Ressource introuvable");
  EXPECT_TRUE(fs::is_empty(tmp)) << "the language file is deleted after loading";
  EXPECT_TRUE(FEnvironment.RestrictedToFirstProcessor);
  // The messages are one process-wide table, so later tests would otherwise see the replaced text.
  BuiltInMessages().ResetToDefaults();
}

TEST_F(BootstrapTest, AMissingArchiveLibraryIsAClearError) {
  fs::remove(FEngine + "wdm.lib");
  TSetupLog log(FEnvironment);
  TBootstrap bootstrap(Context(FEnvironment, FState, log), FSplash, FScript);
  try {
    bootstrap.LoadArchiveLibrary();
    FAIL() << "loaded a missing library";
  } catch (const ESetupError& error) {
    // rfind at position 0 checks that the error text starts with this prefix; the loader's own
    // reason follows it.
    EXPECT_EQ(std::string(error.what()).rfind("The archive library " + FEngine + "wdm.lib cannot be loaded: ", 0), 0u)
        << error.what();
  }
  // A failed load leaves no library behind.
  EXPECT_EQ(bootstrap.ArchiveLibrary(), nullptr);
}

}  // namespace
}  // namespace setup
