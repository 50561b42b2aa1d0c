// End-to-end tests of a product's life with the real engine and installer service: packages built
// with scrivetsetup-build install, repair, patch, modify and remove a product in a private
// environment (temporary folder, registry store, engine cache, installer records and the target
// folder all below one fresh folder), checked on disk, in the registry store (scrivetsetup-reg) and
// in the setup log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "setup/testing/file_helpers.h"
#include "setup/testing/program_run.h"
#include "setup/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

const std::string kBin = SCRIVET_BIN_DIR;
const std::string kProductCode = "{2A7F4C10-5E3B-4D8A-9B61-0C1D2E3F4A5B}";
const std::string kRevision1 = "{11111111-2222-4333-8444-555555555501}";
const std::string kRevision2 = "{11111111-2222-4333-8444-555555555502}";

// The product: a program (MAIN) and its documentation (DOCS). Command-line variables steer a run:
// REMOVE=TRUE removes, PATCHING=TRUE applies the patch beside the package, SELECTION=<file> merges
// a saved component selection, WITHDOCS=FALSE leaves the documentation's action off, DIALOG=TRUE
// shows a modeless progress dialog during the installation. OUT receives RESULT, LASTERROR and
// INSTALLED, what "Is MSI Setup Installed" says of the product (kProductCode) afterwards.
const char* const kScript =
    "If | PATCHING | 5 | | TRUE\n    Set Variable | PATCHING | FALSE\nEnd\n"
    "If | WITHDOCS | 5 | | TRUE\n    Set Variable | WITHDOCS | TRUE\nEnd\n"
    "If | SELECTION | 5 | | TRUE\n    Set Variable | SELECTION |\nEnd\n"
    "If | DIALOG | 5 | | TRUE\n    Set Variable | DIALOG | FALSE\nEnd\n"
    "If | REMOVE | 4 | TRUE\n    Apply Changes | | RESULT | FALSE | TRUE\n    GoTo Label | Done\nEnd\n"
    "If | SELECTION | 0 | | TRUE\n    Load Feature Selections | $SELECTION$\nEnd\n"
    "If | DIALOG | 4 | TRUE\n    Display Dialog | progress | | FALSE\nEnd\n"
    "[media=OFFLINE\\] Install Files | program | MAIN | $TARGETDIR$\n"
    "If | WITHDOCS | 4 | TRUE\n    [media=OFFLINE\\] Install Files | docs | DOCS | $TARGETDIR$\\docs\nEnd\n"
    "Create Folder | $TARGETDIR$\\logs\n"
    "Delete Files | $TARGETDIR$\\logs\\*.log | | FALSE | TRUE\n"
    "If | PATCHING | 4 | TRUE\n    Apply Patch | RESULT\nElse\n    Apply Changes | progress | RESULT | TRUE | FALSE\nEnd\n"
    "Label | Done\n"
    "Is MSI Setup Installed | {2A7F4C10-5E3B-4D8A-9B61-0C1D2E3F4A5B} | INSTALLED\n"
    "Write to Text File | $OUT$ | RESULT=$RESULT$ | FALSE\n"
    "Write to Text File | $OUT$ | LASTERROR=$LASTERROR$ | FALSE\n"
    "Write to Text File | $OUT$ | INSTALLED=$INSTALLED$ | FALSE\n";

const char* const kProgressForm =
    "object frmProgress: TForm\n"
    "  Caption = 'Installing'\n"
    "  ClientHeight = 120\n"
    "  ClientWidth = 400\n"
    "  object stxStatus: TStaticText\n"
    "    Left = 10\n    Top = 10\n    Width = 380\n    Height = 17\n"
    "    Caption = '$PROGRESSTEXT$'\n    Tag = 1\n"
    "  end\n"
    "  object prgInstall: TProgressBar\n"
    "    Left = 10\n    Top = 40\n    Width = 380\n    Height = 18\n    Tag = 1\n"
    "  end\n"
    "end\n";

