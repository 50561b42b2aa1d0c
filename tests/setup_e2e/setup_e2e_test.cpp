// End-to-end tests of the scrivetsetup executable: packages are built in the test with
// scrivetsetup-build and started as child processes in a private environment (temporary folder,
// registry store, cache and program folders all below one fresh folder).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "setup/testing/file_helpers.h"
#include "setup/testing/program_run.h"
#include "setup/testing/temp_folder.h"

// Runs the built setup engine end to end, each test in a fresh folder tree. SetUp creates that
// tree below FRoot, and Environment points HOME, TMPDIR and the Scrivet store and cache variables
// into it. Build writes a small project around a script and calls scrivetsetup-build through
// Start. RunPackage, Start or Spawn then launch the package's "demo" executable. The checks read
// the exit status, child-output.txt, the NAME=value files scripts write under "out", and
// TmpEntries, which should be empty again after most runs. MaintenanceTest adds a registry record
// and a cached state file so that runs see an already installed product.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kBin = SCRIVET_BIN_DIR;
const std::string kProductCode = "{5B0C7A51-0D3E-4C8A-9F11-2E6A7C9D0B42}";
const std::string kRevisionCode = "{9E4D2F60-7A1B-4C3D-8E5F-60718293A4B5}";

using setup::testing::ReadBytes;
using setup::testing::WriteBytes;

// Splits on CR, LF or CR LF, counting a CR LF pair as one break. Empty lines inside the text are
// kept, and a last piece without a line end is kept too. For example, "a\r\nb\n\nc" gives {"a",
// "b", "", "c"}, while "a\r\n" gives only {"a"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// NAME=value lines of a file the script wrote.
std::map<std::string, std::string> ReadValues(const fs::path& path) {
  std::map<std::string, std::string> values;
  for (const std::string& line : Lines(ReadBytes(path))) {
    // Only the first '=' splits, so the line "A=b=c" gives name A and value "b=c". Lines without
    // '=' are skipped, and a repeated name keeps its last value.
    size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// A pseudo-terminal: the program gets `Terminal` as its standard input (and output), the test
// reads what it shows and types from `Master`. Both ends close with the object.
struct TPseudoTerminal {
  // Members initialise in declaration order, so Master exists before Terminal is computed from it.
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
  int Master = ::posix_openpt(O_RDWR | O_NOCTTY);
  // If opening, granting or unlocking fails, Terminal stays -1 and Ok() reports the failure.
  int Terminal = Master >= 0 && ::grantpt(Master) == 0 && ::unlockpt(Master) == 0
                     ? ::open(::ptsname(Master), O_RDWR | O_NOCTTY)
                     : -1;
  TPseudoTerminal() = default;
  TPseudoTerminal(const TPseudoTerminal&) = delete;
  TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;
  ~TPseudoTerminal() {
    CloseTerminalEnd();
    if (Master >= 0) ::close(Master);
  }
  bool Ok() const { return Master >= 0 && Terminal >= 0; }
  // Once the program has it, the test's copy of the program's end goes.
  void CloseTerminalEnd() {
    if (Terminal >= 0) ::close(Terminal);
    // Reset to -1 so the destructor does not close the descriptor a second time.
    Terminal = -1;
  }
};

// ExitCode stays -1 when the program could not be started. Output then holds a short message
// instead of the program's output.
struct TRun {
  int ExitCode = -1;
  std::string Output;
};

class SetupEndToEndTest : public ::testing::Test {
protected:
  // Creates every folder that Environment names except home/.config. The "out" folder receives the
  // files the tests' scripts write.
  void SetUp() override {
    FRoot = FTemp.Path();
    for (const char* folder : {"tmp", "registry", "common", "home/Documents", "home/.local/share", "opt", "out"}) {
      fs::create_directories(FRoot / folder);
    }
  }
  fs::path Tmp() const { return FRoot / "tmp"; }
  fs::path Out(const std::string& name) const { return FRoot / "out" / name; }

  std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) const {
    std::map<std::string, std::string> env = {
        {"PATH", "/usr/bin:/bin"},
        {"HOME", (FRoot / "home").string()},
        {"TMPDIR", Tmp().string()},
        {"SCRIVET_REGISTRY_DIR", (FRoot / "registry").string()},
        {"SCRIVET_COMMON_DATA_DIR", (FRoot / "common").string()},
        {"SCRIVET_PROGRAM_FILES_DIR", (FRoot / "opt").string()},
        {"XDG_DATA_HOME", (FRoot / "home/.local/share").string()},
        {"XDG_CONFIG_HOME", (FRoot / "home/.config").string()},
        {"LANG", "C"},
    };
    // Entries in `extra` replace defaults of the same name, as with DISPLAY or USER, or add new
    // variables.
    for (const auto& [name, value] : extra) env[name] = value;
    return setup::testing::EnvironmentEntries(env);
  }

  // Starts a program in the test environment; standard output and error are collected.
  TRun Start(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env = {}) const {
    TRun run;
    pid_t pid = Spawn(program, args, env);
    // Spawn reports a failed start as 0; a negative value is treated the same way.
    if (pid <= 0) {
      run.Output = "cannot start " + program;
      return run;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A run ended by a signal is reported shell-style as 128 plus the signal number, so SIGTERM
    // (15) gives 143.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after waitpid, so everything the child wrote to the file is included.
    run.Output = ReadBytes(FRoot / "child-output.txt");
    return run;
  }

  // Starts a program without waiting for it; its output goes to "child-output.txt", its input
  // comes from /dev/null. Descriptors given as `input` and `output` take the place of standard
  // input and output (standard error still goes to the file). 0 on failure.
  pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {}, int input = -1, int output = -1) const {
    // The program path itself is argv[0], followed by the caller's arguments.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return setup::testing::SpawnProgram(argv, Environment(env), FRoot.string(), (FRoot / "child-output.txt").string(),
                                        input, output);
  }

  // Writes a project around `script` and builds its package; returns the package folder.
  fs::path Build(const std::string& script, const std::string& name = "pkg") {
    // The project folder takes its name from `name`, so several packages can exist side by side. A
    // caller may fill "<name>-project/support" beforehand, and those files join the support
    // archive.
    fs::path project = FRoot / (name + "-project");
    WriteBytes(project / "setup.project",
             "[Product]\n"
             "Code = " + kProductCode + "\n"
             "Revision = " + kRevisionCode + "\n"
             "Title = E2E Demo\n"
             "Version = 2.5.0\n"
             "Publisher = Scrivet Project\n"
             "CacheMode = 0\n"
             "CodePage = 65001\n"
             "BaseName = demo\n"
             "[Paths]\nScript = setup.script\nSupport = support\nData = data\n");
    WriteBytes(project / "setup.script", script);
    WriteBytes(project / "support" / "readme.txt", "support file\n");
    WriteBytes(project / "data" / "OFFLINE" / "file.txt", "data\n");
    fs::path package = FRoot / name;
    // The package name "demo" used everywhere else comes from BaseName in the project written
    // above.
    TRun build = Start(kBin + "/scrivetsetup-build",
                       {(project / "setup.project").string(), "--engine", kBin + "/scrivetsetup", "--output",
                        package.string()});
    // EXPECT rather than ASSERT, because this function returns a value. A failed build is still
    // recorded and the caller goes on with the returned path.
    EXPECT_EQ(build.ExitCode, 0) << build.Output;
    return package;
  }

  TRun RunPackage(const fs::path& package, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {}) const {
    return Start((package / "demo").string(), args, env);
  }

  // Only the top level of the temporary folder is listed. The names are sorted, so the tests can
  // compare against literal vectors.
  std::vector<std::string> TmpEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Tmp())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Every call rewrites the same answers.txt. Even an empty file gives a non-silent run a source
  // of answers, so it does not stop at its first question; the tests use AnswerFile("") that way.
  std::string AnswerFile(const std::string& lines) const {
    fs::path path = FRoot / "answers.txt";
    WriteBytes(path, lines);
    return "/answers=" + path.string();
  }

  setup::testing::TTempFolder FTemp;
  fs::path FRoot;
};

