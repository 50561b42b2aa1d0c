// End-to-end tests of the system check example (examples/setup/syscheck): the package is built with
// scrivetsetup-build and run silently with every location it reads or writes below the test's
// folder - temporary folder, home and XDG folders, registry store, program and data folders, the
// installer's records, the task units, /proc and /sys - and with a systemctl of the test's own on
// PATH that answers for one service and records every call.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "setup/testing/file_helpers.h"
#include "setup/testing/program_run.h"
#include "setup/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using setup::testing::ReadBytes;
using setup::testing::WriteBytes;

// kBin holds the build tools and the registry tool; kKey is the key the package reads and whose
// Obsolete value it deletes, written as scrivetsetup-reg is given it.
const std::string kBin = SCRIVET_BIN_DIR;
const std::string kKey = "HKCU\\Software\\Scrivet Demo\\Syscheck";

// Splits at each '\n' and drops one '\r' before it, and a final '\n' adds no empty line:
// "a\r\n\nb\n" gives {"a", "", "b"}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

struct TRun {
  int ExitCode = -1;
  std::string Output;
};

class SyscheckExampleTest : public ::testing::Test {
protected:
  // Runs before each test; every path is FRoot plus a relative name with no separator added,
  // covering the fake /proc and /sys, a library, a systemctl script, the built package and the
  // registry values the package reads.
  void SetUp() override {
    FRoot = FTemp.Path();
    for (const char* folder : {"tmp", "registry", "common", "opt", "installer", "units", "home", "xdg-data",
                               "xdg-config", "sys", "proc/4242", "out"}) {
      fs::create_directories(FRoot + folder);
    }
    // The process folder's comm names syscheck, so the package's process check finds syscheck
    // while syscheck.exe and no-such-program stay absent.
    WriteBytes(FRoot + "proc/4242/comm", "syscheck\n");
    // 4194304 kB is 4096 MB, well above the 128 MB the package asks for; the refusal test lowers
    // it per case.
    SetMemory(4194304);
    // A library found by its name through a link, as the system's libraries are.
    WriteBytes(FRoot + "lib/libscrivetdemo.so.2.15.3", "not an image; the name tells the version\n");
    fs::create_symlink("libscrivetdemo.so.2.15.3", FRoot + "lib/libscrivetdemo.so.2");
    // Appends its arguments as one line to systemctl-calls.txt and answers as a loaded, running
    // service only when they end in " -- cron"; any other unit reads as not found.
    WriteBytes(FRoot + "bin/systemctl",
               "#!/bin/sh\n"
               "printf '%s\\n' \"$*\" >> '" + FRoot + "systemctl-calls.txt'\n"
               "case \"$*\" in\n"
               "  *' -- cron') printf 'LoadState=loaded\\nActiveState=active\\nSubState=running\\n"
               "FreezerState=running\\n' ;;\n"
               "  *) printf 'LoadState=not-found\\nActiveState=inactive\\nSubState=dead\\n' ;;\n"
               "esac\n");
    // Sets read, write and execute for the owner only, enough for the test's user to run the
    // script.
    fs::permissions(FRoot + "bin/systemctl", fs::perms::owner_all);

    // Builds the package into package/, which Check runs; a failed build stops SetUp before any
    // registry value is written, and gtest then skips the test body.
    TRun build = Start({kBin + "/scrivetsetup-build", std::string(SCRIVET_SOURCE_DIR) + "/examples/setup/syscheck/setup.project",
                        "--engine", kBin + "/scrivetsetup", "--output", FRoot + "package"});
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    // Three values the report reads back, plus Obsolete, which only a run that gets past its
    // checks deletes.
    Reg({"add", kKey, "/v", "Greeting", "/t", "REG_SZ", "/d", "Good day", "/f"});
    Reg({"add", kKey, "/v", "Runs", "/t", "REG_DWORD", "/d", "7", "/f"});
    Reg({"add", kKey, "/v", "Blob", "/t", "REG_BINARY", "/d", "01AB", "/f"});
    Reg({"add", kKey, "/v", "Obsolete", "/t", "REG_SZ", "/d", "left by an old version", "/f"});
  }