std::string ReadAll(const fs::path& path) { return setup::testing::ReadBytes(path.string()); }
void WriteAll(const fs::path& path, const std::string& bytes) { setup::testing::WriteBytes(path.string(), bytes); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The names of the files below a folder, relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Root installs the product for all users (the machine's hive, the common engine cache), anyone
// else for themselves.
bool Root() { return ::geteuid() == 0; }
std::string Hive() { return Root() ? "HKLM" : "HKCU"; }

struct TRun {
  int ExitCode = -1;
  std::string Output;
};

class ProductTest : public ::testing::Test {
protected:
  void SetUp() override {
    FRoot = FTemp.Path();
    for (const char* folder : {"tmp", "registry", "common", "home", "programs", "installer", "out"})
      fs::create_directories(FRoot / folder);
  }

  fs::path Target() const { return FRoot / "programs" / "App"; }
  fs::path Cache() const { return FRoot / (Root() ? "common" : "home/.local/share") / kRevision1; }
  fs::path Out(const std::string& name) const { return FRoot / "out" / name; }
  fs::path Lock() const { return FRoot / "installer" / "install.lock"; }

  // Starts a program in the private environment; its output goes to `output`. 0 on failure.
  pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const fs::path& output) const {
    const std::map<std::string, std::string> env = {
        {"PATH", "/usr/bin:/bin"},
        {"HOME", (FRoot / "home").string()},
        {"TMPDIR", (FRoot / "tmp").string()},
        {"SCRIVET_REGISTRY_DIR", (FRoot / "registry").string()},
        {"SCRIVET_COMMON_DATA_DIR", (FRoot / "common").string()},
        {"SCRIVET_PROGRAM_FILES_DIR", (FRoot / "programs").string()},
        {"SCRIVET_INSTALLER_DIR", (FRoot / "installer").string()},
        {"XDG_DATA_HOME", (FRoot / "home/.local/share").string()},
        {"XDG_CONFIG_HOME", (FRoot / "home/.config").string()},
        {"LANG", "C"},
    };
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return setup::testing::SpawnProgram(argv, setup::testing::EnvironmentEntries(env), FRoot.string(),
                                        output.string());
  }

  TRun Wait(pid_t pid, const fs::path& output) const {
    const setup::testing::TProgramRun done = setup::testing::WaitForProgram(pid, output.string());
    return TRun{done.ExitCode, done.Output};
  }

  TRun Start(const std::string& program, const std::vector<std::string>& args) const {
    const fs::path output = FRoot / "child-output.txt";
    return Wait(Spawn(program, args, output), output);
  }

  // Runs the package's engine (or the cached one) silently with a setup log; the values it wrote
  // are in Result().
  TRun Setup(const fs::path& engine, std::vector<std::string> args, const std::string& log) {
    fs::remove(Out("result.txt"));
    args.insert(args.begin(), {"/s", "/l=" + Out(log).string(), "OUT=" + Out("result.txt").string()});
    return Start(engine.string(), args);
  }
  std::map<std::string, std::string> Result() const {
    std::map<std::string, std::string> values;
    std::string text = ReadAll(Out("result.txt"));
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      const std::size_t equals = line.find('=');
      if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
      at = end + 2;
    }
    return values;
  }

  // Writes a version of the project and builds its package (with --patch-from `earlier` when given).
  fs::path Build(const std::string& name, const std::string& revision, const std::string& appText,
                 const fs::path& earlier = {}) {
    const fs::path project = FRoot / (name + "-project");
    WriteAll(project / "setup.project", "[Product]\nCode = " + kProductCode + "\nRevision = " + revision +
                                            "\nTitle = E2E App\nVersion = 2.5.0\nPublisher = Scrivet Project\n"
                                            "CacheMode = 0\nCodePage = 65001\nBaseName = demo\n"
                                            "[Paths]\nScript = setup.script\nSupport = support\nData = data\n"
                                            "[Components]\nMAIN = 100\nDOCS = 50\n");
    WriteAll(project / "setup.script", kScript);
    WriteAll(project / "support" / "progress.dfm", kProgressForm);
    WriteAll(project / "support" / "progress.dfm.wdmf", "");
    WriteAll(project / "data/OFFLINE/program/app.sh", appText);
    WriteAll(project / "data/OFFLINE/program/lib/core.txt", "core library\n");
    WriteAll(project / "data/OFFLINE/docs/guide.txt", "how to use the app\n");
    WriteAll(project / "data/OFFLINE/docs/faq.txt", "questions\n");
    const fs::path package = FRoot / name;
    std::vector<std::string> args = {(project / "setup.project").string(), "--engine", kBin + "/scrivetsetup",
                                     "--output", package.string()};
    if (!earlier.empty()) args.insert(args.end(), {"--patch-from", (earlier / "setup.project").string()});
    const TRun build = Start(kBin + "/scrivetsetup-build", args);
    EXPECT_EQ(build.ExitCode, 0) << build.Output;
    return package;
  }

  std::string Reg(const std::vector<std::string>& args) const { return Start(kBin + "/scrivetsetup-reg", args).Output; }
  bool KeyExists(const std::string& key) const { return Start(kBin + "/scrivetsetup-reg", {"query", key}).ExitCode == 0; }
  // The uninstall command the engine cache registered, split into the engine and its arguments.
  std::string UninstallString() const {
    const std::string output =
        Reg({"query", Hive() + "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\E2E App", "/v",
             "UninstallString"});
    const std::size_t quote = output.find('"');
    return quote == std::string::npos ? std::string() : output.substr(quote, output.find('\n', quote) - quote);
  }

  setup::testing::TTempFolder FTemp;
  fs::path FRoot;
};