// A script that writes the variables it is asked about to $OUT$ as NAME=value lines.
std::string WriteValuesScript(const std::vector<std::string>& names, const std::string& before = "",
                              const std::string& after = "") {
  // Each name adds one line that appends "NAME=$NAME$" to the file named by OUT. For {"A"}, that
  // line is "Write to Text File | $OUT$ | A=$A$ | FALSE". `before` runs ahead of these lines and
  // `after` runs behind them.
  std::string script = before;
  for (const std::string& name : names) {
    script += "Write to Text File | $OUT$ | " + name + "=$" + name + "$ | FALSE\n";
  }
  return script + after;
}

TEST_F(SetupEndToEndTest, SilentRunWritesItsVariablesAndLeavesTheTemporaryFolderEmpty) {
  fs::path package = Build(WriteValuesScript({"TITLE", "VERSION", "SILENT", "LOGGED", "CMDLINE", "EXEDIR",
                                              "ROOTDIR", "TEMPDIR", "SUPPORTDIR", "MSIFILE", "A"}));
  fs::path log = Out("setup.log");
  // The argument "a=b=c" is expected back under the name A with value "b=c". So command-line names
  // arrive upper-cased and split at their first '='.
  TRun run = RunPackage(package, {"/s", "/l=" + log.string(), "OUT=" + Out("values.txt").string(), "a=b=c"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  ASSERT_TRUE(fs::exists(Out("values.txt"))) << "the script wrote no values; output:\n" << run.Output;
  auto values = ReadValues(Out("values.txt"));
  const std::string tmp = Tmp().string() + "/";
  EXPECT_EQ(values["TITLE"], "E2E Demo");
  EXPECT_EQ(values["VERSION"], "2.5.0");
  EXPECT_EQ(values["SILENT"], "TRUE");
  EXPECT_EQ(values["LOGGED"], log.string());
  EXPECT_EQ(values["CMDLINE"], "/s /l=" + log.string() + " OUT=" + Out("values.txt").string() + " a=b=c");
  EXPECT_EQ(values["EXEDIR"], package.string() + "/");
  EXPECT_EQ(values["ROOTDIR"], package.string() + "/");
  EXPECT_EQ(values["TEMPDIR"], tmp);
  // With an empty temporary folder the support folder gets the first number, wdm1, and MSIFILE
  // lies inside it.
  EXPECT_EQ(values["SUPPORTDIR"], tmp + "wdm1/");
  EXPECT_EQ(values["MSIFILE"], tmp + "wdm1/demo.msi");
  EXPECT_EQ(values["A"], "b=c");
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{}) << "the run left files in the temporary folder";
}

TEST_F(SetupEndToEndTest, SupportFolderTakesTheNextFreeNumber) {
  fs::path package = Build(WriteValuesScript({"SUPPORTDIR"}));
  // wdm1 and wdm2 are taken, so the run must pick wdm3. The two fresh folders must still be there
  // afterwards; only the run's own folder goes.
  fs::create_directory(Tmp() / "wdm1");
  fs::create_directory(Tmp() / "wdm2");
  TRun run = RunPackage(package, {"/qn", "OUT=" + Out("values.txt").string()});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(ReadValues(Out("values.txt"))["SUPPORTDIR"], Tmp().string() + "/wdm3/");
  EXPECT_EQ(TmpEntries(), (std::vector<std::string>{"wdm1", "wdm2"}));
}

TEST_F(SetupEndToEndTest, LogHasEveryPhaseTagAndReplacesAnOlderLog) {
  fs::path package = Build(WriteValuesScript({"TITLE"}));
  fs::path log = Out("Setup.LOG");
  WriteBytes(log, "a line of an older run\r\n");
  // Upper-case "-S" and "/L=" act like "/s" and "/l=", and the log keeps the given mixed-case
  // name.
  TRun run = RunPackage(package, {"-S", "/L=" + log.string(), "OUT=" + Out("values.txt").string()});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<std::string> lines = Lines(ReadBytes(log));
  const std::vector<std::string> start = {
      "<Wendmoor>",           "  <SetupSplash>",       "    <StubSize>",       "    </StubSize>",
      "    <StubData>",       "    </StubData>",        "    <GlobalLists>",    "    </GlobalLists>",
      "    <SupportDir>",     "    </SupportDir>",      "    <ExtractArchive>", "    </ExtractArchive>",
      "    <ExtractResource>", "    </ExtractResource>", "    <ResourcePath>",   "    </ResourcePath>",
      "    <Dialogs>",        "    </Dialogs>",         "  </SetupSplash>",    "  <RunScript>"};
  const std::vector<std::string> end = {"  </RunScript>", "  <Free>", "  </Free>", "  <CachedSupportDir>",
                                        "  </CachedSupportDir>", "</Wendmoor>"};
  // Guarantees that both slices below lie inside `lines`.
  ASSERT_GE(lines.size(), start.size() + end.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + start.size()), start);
  EXPECT_EQ(std::vector<std::string>(lines.end() - end.size(), lines.end()), end);
  // The older log's text must be gone, because the log is replaced and not appended to.
  EXPECT_EQ(ReadBytes(log).find("older run"), std::string::npos);
  EXPECT_NE(ReadBytes(log).find("\r\n"), std::string::npos) << "log lines end with CR LF";
}