  // Rewrites the fake meminfo; only MemTotal varies, so a case changes the memory the package sees
  // without a new setup.
  void SetMemory(int kilobytes) {
    WriteBytes(FRoot + "proc/meminfo", "MemTotal:       " + std::to_string(kilobytes) + " kB\nMemFree:        1024 kB\n");
  }

  // A run as root schedules the task for every user, any other for the running user.
  std::string TaskFolder() const { return FRoot + (::geteuid() == 0 ? "units/system" : "units/user"); }

  // Every location the package uses points into the sandbox; PATH puts FRoot's bin first, so the
  // script is the systemctl that is found, and LANG=C keeps tool output in the C locale.
  TRun Start(const std::vector<std::string>& arguments) const {
    std::map<std::string, std::string> variables = {
        {"PATH", FRoot + "bin:/usr/bin:/bin"},
        {"LANG", "C"},
        {"TMPDIR", FRoot + "tmp"},
        {"HOME", FRoot + "home"},
        {"XDG_DATA_HOME", FRoot + "home/.local/share"},
        {"XDG_CONFIG_HOME", FRoot + "home/.config"},
        {"XDG_DATA_DIRS", FRoot + "xdg-data"},
        {"XDG_CONFIG_DIRS", FRoot + "xdg-config"},
        {"SCRIVET_REGISTRY_DIR", FRoot + "registry"},
        {"SCRIVET_COMMON_DATA_DIR", FRoot + "common"},
        {"SCRIVET_PROGRAM_FILES_DIR", FRoot + "opt"},
        {"SCRIVET_INSTALLER_DIR", FRoot + "installer"},
        {"SCRIVET_UNIT_DIR", FRoot + "units"},
        {"SCRIVET_PROC_DIR", FRoot + "proc"},
        {"SCRIVET_SYS_DIR", FRoot + "sys"},
    };
    const setup::testing::TProgramRun done = setup::testing::RunProgram(
        arguments, setup::testing::EnvironmentEntries(variables), FRoot, FRoot + "output.txt");
    return TRun{done.ExitCode, done.Output};
  }

  // A fatal assertion here returns only from Reg, so a caller keeps running after a failed
  // registry command.
  void Reg(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {kBin + "/scrivetsetup-reg"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    TRun reg = Start(command);
    ASSERT_EQ(reg.ExitCode, 0) << reg.Output;
  }
  // Relies on the tool exiting with 0 only when the value exists.
  bool RegistryValueExists(const std::string& name) const {
    return Start({kBin + "/scrivetsetup-reg", "query", kKey, "/v", name}).ExitCode == 0;
  }

  // Log and report are named after the case, so each case keeps its own files; LIBRARY names the
  // link, and extra arguments such as NEEDMB come last.
  TRun Check(const std::string& name, const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> command = {FRoot + "package/syscheck", "/s", "/l=" + FRoot + "out/" + name + ".log",
                                        "REPORT=" + FRoot + "out/" + name + ".txt",
                                        "LIBRARY=" + FRoot + "lib/libscrivetdemo.so.2"};
    command.insert(command.end(), extra.begin(), extra.end());
    return Start(command);
  }
  std::vector<std::string> Report(const std::string& name) const { return Lines(ReadBytes(FRoot + "out/" + name + ".txt")); }
  // The lines of the setup log that commands wrote (not the tags of its sections).
  std::vector<std::string> CommandLog(const std::string& name) const {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(ReadBytes(FRoot + "out/" + name + ".log"))) {
      // Blank lines and lines starting with '<' after their indent are dropped: "  <Section>"
      // goes, "    Delete Registry: ..." stays with its indent.
      const auto first = line.find_first_not_of(' ');
      if (first != std::string::npos && line[first] != '<') lines.push_back(line);
    }
    return lines;
  }
  // Both tests expect this list empty: the package leaves no temporary files behind.
  std::vector<std::string> TmpEntries() const { return setup::testing::FolderNames(FRoot + "tmp"); }

  setup::testing::TTempFolder FTemp;
  std::string FRoot;
};

// Maps uname's machine to the report's name: x86_64 to AMD64, i386 through i686 to X86, ia64 to
// IA64, anything else such as aarch64 to UNKNOWN.
std::string ArchitectureOfThisMachine() {
  utsname names{};
  ::uname(&names);
  const std::string machine = names.machine;
  if (machine == "x86_64") return "AMD64";
  if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return "X86";
  return machine == "ia64" ? "IA64" : "UNKNOWN";
}