const std::vector<std::string> kAllFiles = {"app.sh", "docs/faq.txt", "docs/guide.txt", "lib/core.txt"};

TEST_F(ProductTest, InstallListRepairPatchAndRemove) {
  const fs::path v1 = Build("v1", kRevision1, "#!/bin/sh\necho first\n");

  // Install.
  TRun install = Setup(v1 / "demo", {"TARGETDIR=" + Target().string()}, "install.log");
  ASSERT_EQ(install.ExitCode, 0) << install.Output;
  EXPECT_EQ(Result()["RESULT"], "COMPLETE") << ReadAll(Out("install.log"));
  EXPECT_EQ(Result()["INSTALLED"], "TRUE");
  EXPECT_EQ(FilesBelow(Target()), kAllFiles);
  EXPECT_EQ(ReadAll(Target() / "app.sh"), "#!/bin/sh\necho first\n");
  EXPECT_TRUE(fs::is_directory(Target() / "logs"));
  const std::string log = ReadAll(Out("install.log"));
  EXPECT_TRUE(Contains(log, "=== E2E App - Wendmoor Wizard: Applying Changes @")) << log;
  EXPECT_TRUE(Contains(log, "*** GUID ***\r\n" + kProductCode + "\r\n"));
  EXPECT_TRUE(Contains(log, "Product: E2E App -- Installation completed successfully.")) << log;
  for (const char* name : {"demo", "demo.msi", "demo.res", "wdm.lib", "demo.dat", "demo.par", "instance.dat"})
    EXPECT_TRUE(fs::exists(Cache() / name)) << name;

  // Listed as installed, with the command that removes it.
  const std::string listed = Reg({"installed"});
  EXPECT_TRUE(Contains(listed, std::string("E2E App 2.5.0 ") + (Root() ? "(all users)" : "(this user)") +
                                   "\n    Product code:  " + kProductCode + "\n"))
      << listed;
  const std::string uninstall = "\"" + (Cache() / "demo").string() + "\" REMOVE=TRUE MODIFY=FALSE";
  EXPECT_TRUE(Contains(listed, "Uninstall:     " + uninstall)) << listed;
  EXPECT_EQ(UninstallString(), uninstall);

  // Repair: a deleted file comes back, a changed one is kept (it is newer than the package's).
  fs::remove(Target() / "lib/core.txt");
  WriteAll(Target() / "logs/app.log", "written by the app\n");
  TRun repair = Setup(v1 / "demo", {}, "repair.log");
  ASSERT_EQ(repair.ExitCode, 0) << repair.Output;
  EXPECT_EQ(Result()["RESULT"], "COMPLETE");
  EXPECT_EQ(ReadAll(Target() / "lib/core.txt"), "core library\n");
  EXPECT_TRUE(Contains(ReadAll(Out("repair.log")), "REINSTALL=ALL REINSTALLMODE=vomus"));
  EXPECT_TRUE(Contains(ReadAll(Out("repair.log")), "Product: E2E App -- Reinstallation completed successfully."));

  // Patch: version 2 changes app.sh; its package carries the patch beside the database.
  const fs::path v2 = Build("v2", kRevision2, "#!/bin/sh\necho second\n", FRoot / "v1-project");
  ASSERT_TRUE(fs::exists(v2 / "demo.msp"));
  TRun patch = Setup(v2 / "demo", {"PATCHING=TRUE"}, "patch.log");
  ASSERT_EQ(patch.ExitCode, 0) << patch.Output;
  EXPECT_EQ(Result()["RESULT"], "COMPLETE") << Result()["LASTERROR"] << ReadAll(Out("patch.log"));
  EXPECT_EQ(ReadAll(Target() / "app.sh"), "#!/bin/sh\necho second\n") << ReadAll(Out("patch.log"));
  // The product record and the manifest name the applied patch by its code.
  const std::string record = Reg(
      {"query", Hive() + "\\SOFTWARE\\ScrivetSetup\\Installer\\Products\\" + kProductCode, "/v", "Patches"});
  const std::size_t code = record.find("REG_MULTI_SZ    {");
  ASSERT_NE(code, std::string::npos) << record;
  const std::string patchCode = record.substr(code + 16, 38);
  EXPECT_TRUE(Contains(ReadAll(FRoot / "installer" / (kProductCode + ".manifest")), "\nPATCH\t" + patchCode + "\n"));

  // Remove with the registered command: files, cache, records and registration go; so do the logs
  // that Delete Files names for the removal.
  const std::string engine = (Cache() / "demo").string();
  TRun remove = Setup(engine, {"REMOVE=TRUE", "MODIFY=FALSE"}, "remove.log");
  ASSERT_EQ(remove.ExitCode, 0) << remove.Output;
  EXPECT_EQ(Result()["RESULT"], "COMPLETE") << ReadAll(Out("remove.log"));
  EXPECT_TRUE(Contains(ReadAll(Out("remove.log")), "Product: E2E App -- Removal completed successfully."));
  EXPECT_EQ(Result()["INSTALLED"], "FALSE");
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_FALSE(fs::exists(Cache()));
  EXPECT_EQ(setup::testing::FolderNames((FRoot / "installer").string()), std::vector<std::string>{"install.lock"});
  EXPECT_EQ(setup::testing::FolderNames((FRoot / "tmp").string()), std::vector<std::string>{});
  EXPECT_EQ(Reg({"installed"}), "No products are installed.\n");
  for (const char* key : {"\\SOFTWARE\\Microsoft", "\\SOFTWARE\\Brenholt", "\\SOFTWARE\\ScrivetSetup"})
    EXPECT_FALSE(KeyExists(Hive() + key)) << key;
}