TEST_F(SetupEndToEndTest, CommandLineValuesWinOnlyInSilentRuns) {
  // The script sets both variables itself before writing them out, so the output shows which value
  // won.
  fs::path package = Build(WriteValuesScript({"CHOICE", "TITLE"}, "Set Variable | CHOICE | from the script\n"
                                                                 "Set Variable | TITLE | Script Title\n"));
  TRun silent = RunPackage(package, {"/s", "choice=from the command line", "TITLE=Custom",
                                     "OUT=" + Out("silent.txt").string()});
  ASSERT_EQ(silent.ExitCode, 0) << silent.Output;
  auto values = ReadValues(Out("silent.txt"));
  EXPECT_EQ(values["CHOICE"], "from the command line");
  EXPECT_EQ(values["TITLE"], "Custom");

  // The answer file makes this run non-silent without making it wait for input. Here the script's
  // values are kept over the command line's.
  TRun shown = RunPackage(package, {AnswerFile(""), "choice=from the command line", "TITLE=Custom",
                                    "OUT=" + Out("shown.txt").string()});
  ASSERT_EQ(shown.ExitCode, 0) << shown.Output;
  values = ReadValues(Out("shown.txt"));
  EXPECT_EQ(values["CHOICE"], "from the script");
  EXPECT_EQ(values["TITLE"], "Script Title");
}