TEST_F(SyscheckExampleTest, ReportsTheMachineDeletesTheOldValueSchedulesTheTaskAndOpensItsFolder) {
  const TRun run = Check("check");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<std::string> report = Report("check");
  // On a wrong count the whole report is shown; the count must match before report[1] and
  // report[4] are indexed.
  ASSERT_EQ(report.size(), 22u) << ReadBytes(FRoot + "out/check.txt");

  // The free space of the program files folder's volume, in whole megabytes; others may write to
  // the disk meanwhile, so it is compared within a margin.
  const std::string freePrefix = "Free space:        ";
  const std::string freeSuffix = " MB in " + FRoot + "opt/ (needed: 50 MB)";
  ASSERT_EQ(report[1].rfind(freePrefix, 0), 0u) << report[1];
  ASSERT_TRUE(report[1].ends_with(freeSuffix)) << report[1];
  // stoll reads the digits after the prefix and stops at " MB".
  const long long reported = std::stoll(report[1].substr(freePrefix.size()));
  struct statvfs volume {};
  ASSERT_EQ(::statvfs(FRoot.c_str(), &volume), 0);
  // Blocks free for unprivileged users times the fragment size, in whole megabytes, asked of
  // FRoot, the folder opt/ was made in.
  const long long expected = static_cast<long long>(volume.f_bavail) * volume.f_frsize / 1048576;
  // The margin is the larger of 64 MB and 2 %: 100000 MB allows 2000, 1000 MB allows 64.
  EXPECT_LE(std::llabs(reported - expected), std::max(64LL, expected / 50)) << report[1] << " against " << expected;

  // The zeroed buffer and the shorter size keep host terminated; the report names the computer
  // without its domain, so the name is cut at the first dot.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::string computer = std::string(host).substr(0, std::string(host).find('.'));
  EXPECT_TRUE(report[4].starts_with("Account:           ")) << report[4];
  EXPECT_TRUE(report[4].find(" on " + computer + ", rights ") != std::string::npos) << report[4];
  // Both lines depend on the machine and were checked above; blanking them lets one comparison
  // cover the other twenty.
  report[1] = report[4] = "";
  EXPECT_EQ(report, (std::vector<std::string>{
                        "Scrivet System Check 1.0.0",
                        "",
                        "Memory of 128 MB:  TRUE",
                        "System:            UNKNOWN, service pack 0, NT family TRUE, " + ArchitectureOfThisMachine(),
                        "",
                        "Machine:           no virtual machine TRUE, screen of 1024x768 FALSE, web server FALSE",
                        "Processes:         syscheck TRUE, syscheck.exe FALSE, no-such-program FALSE",
                        "Services:          cron RUNNING, ssh on OTHERPC NOTINSTALLED",
                        "Documents:         " + FRoot + "home/Documents/",
                        "Common data:       " + FRoot + "common/",
                        "Application data:  " + FRoot + "home/.local/share/",
                        "Menu (all users):  " + FRoot + "xdg-data/applications/",
                        "Startup:           " + FRoot + "home/.config/autostart/",
                        "CD-ROM:            []",
                        "Windows folder:    []",
                        "Registry:          Greeting [Good day], Runs [7], Blob [01AB]",
                        "Missing:           checked [NO$VALUE], read [], key [NO$KEY]",
                        "Obsolete:          after deleting [NO$VALUE]",
                        "This product:      installed FALSE",
                        "Library:           " + FRoot + "lib/libscrivetdemo.so.2 version [2.15.3.0], newer than 1.2: TRUE",
                        "Task:              scheduled daily into " + TaskFolder() +
                            " (exists: TRUE), readable by everyone and the group users",
                        "Result:            the machine is ready",
                    }));

  // The registry store lost only the value the package deleted.
  EXPECT_FALSE(RegistryValueExists("Obsolete"));
  for (const char* name : {"Greeting", "Runs", "Blob"}) EXPECT_TRUE(RegistryValueExists(name)) << name;

  // The access-control lines name the task folder itself, which depends on whether the test runs
  // as root.
  const std::string folder = TaskFolder();
  EXPECT_EQ(CommandLog("check"),
            (std::vector<std::string>{
                "    Delete Registry: deleted the value \"Obsolete\" of HKEY_CURRENT_USER\\Software\\Scrivet Demo\\Syscheck",
                "    Schedule Task: the task \"Scrivet System Check\" is scheduled",
                "    Set Access Control: \"" + folder + "\": read and execute for everyone",
                "    Set Access Control: \"" + folder + "\": read and execute for the group users",
            }));

  // The task's units went into the sandbox and systemd was asked only about the services.
  EXPECT_EQ(setup::testing::FolderNames(folder),
            (std::vector<std::string>{"Scrivet\\x20System\\x20Check.service", "Scrivet\\x20System\\x20Check.timer"}));
  // The unit files carry the task name's spaces as \x20, as systemd escapes them in unit names.
  EXPECT_EQ(ReadBytes(folder + "/Scrivet\\x20System\\x20Check.service"),
            "[Unit]\nDescription=Scrivet System Check\n\n[Service]\nType=oneshot\n"
            "ExecStart=\"/usr/bin/logger\" \"-t\" \"syscheck\" \"daily check\"\nWorkingDirectory=/\n");
  EXPECT_EQ(ReadBytes(folder + "/Scrivet\\x20System\\x20Check.timer"),
            "[Unit]\nDescription=Scrivet System Check\n\n[Timer]\n"
            "OnCalendar=2026-12-24..31 03:00:00\nOnCalendar=2027/1-*-* 03:00:00\n\n"
            "[Install]\nWantedBy=timers.target\n");
  // Exactly one call, for cron; ssh on OTHERPC was reported as NOTINSTALLED without any call.
  EXPECT_EQ(Lines(ReadBytes(FRoot + "systemctl-calls.txt")),
            (std::vector<std::string>{"show --property=LoadState,ActiveState,SubState,FreezerState -- cron"}));
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});

  // Without getfacl the test ends here and passes on the earlier checks.
  if (::access("/usr/bin/getfacl", X_OK) != 0) {
    std::cout << "getfacl is not installed: the task folder's access list is not read back\n";
    return;
  }
  const TRun acl = Start({"/usr/bin/getfacl", "--omit-header", "--absolute-names", folder});
  ASSERT_EQ(acl.ExitCode, 0) << acl.Output;
  const std::vector<std::string> entries = Lines(acl.Output);
  // The default: entries are the folder's inherited access list, so files later made in it get the
  // same rights.
  for (const char* entry : {"group:users:r-x", "other::r-x", "default:group:users:r-x", "default:other::r-x"}) {
    EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end()) << entry << " in\n" << acl.Output;
  }
}