TEST_F(ProductTest, SaveDataKeepsTheEngineCacheOfARemovedProduct) {
  const fs::path v1 = Build("v1", kRevision1, "app\n");
  ASSERT_EQ(Setup(v1 / "demo", {"TARGETDIR=" + Target().string()}, "install.log").ExitCode, 0);
  TRun remove = Setup(Cache() / "demo", {"REMOVE=TRUE", "MODIFY=FALSE", "SAVEDATA=TRUE"}, "remove.log");
  ASSERT_EQ(remove.ExitCode, 0) << remove.Output;
  EXPECT_EQ(Result()["RESULT"], "COMPLETE");
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_TRUE(fs::exists(Cache() / "demo.dat"));
  EXPECT_EQ(UninstallString(), "");
  EXPECT_EQ(Reg({"installed"}), "No products are installed.\n");
}

TEST_F(ProductTest, ModifyRemovesADeselectedComponent) {
  const fs::path v1 = Build("v1", kRevision1, "app\n");
  ASSERT_EQ(Setup(v1 / "demo", {"TARGETDIR=" + Target().string()}, "install.log").ExitCode, 0);
  ASSERT_EQ(FilesBelow(Target()), kAllFiles);
  // The installed state lists both components as selected (as the component commands leave it);
  // the saved selection that the maintenance run merges has DOCS deselected.
  const std::string tail = "$\r\n$\r\n$\r\nMAIN\r\n100\r\nDOCS\r\n50\r\n$\r\n" + Target().string() +
                           "\r\nTRUE\r\nE2E App\r\n\r\nDRAV64WOW\r\nWin32\r\nOVERRIDECACHE\r\n\r\n";
  WriteAll(Cache() / "demo.dat", "DRAV-PREDEF-COMPONENT\r\nMAIN\r\nDOCS\r\n$\r\nTRUE\r\nTRUE\r\nTRUE\r\n$\r\n" + tail);
  WriteAll(Out("nodocs.dat"), "DRAV-PREDEF-COMPONENT\r\nMAIN\r\nDOCS\r\n$\r\nTRUE\r\nTRUE\r\nFALSE\r\n$\r\n" + tail);

  TRun modify = Setup(v1 / "demo", {"SELECTION=" + Out("nodocs.dat").string(), "WITHDOCS=FALSE"}, "modify.log");
  ASSERT_EQ(modify.ExitCode, 0) << modify.Output;
  EXPECT_EQ(Result()["RESULT"], "COMPLETE") << Result()["LASTERROR"];
  EXPECT_EQ(FilesBelow(Target()), (std::vector<std::string>{"app.sh", "lib/core.txt"}));
  EXPECT_FALSE(fs::exists(Target() / "docs"));
  EXPECT_TRUE(Contains(ReadAll(FRoot / "installer" / (kProductCode + ".manifest")), "\tMAIN\t"));
  EXPECT_FALSE(Contains(ReadAll(FRoot / "installer" / (kProductCode + ".manifest")), "\tDOCS\t"));
}