TEST_F(SetupEndToEndTest, ExitCodeSetByTheScript) {
  // The script ends with the exit code taken from CODE only inside the If block.
  fs::path package = Build("If | CODE | 5\n    Terminate with Exit Code | $CODE$\nEnd\n");
  EXPECT_EQ(RunPackage(package, {"/s", "CODE=42"}).ExitCode, 42);
  // Without CODE the If block is skipped and the run exits with 0.
  EXPECT_EQ(RunPackage(package, {"/s"}).ExitCode, 0);
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
}

TEST_F(SetupEndToEndTest, EngineWithoutPayloadIsForInternalUseOnly) {
  fs::path engine = FRoot / "bare";
  fs::create_directories(engine);
  // The bare engine beside wdm.lib, with no package payload attached, is expected to stop with
  // code 13.
  fs::copy_file(kBin + "/scrivetsetup", engine / "demo");
  fs::copy_file(kBin + "/wdm.lib", engine / "wdm.lib");
  TRun shown = Start((engine / "demo").string(), {AnswerFile(""), "/l=" + Out("log.txt").string()});
  EXPECT_EQ(shown.ExitCode, 13);
  EXPECT_NE(shown.Output.find("[MessageBox] Wendmoor Wizard (Error; OK; default OK)\nFor internal use only\n"),
            std::string::npos) << shown.Output;
  // The log stops right after the StubSize opening tag; no closing tags follow.
  EXPECT_EQ(Lines(ReadBytes(Out("log.txt"))),
            (std::vector<std::string>{"<Wendmoor>", "  <SetupSplash>", "    <StubSize>"}));
  TRun silent = Start((engine / "demo").string(), {"/s"});
  EXPECT_EQ(silent.ExitCode, 13);
  // The silent run exits with the same code but shows no message box text.
  EXPECT_EQ(silent.Output.find("For internal use only"), std::string::npos) << silent.Output;
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{}) << "no support folder before the payload check";
}

TEST_F(SetupEndToEndTest, FailureTable) {
  fs::path package = Build("Comment | nothing to do\n");
  struct Case {
    std::string Name;
    std::function<void(const fs::path&)> Damage;
    int ExitCode;
    std::string Message;
  };
  // Each case damages a fresh copy in its own way and expects its own exit code and box message.
  const Case cases[] = {
      {"no resource archive", [](const fs::path& p) { fs::remove(p / "demo.res"); }, 14, "Setup resource not found"},
      {"damaged resource archive", [](const fs::path& p) { WriteBytes(p / "demo.res", "not an archive"); }, 15,
       "Setup resource decompression failure"},
      {"no database", [](const fs::path& p) { fs::remove(p / "demo.msi"); }, 16, "Setup database not found"},
  };
  for (const Case& c : cases) {
    fs::path copy = FRoot / "damaged";
    // The previous case's copy is removed first, so each case starts from an undamaged package.
    fs::remove_all(copy);
    fs::copy(package, copy, fs::copy_options::recursive);
    c.Damage(copy);
    // The temporary folder is emptied again so every case starts without leftover support folders.
    fs::remove_all(Tmp());
    fs::create_directories(Tmp());
    TRun shown = Start((copy / "demo").string(), {AnswerFile("")});
    EXPECT_EQ(shown.ExitCode, c.ExitCode) << c.Name << "\n" << shown.Output;
    EXPECT_NE(shown.Output.find("[MessageBox] Wendmoor Wizard (Error; OK; default OK)\n" + c.Message + "\n"),
              std::string::npos) << c.Name << "\n" << shown.Output;
    TRun silent = Start((copy / "demo").string(), {"/s"});
    EXPECT_EQ(silent.ExitCode, c.ExitCode) << c.Name;
    // In the silent run the exit code stays the same but the message text must not appear.
    EXPECT_EQ(silent.Output.find(c.Message), std::string::npos) << c.Name << ": no box in a silent run";
  }
}

TEST_F(SetupEndToEndTest, DamagedPayloadIsARuntimeErrorEvenWhenSilent) {
  fs::path package = Build("Comment | nothing to do\n");
  // Cut the payload short: its last sections go missing.
  auto size = fs::file_size(package / "demo");
  // Cutting the last 40 bytes leaves the executable runnable but its payload incomplete.
  fs::resize_file(package / "demo", size - 40);
  TRun run = RunPackage(package, {"/s", "/l=" + Out("log.txt").string()});
  // Exit code 11 and a visible box are expected even though the run is silent.
  EXPECT_EQ(run.ExitCode, 11) << run.Output;
  EXPECT_NE(run.Output.find("[MessageBox] Wendmoor Wizard (Error; OK; default OK)\nRuntime error in install: "),
            std::string::npos) << run.Output;
  std::vector<std::string> lines = Lines(ReadBytes(Out("log.txt")));
  ASSERT_GE(lines.size(), 3u);
  // Even after the error the log is closed with its outermost end tag.
  EXPECT_EQ(lines.back(), "</Wendmoor>");
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
}