TEST_F(SyscheckExampleTest, RefusesTooLittleDiskSpaceOrMemoryBeforeChangingAnything) {
  // Each case names its files, adds arguments, sets the memory to fake and expects an exit code
  // and the report's last line.
  const struct {
    std::string Name;
    std::vector<std::string> Arguments;
    int MemoryKilobytes;
    int ExitCode;
    std::string Refusal;
  } cases[] = {
      {"disk", {"NEEDMB=999999999"}, 4194304, 3, "Refused:           not enough free disk space"},
      {"memory", {}, 65536, 4, "Refused:           less than 128 MB of memory"},
      {"memory-just-below", {}, 129023, 4, "Refused:           less than 128 MB of memory"},
  };
  // The cases share one sandbox, so the memory is set for each case rather than left over from the
  // previous one.
  for (const auto& test : cases) {
    SetMemory(test.MemoryKilobytes);
    const TRun run = Check(test.Name, test.Arguments);
    EXPECT_EQ(run.ExitCode, test.ExitCode) << test.Name << "\n" << run.Output;
    const std::vector<std::string> report = Report(test.Name);
    ASSERT_FALSE(report.empty()) << test.Name;
    EXPECT_EQ(report.back(), test.Refusal) << test.Name;
    // No command wrote to the log, so each refusal came before any change.
    EXPECT_EQ(CommandLog(test.Name), std::vector<std::string>{}) << test.Name;
  }
  // After all cases nothing that a passing run changes was touched: Obsolete is still stored, the
  // task folder was never made and no temporary files remain.
  EXPECT_TRUE(RegistryValueExists("Obsolete"));
  EXPECT_FALSE(fs::exists(TaskFolder()));
  EXPECT_EQ(TmpEntries(), std::vector<std::string>{});
}

}  // namespace