TEST_F(ProductTest, SecondInstallationWaitsWithTheBusyDotsAndGoesOn) {
  const fs::path v1 = Build("v1", kRevision1, "app\n");
  // Another installation holds the machine's lock.
  const int lock = ::open(Lock().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  const fs::path output = FRoot / "busy-output.txt";
  WriteAll(Out("answers.txt"), "");
  const pid_t pid = Spawn((v1 / "demo").string(),
                          {"/answers=" + Out("answers.txt").string(), "/l=" + Out("busy.log").string(),
                           "OUT=" + Out("result.txt").string(), "TARGETDIR=" + Target().string(), "DIALOG=TRUE"},
                          output);
  ASSERT_GT(pid, 0);
  // Waits for a text in the engine's output, at most a minute; the moment it was seen.
  auto seen = [&](const std::string& text) {
    for (int i = 0; i < 6000; ++i) {
      if (Contains(ReadAll(output), text)) return TClock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "never shown: " << text << "\n" << ReadAll(output);
    return TClock::now();
  };
  const auto one = seen("[Progress] Windows Installer. (100%)\n");
  const auto two = seen("[Progress] Windows Installer.. (100%)\n");
  seen("[Progress] Windows Installer... (100%)\n");
  // The engine waits 3,141 ms between two tries.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(two - one).count(), 3000);
  EXPECT_FALSE(fs::exists(Target())) << "nothing is installed while the other installation runs";

  ::flock(lock, LOCK_UN);
  ::close(lock);
  const TRun run = Wait(pid, output);
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(Result()["RESULT"], "COMPLETE") << run.Output;
  EXPECT_EQ(FilesBelow(Target()), kAllFiles);
}

TEST_F(ProductTest, FailureAndCancelRollBack) {
  const fs::path v1 = Build("v1", kRevision1, "app\n");
  // The medium is damaged: a file of the documentation, installed after the program's, was cut short.
  WriteAll(v1 / "data/OFFLINE/docs/guide.txt", "how to");
  // Something of the user's is in the target folder already and must stay as it is.
  WriteAll(Target() / "notes.txt", "mine\n");

  TRun failed = Setup(v1 / "demo", {"TARGETDIR=" + Target().string()}, "failed.log");
  ASSERT_EQ(failed.ExitCode, 0) << failed.Output;
  EXPECT_EQ(Result()["RESULT"], "ERROR");
  EXPECT_EQ(Result()["LASTERROR"], "A fatal error occurred during the installation");
  EXPECT_EQ(Result()["INSTALLED"], "FALSE");
  EXPECT_EQ(FilesBelow(Target()), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(ReadAll(Target() / "notes.txt"), "mine\n");
  EXPECT_FALSE(fs::exists(Cache()));
  EXPECT_EQ(Reg({"installed"}), "No products are installed.\n");
  EXPECT_TRUE(Contains(ReadAll(Out("failed.log")), "Rollback")) << ReadAll(Out("failed.log"));

  // Shown to the user, the failure's box is answered with Cancel: the same roll-back.
  WriteAll(Out("answers.txt"), "CANCEL\n");
  fs::remove(Out("result.txt"));
  TRun cancelled = Start((v1 / "demo").string(), {"/answers=" + Out("answers.txt").string(), "TARGETDIR=" + Target().string(),
                                                  "/l=" + Out("cancelled.log").string(),
                                                  "OUT=" + Out("result.txt").string()});
  ASSERT_EQ(cancelled.ExitCode, 0) << cancelled.Output;
  EXPECT_TRUE(Contains(cancelled.Output, "[MessageBox] E2E App (Error; RETRY/CANCEL; default RETRY)\nError\n\nThe file " +
                                             (v1 / "data/OFFLINE/docs/guide.txt").string() +
                                             " is damaged: it has 6 bytes, the package records 19.\n"
                                             "[Answer] CANCEL (answer file)\n"))
      << cancelled.Output;
  EXPECT_EQ(Result()["RESULT"], "ERROR");
  EXPECT_EQ(Result()["LASTERROR"], "The installation was cancelled by the user");
  EXPECT_EQ(FilesBelow(Target()), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(Reg({"installed"}), "No products are installed.\n");
}

}  // namespace