TEST_F(SetupEndToEndTest, ScriptFailingValidationEndsWith314) {
  // The authoring command refuses such a script, so the label is renamed in the built payload:
  // the jump then names a label that does not exist.
  fs::path package = Build("GoTo Label | E2ELABELX\nLabel | E2ELABELX\n");
  std::string engine = ReadBytes(package / "demo");
  // rfind picks the last CR LF-framed occurrence of the label name in the executable.
  size_t label = engine.rfind("\r\nE2ELABELX\r\n");
  ASSERT_NE(label, std::string::npos);
  // The offset of 2 skips the leading CR LF, and 9 is the length of "E2ELABELX", so only the name
  // itself is replaced.
  engine.replace(label + 2, 9, "E2ELABELY");
  WriteBytes(package / "demo", engine);
  // Adds owner execute permission so the rewritten file can still be started as a program.
  fs::permissions(package / "demo", fs::perms::owner_exec, fs::perm_options::add);
  // Linux keeps the low 8 bits of an exit status: 314 arrives as 58.
  EXPECT_EQ(RunPackage(package, {"/s"}).ExitCode, 314 & 0xFF);
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
}

TEST_F(SetupEndToEndTest, InterruptedRunRemovesItsSupportFolder) {
  // The script announces that it runs and then loops until the process is ended.
  fs::path package = Build("Write to Text File | $OUT$ | running | FALSE\nLabel | SPIN\nGoTo Label | SPIN\n");
  for (int signal : {SIGTERM, SIGINT}) {
    const fs::path marker = Out("running-" + std::to_string(signal) + ".txt");
    pid_t pid = Spawn((package / "demo").string(), {"/s", "OUT=" + marker.string()});
    ASSERT_GT(pid, 0);
    // Wait for the script to run (the support folder exists by then), at most a minute.
    for (int i = 0; i < 6000 && !fs::exists(marker); ++i) ::usleep(10000);
    ASSERT_TRUE(fs::exists(marker)) << ReadBytes(FRoot / "child-output.txt");
    // While the script loops, exactly one support folder, wdm1, exists.
    EXPECT_EQ(TmpEntries(), std::vector<std::string>{"wdm1"});
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The process must end by the signal itself, not with an ordinary exit code.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // The support folder must be gone even though the run ended on a signal.
    EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
  }
}

TEST_F(SetupEndToEndTest, TerminationDuringTheExtractionLeavesNothingBehind) {
  // A resource archive of many small files takes a while to unpack.
  const fs::path support = FRoot / "big-project" / "support";
  fs::create_directories(support);
  // 20000 one-byte files land in the support folder of the "big" project that Build fills in
  // below.
  constexpr int kFiles = 20000;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    // The "%05d" format pads to five digits, so i = 2000 gives "f02000.txt", matching the names
    // waited for below.
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    WriteBytes(support / name, "x");
  }
  fs::path package = Build("Comment | nothing to do\n", "big");
  // Signalled at several points of the extraction, a run that went on writing while its folder was
  // removed left up to a few hundred files.
  for (const char* reached : {"f02000.txt", "f05000.txt", "f10000.txt"}) {
    pid_t pid = Spawn((package / "demo").string(), {"/s"});
    ASSERT_GT(pid, 0);
    const fs::path written = Tmp() / "wdm1" / reached;
    // Waits up to 60000 polls of 1 ms each. If the file never appears, the run is signalled anyway
    // and the checks still apply.
    for (int i = 0; i < 60000 && !fs::exists(written); ++i) ::usleep(1000);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(TmpEntries(), std::vector<std::string>{}) << "signalled after " << reached;
    // A fresh temporary folder for the next signal point, so wdm1 is again the expected name.
    fs::remove_all(Tmp());
    fs::create_directories(Tmp());
  }
}

TEST_F(SetupEndToEndTest, AClosedOutputPipeDoesNotEndTheRun) {
  fs::path package = Build("MessageBox | Done | Finished | 0 | 1 | SHOWN\nWrite to Text File | $OUT$ | after the box | FALSE\n");
  // A pipe whose read end is closed means any write to it fails. The child's standard output goes
  // there, and the test expects the run to finish normally all the same.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);  // nobody reads: `setup ... | head -0`
  pid_t pid = Spawn((package / "demo").string(), {AnswerFile(""), "OUT=" + Out("after.txt").string()}, {}, -1,
                    pipeEnds[1]);
  ::close(pipeEnds[1]);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ReadBytes(FRoot / "child-output.txt");
  // The line written after the box proves that the run went past the point where it printed to the
  // dead pipe.
  EXPECT_EQ(ReadBytes(Out("after.txt")), "after the box\r\n");
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
}

TEST_F(SetupEndToEndTest, TheNextRunRemovesTheSupportFolderOfAKilledRun) {
  fs::path package = Build("Write to Text File | $OUT$ | running | FALSE\nLabel | SPIN\nGoTo Label | SPIN\n");
  const fs::path marker = Out("running.txt");
  pid_t pid = Spawn((package / "demo").string(), {"/s", "OUT=" + marker.string()});
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 6000 && !fs::exists(marker); ++i) ::usleep(10000);
  ASSERT_TRUE(fs::exists(marker)) << ReadBytes(FRoot / "child-output.txt");
  ::kill(pid, SIGKILL);
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  ASSERT_EQ(TmpEntries(), std::vector<std::string>{"wdm1"});

  // Unchanged for a while: its owner is gone for good, not about to lock it.
  const struct timespec old {::time(nullptr) - 600, 0};
  const struct timespec times[2] = {old, old};
  ASSERT_EQ(::utimensat(AT_FDCWD, (Tmp() / "wdm1").c_str(), times, 0), 0);
  // A second package is built from its own project folder, "quiet-project".
  fs::path quiet = Build("Comment | nothing to do\n", "quiet");
  TRun run = Start((quiet / "demo").string(), {"/s", "/l=" + Out("log.txt").string()});
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
  // The cleanup of the stale folder must also be reported in the next run's log.
  EXPECT_NE(ReadBytes(Out("log.txt")).find("      Removed the support folder " + Tmp().string() +
                                           "/wdm1/ that an ended run left behind\r\n"),
            std::string::npos);
}

TEST_F(SetupEndToEndTest, QuestionsWithoutADisplay) {
  fs::path package = Build("MessageBox | Setup | Replace the old version? | 2 | 4 | ANSWER\n"
                           "Write to Text File | $OUT$ | ANSWER=$ANSWER$ | FALSE\n");
  // No terminal, no answer file, not silent: the first question ends the run.
  TRun refused = RunPackage(package, {"OUT=" + Out("refused.txt").string()});
  // Without a terminal, an answer file or /s, the first question stops the run with code 17.
  EXPECT_EQ(refused.ExitCode, 17) << refused.Output;
  EXPECT_NE(refused.Output.find("Cannot ask \"Replace the old version?\": there is no display, no terminal and no "
                                "answer file. Run the setup with /s to take the default answers silently, or with "
                                "/answers=FILE to give the answers in a file, one per line.\n"),
            std::string::npos)
      << refused.Output;
  // The script did not reach its write, so no output file exists.
  EXPECT_FALSE(fs::exists(Out("refused.txt")));
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});

  // An answer file and a silent run answer as before.
  EXPECT_EQ(RunPackage(package, {AnswerFile("no\n"), "OUT=" + Out("file.txt").string()}).ExitCode, 0);
  // The answer "no" from the file is stored as "NO".
  EXPECT_EQ(ReadBytes(Out("file.txt")), "ANSWER=NO\r\n");

  // On a terminal the question is asked there.
  TPseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  // The pseudo-terminal serves as the program's standard input and output, so the question appears
  // on Master.
  pid_t pid =
      Spawn((package / "demo").string(), {"OUT=" + Out("terminal.txt").string()}, {}, pty.Terminal, pty.Terminal);
  pty.CloseTerminalEnd();
  ASSERT_GT(pid, 0);
  std::string shown;
  char buffer[512];
  // Reads in pieces until the prompt with its default [YES] appears, because the text can arrive
  // split over several reads.
  while (shown.find("Answer (YES/NO) [YES]: ") == std::string::npos) {
    struct pollfd ready {pty.Master, POLLIN, 0};
    // Waits at most 60000 ms for output. On a timeout the child is killed and reaped before the
    // test fails.
    if (::poll(&ready, 1, 60000) != 1) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      FAIL() << "no question on the terminal within a minute:\n" << shown;
    }
    const ssize_t n = ::read(pty.Master, buffer, sizeof buffer);
    ASSERT_GT(n, 0) << shown;
    shown.append(buffer, static_cast<size_t>(n));
  }
  // The typed "no" plus newline answers the prompt, and the script stores "NO".
  ASSERT_EQ(::write(pty.Master, "no\n", 3), 3);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadBytes(Out("terminal.txt")), "ANSWER=NO\r\n");
  EXPECT_NE(shown.find("Replace the old version?"), std::string::npos) << shown;
}

TEST_F(SetupEndToEndTest, ShippedDemoPackageWritesItsSummary) {
  fs::path package = FRoot / "demo-package";
  // The example project from the source tree is built, instead of a script written by the test.
  TRun build = Start(kBin + "/scrivetsetup-build",
                     {std::string(SCRIVET_SOURCE_DIR) + "/examples/setup/demo/setup.project", "--engine",
                      kBin + "/scrivetsetup", "--output", package.string()});
  ASSERT_EQ(build.ExitCode, 0) << build.Output;
  // DEMO_GREETING and USER reach the script through the environment, and CODE=3 becomes the exit
  // code.
  TRun run = Start((package / "demo").string(), {"/s", "SUMMARY=" + Out("summary.txt").string(), "CODE=3"},
                   {{"DEMO_GREETING", "Hi"}, {"USER", "tester"}});
  EXPECT_EQ(run.ExitCode, 3) << run.Output;
  std::vector<std::string> summary = Lines(ReadBytes(Out("summary.txt")));
  // Exactly eight summary lines are required, but only some of them are checked by content.
  ASSERT_EQ(summary.size(), 8u) << ReadBytes(Out("summary.txt"));
  EXPECT_EQ(summary[0], "Scrivet Demo 1.0.0 by Scrivet Project");
  EXPECT_EQ(summary[1], "Greeting:       Hi, tester");
  EXPECT_EQ(summary[2], "Run:            first installation, silent");
  EXPECT_EQ(summary[6], "Support folder: " + Tmp().string() + "/wdm1/");
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
}

// Where windows could be shown but the window module cannot be loaded (here: it is not in the
// package; on a machine without Qt: its Qt libraries are missing), the engine says so in one line
// and asks in the terminal.
TEST_F(SetupEndToEndTest, WindowedRunWithoutItsWindowModuleSaysSoAndAsksInTheTerminal) {
  // The test is skipped when the build produced no window module to remove.
  if (!fs::exists(kBin + "/scrivetsetup-ui.so")) GTEST_SKIP() << "this build has no window module";
  fs::path package = Build("MessageBox | $TITLE$ | Go on? | 0 | 2 | ANSWER\n" + WriteValuesScript({"ANSWER"}));
  ASSERT_TRUE(fs::exists(package / "scrivetsetup-ui.so")) << "the package lacks the window module";
  fs::remove(package / "scrivetsetup-ui.so");
  // The terminal: standard input is one, where an empty line takes the box's default.
  TPseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  // The empty line is written before the program starts and waits in the terminal's input, taking
  // the box's default answer.
  ASSERT_EQ(::write(pty.Master, "\n", 1), 1);
  // Only standard input is the terminal; standard output still goes to child-output.txt. DISPLAY
  // is set so that windows could be shown.
  const pid_t pid = Spawn((package / "demo").string(), {"OUT=" + Out("values.txt").string()},
                          {{"DISPLAY", ":99"}}, pty.Terminal);
  pty.CloseTerminalEnd();
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  TRun run;
  // Same exit-code mapping as in Start, needed here because Spawn was used to pass the terminal.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.Output = ReadBytes(FRoot / "child-output.txt");
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  const std::vector<std::string> lines = Lines(run.Output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "The windows cannot be shown (" + (package / "scrivetsetup-ui.so").string() +
                          ": cannot open shared object file: No such file or directory); the setup runs in the "
                          "terminal.");
  EXPECT_NE(run.Output.find("[MessageBox] E2E Demo (Information; OK/CANCEL; default OK)\nGo on?\n"),
            std::string::npos)
      << run.Output;
  // The empty answer chose the default button, OK.
  EXPECT_EQ(ReadValues(Out("values.txt"))["ANSWER"], "OK");
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
}

// The installed product: a record in the registry store (written with scrivetsetup-reg) and a
// state file in the engine cache - for all users when the tests run as root, else for the user.
class MaintenanceTest : public SetupEndToEndTest {
protected:
  // Running as root selects the all-users registry key and cache.
  bool AllUsers() const { return ::geteuid() == 0; }
  fs::path CacheRoot() const { return AllUsers() ? FRoot / "common" : FRoot / "home/.local/share"; }
  // The state file sits in the cache under the revision code, named after the package's base name.
  fs::path StateFile() const { return CacheRoot() / kRevisionCode / "demo.dat"; }

  void RegisterInstalledProduct(const std::string& packageCode) {
    const std::string key = AllUsers() ? "HKLM\\SOFTWARE\\ScrivetSetup\\Installer\\Products\\"
                                       : "HKCU\\Software\\ScrivetSetup\\Installer\\Products\\";
    // The record stores a package code for the product under the key that AllUsers selects, and /f
    // is passed as well.
    TRun reg = Start(kBin + "/scrivetsetup-reg", {"add", key + kProductCode, "/v", "PackageCode", "/d", packageCode, "/f"});
    ASSERT_EQ(reg.ExitCode, 0) << reg.Output;
  }

  // A fixed leading part of the state file that a run must keep byte for byte. Its
  // "/srv/installed/" and "E2E Menu" come back as TARGETDIR and STARTMENU.
  const std::string kComponentSections =
      "DRAV-PREDEF-COMPONENT\r\nDOCS\r\n$\r\nTRUE\r\nFALSE\r\n$\r\n$\r\n$\r\n$\r\n"
      "DRAV-PREDEF-COMPONENT\r\n0\r\nDOCS\r\n100\r\n$\r\n/srv/installed/\r\nTRUE\r\nE2E Menu\r\n\r\n";
};

TEST_F(MaintenanceTest, StateIsSavedAndLoadedBackOnTheNextRun) {
  const std::string script = WriteValuesScript(
      {"MAINTENANCE", "NEEDSUPGRADE", "NEWINSTANCE", "TARGETDIR", "STARTMENU", "SERIAL", "COUNTER"}, "",
      "Set Variable | SERIAL$DRAV$DRAV$TRUE | 43\n"
      "Set Variable | COUNTER$DRAV$DRAV$TRUE | one\n");
  fs::path package = Build(script);
  // This is kRevisionCode in lower case. The test expects NEEDSUPGRADE FALSE, so the codes must
  // match regardless of case.
  RegisterInstalledProduct("{9e4d2f60-7a1b-4c3d-8e5f-60718293a4b5}");
  WriteBytes(StateFile(), kComponentSections + "SERIAL\r\n42\r\nNOTE\r\nfirst$NEWLINE$second\r\n"
                                             "DRAV64WOW\r\nWin32\r\nOVERRIDECACHE\r\n\r\n");

  TRun first = RunPackage(package, {"/s", "OUT=" + Out("first.txt").string()});
  ASSERT_EQ(first.ExitCode, 0) << first.Output;
  auto values = ReadValues(Out("first.txt"));
  EXPECT_EQ(values["MAINTENANCE"], "TRUE");
  EXPECT_EQ(values["NEEDSUPGRADE"], "FALSE");
  EXPECT_EQ(values["NEWINSTANCE"], "TRUE");
  EXPECT_EQ(values["TARGETDIR"], "/srv/installed/");
  EXPECT_EQ(values["STARTMENU"], "E2E Menu");
  EXPECT_EQ(values["SERIAL"], "42");

  // The update kept the component sections and folder lines and saved the new values.
  std::string saved = ReadBytes(StateFile());
  EXPECT_EQ(saved.substr(0, kComponentSections.size()), kComponentSections);
  // SERIAL is updated in place, COUNTER is added after NOTE, and the DRAV64WOW and OVERRIDECACHE
  // lines stay at the end.
  EXPECT_EQ(saved.substr(kComponentSections.size()),
            "SERIAL\r\n43\r\nNOTE\r\nfirst$NEWLINE$second\r\nCOUNTER\r\none\r\n"
            "DRAV64WOW\r\nWin32\r\nOVERRIDECACHE\r\n\r\n");

  TRun second = RunPackage(package, {"/s", "OUT=" + Out("second.txt").string()});
  ASSERT_EQ(second.ExitCode, 0) << second.Output;
  values = ReadValues(Out("second.txt"));
  // The second run loads the values the first run saved.
  EXPECT_EQ(values["SERIAL"], "43");
  EXPECT_EQ(values["COUNTER"], "one");
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
}

TEST_F(MaintenanceTest, OtherPackageOfTheProductNeedsAnUpgrade) {
  fs::path package = Build(WriteValuesScript({"MAINTENANCE", "NEEDSUPGRADE", "TARGETDIR", "ENGINECACHE"}));
  // There is no registry record or state file yet, so this is a first installation.
  TRun fresh = RunPackage(package, {"/s", "OUT=" + Out("fresh.txt").string()});
  ASSERT_EQ(fresh.ExitCode, 0) << fresh.Output;
  auto values = ReadValues(Out("fresh.txt"));
  EXPECT_EQ(values["MAINTENANCE"], "FALSE");
  EXPECT_EQ(values["NEEDSUPGRADE"], "FALSE");
  // The default target lies under opt for all users, and under home otherwise.
  EXPECT_EQ(values["TARGETDIR"], (AllUsers() ? FRoot / "opt" : FRoot / "home").string() + "/E2E Demo/");
  EXPECT_EQ(values["ENGINECACHE"], CacheRoot().string() + "/" + kRevisionCode + "/");

  // A different package code registered for the same product must make the next run ask for an
  // upgrade.
  RegisterInstalledProduct("{00000000-1111-2222-3333-444444444444}");
  TRun upgrade = RunPackage(package, {"/s", "OUT=" + Out("upgrade.txt").string()});
  ASSERT_EQ(upgrade.ExitCode, 0) << upgrade.Output;
  values = ReadValues(Out("upgrade.txt"));
  // MAINTENANCE is still expected to be FALSE when an upgrade is needed.
  EXPECT_EQ(values["MAINTENANCE"], "FALSE");
  EXPECT_EQ(values["NEEDSUPGRADE"], "TRUE");
}

}  // namespace
