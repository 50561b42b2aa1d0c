/*
 * Tests for the read-only system query commands. Most tests build a TInterpreterHarness, fill its
 * fake machine, service manager, registry, environment variables or temporary files, then run a
 * list of commands through RunHandlers and read the script variables those commands stored. The
 * pure helpers from the header (OperatingSystemWord, ServicePackNumber, IsHigherVersion) are
 * called directly with hand-made inputs. A harness keeps its variables and facts between runs, so
 * tests that reuse one harness can change the machine between queries and see the new answer.
 */
#include "setup/interpreter/commands_system_queries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "setup/installer/installer_folders.h"
#include "setup/installer/manifest.h"
#include "setup/interpreter/test_support.h"
#include "setup/platform/machine_facts.h"
#include "setup/platform/registry.h"
#include "setup/runtime/installed_products.h"
#include "setup/runtime/setup_error.h"
#include "setup/testing/file_helpers.h"

namespace setup {
namespace {

using testing::TCommandSpec;
using testing::TInterpreterHarness;

// Runs one command whose result goes to R and gives R's value.
std::string Query(TInterpreterHarness& harness, const TCommandSpec& command) {
  // The lambda receives the interpreter context and does nothing, so the run uses the harness as
  // already set up.
  harness.RunHandlers({command}, [](TInterpreterContext&) {});
  // If the command stores nothing, R keeps whatever value it had before, which the unknown-code
  // checks below rely on.
  return harness.Var("R");
}

// Only a whole file name matches, in any letter case. A full path, a name without its extension,
// and an empty name all give FALSE, while "SystemD" finds "systemd".
TEST(CheckProcess, ComparesWholeFileNamesIgnoringCase) {
  const struct {
    std::string Name;
    std::string Result;
  } cases[] = {
      {"NOTEPAD.EXE", "TRUE"},  {"notepad.exe", "TRUE"},  {"C:\\Windows\\notepad.exe", "FALSE"},
      {"/opt/Editor/notepad.exe", "FALSE"}, {"notepad", "FALSE"}, {"SystemD", "TRUE"}, {"", "FALSE"},
  };
  for (const auto& test : cases) {
    // A new harness for each case, so every query sees the same three programs.
    TInterpreterHarness harness;
    harness.Environment.FakeMachine.Programs = {"systemd", "notepad.exe", "bash"};
    EXPECT_EQ(Query(harness, {"Check Process", {test.Name, "R"}}), test.Result) << test.Name;
  }
}

// Builds a small proc tree. Process 812 has only a command line, and process 904 has a comm text
// and an exe link. "Bash" is found through the command line and "NOTEPAD.EXE" through the link
// target's base name. The comm text "x" of process 904 gives FALSE.
TEST(CheckProcess, FindsTheProgramsOfAProcTree) {
  TInterpreterHarness harness;
  const std::string proc = harness.Environment.Path("proc/");
  // The length 14 keeps the terminating NUL: the path has 13 characters and the NUL separates
  // command-line arguments.
  testing::WriteBytes(proc + "812/cmdline", std::string("/usr/bin/bash\0", 14));
  testing::WriteBytes(proc + "904/comm", "x\n");
  // The link target does not have to exist. Only the link's text is read, and ASSERT stops the
  // test if the link cannot be made.
  ASSERT_EQ(::symlink("/home/u/.wine/drive_c/Windows/notepad.exe", (proc + "904/exe").c_str()), 0);
  // The Linux machine facts read the test's /proc tree.
  std::unique_ptr<IMachineFacts> machine = CreateSystemMachineFacts(harness.Environment);
  // The harness only points at the machine facts. The unique_ptr must outlive RunHandlers, which
  // it does because it lives to the end of the test.
  harness.Environment.MachineInUse = machine.get();
  harness.RunHandlers({{"Check Process", {"NOTEPAD.EXE", "A"}}, {"Check Process", {"Bash", "B"}},
                       {"Check Process", {"x", "C"}}},
                      [](TInterpreterContext&) {});
  EXPECT_EQ(harness.Var("A"), "TRUE");
  EXPECT_EQ(harness.Var("B"), "TRUE");
  EXPECT_EQ(harness.Var("C"), "FALSE");
}

// A service's state word is asked only for this computer. That covers an empty name, ".",
// localhost, this computer's name with a leading "\\", and that name joined with the machine's
// Domain. Another computer's name or a missing or empty service gives NOTINSTALLED.
TEST(CheckService, GivesTheStateWordOfServicesOfThisComputer) {
  const struct {
    std::string Service;
    std::string Computer;
    std::string Result;
  } cases[] = {
      {"cron", "", "RUNNING"},           {"cron", "\\\\TESTHOST", "RUNNING"}, {"cron", "localhost", "RUNNING"},
      {"cron", "testhost.example.org", "RUNNING"}, {"cron", "\\\\OTHERPC", "NOTINSTALLED"},
      {"backup", ".", "PAUSED"},        {"absent", "", "NOTINSTALLED"},        {"", "", "NOTINSTALLED"},
  };
  for (const auto& test : cases) {
    TInterpreterHarness harness;
    // Needed for the case "testhost.example.org", the computer's name followed by this domain.
    harness.Environment.FakeMachine.Domain = "example.org";
    harness.Environment.FakeServiceManager.States = {{"cron", TServiceState::Running},
                                                         {"backup", TServiceState::Paused}};
    EXPECT_EQ(Query(harness, {"Check Service", {test.Service, test.Computer, "R"}}), test.Result)
        << test.Service << " on " << test.Computer;
    // For a remote computer or an empty service name, the service manager must not be asked at
    // all; its Asked list stays empty.
    if (test.Computer == "\\\\OTHERPC" || test.Service.empty()) {
      EXPECT_TRUE(harness.Environment.FakeServiceManager.Asked.empty());
    }
  }
}

// Fills one local-machine key with one value of each kind, plus its default value and a value
// whose text holds a marker word, and one current-user key. The tests check how each kind becomes
// text.
class RegistryQueryTest : public ::testing::Test {
protected:
  void SetUp() override {
    IRegistry& registry = FHarness.Environment.Registry();
    const std::string key = "SOFTWARE\\Brenholt\\Wendmoor";
    registry.WriteValue(THive::LocalMachine, key, "Path", TRegValue::String("C:\\Program Files\\Wendmoor"));
    registry.WriteValue(THive::LocalMachine, key, "Home", TRegValue::ExpandString("%HOME%\\wendmoor"));
    registry.WriteValue(THive::LocalMachine, key, "Empty", TRegValue::String(""));
    registry.WriteValue(THive::LocalMachine, key, "Count", TRegValue::DWord(42));
    // An all-ones DWORD comes back as "-1", so DWORDs are shown as signed 32-bit numbers.
    registry.WriteValue(THive::LocalMachine, key, "Negative", TRegValue::DWord(0xFFFFFFFF));
    // Binary data is shown as upper-case hex, two digits per byte: bytes 0x01 and 0xAB give
    // "01AB".
    registry.WriteValue(THive::LocalMachine, key, "Blob", TRegValue::Binary(std::string("\x01\xAB", 2)));
    // The strings of a multi-string are joined with "$NEWLINE$".
    registry.WriteValue(THive::LocalMachine, key, "List", TRegValue::MultiString({"one", "two"}));
    registry.WriteValue(THive::LocalMachine, key, "Big", TRegValue::QWord(0x41));
    // The empty name addresses the key's default value.
    registry.WriteValue(THive::LocalMachine, key, "", TRegValue::String("default"));
    // Check Registry stores this text unchanged, but Read Registry removes the marker word,
    // leaving "before  after" with two spaces.
    registry.WriteValue(THive::LocalMachine, key, "Marker", TRegValue::String("before NO$VALUE after"));
    registry.WriteValue(THive::CurrentUser, "Software\\Demo", "Name", TRegValue::String("user's"));
  }

  TInterpreterHarness FHarness;
};

// Check Registry stores marker words for a missing key or value. Read Registry stores an empty
// string instead. The key found with different letter case shows that key lookups ignore case. A
// root number of 9 has no hive and reads as a missing key. Root 1 does not see local-machine keys.
TEST_F(RegistryQueryTest, CheckRegistryStoresValuesAndMarkerWordsReadRegistryEmptiesTheMarkers) {
  const struct {
    std::string Root, Key, Name, Checked, Read;
  } cases[] = {
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "Path", "C:\\Program Files\\Wendmoor", "C:\\Program Files\\Wendmoor"},
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "Home", "%HOME%\\wendmoor", "%HOME%\\wendmoor"},
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "Empty", "", ""},
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "Missing", "NO$VALUE", ""},
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "Count", "42", "42"},
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "Negative", "-1", "-1"},
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "Blob", "01AB", "01AB"},
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "List", "one$NEWLINE$two", "one$NEWLINE$two"},
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "Big", "A", "A"},
      {"2", "software\\brenholt\\WENDMOOR", "", "default", "default"},
      {"2", "SOFTWARE\\Brenholt\\Wendmoor", "Marker", "before NO$VALUE after", "before  after"},
      {"2", "SOFTWARE\\Brenholt\\Missing", "Path", "NO$KEY", ""},
      {"1", "Software\\Demo", "Name", "user's", "user's"},
      {"1", "SOFTWARE\\Brenholt\\Wendmoor", "Path", "NO$KEY", ""},
      {"9", "SOFTWARE\\Brenholt\\Wendmoor", "Path", "NO$KEY", ""},
  };
  for (const auto& test : cases) {
    // Both commands run in one RunHandlers call per case, and the fixture's single harness is
    // reused, so each case overwrites CHECKED and READ.
    FHarness.RunHandlers({{"Check Registry", {"CHECKED", test.Root, test.Key, test.Name}},
                          {"Read Registry", {"READ", test.Root, test.Key, test.Name}}},
                         [](TInterpreterContext&) {});
    EXPECT_EQ(FHarness.Var("CHECKED"), test.Checked) << test.Key << " " << test.Name;
    EXPECT_EQ(FHarness.Var("READ"), test.Read) << test.Key << " " << test.Name;
  }
  // A root that is not a number stops the run with ESetupError.
  EXPECT_THROW(FHarness.RunHandlers({{"Read Registry", {"READ", "two", "SOFTWARE", "x"}}}, [](TInterpreterContext&) {}),
               ESetupError);
}

// On a 64-bit system running a 32-bit engine, the two views hold different values. Before "Set 64
// Bit Mode" the read comes from the 32-bit view; after it, from the 64-bit view.
TEST_F(RegistryQueryTest, A64BitPackageOnA32On64ProfileReadsThe64BitView) {
  FHarness.Environment.FakeMachine.PlatformProfile.ThirtyTwoOnSixtyFour = true;
  FHarness.Environment.Registry().WriteValue(THive::LocalMachine, "SOFTWARE\\Demo", "Bits", TRegValue::String("64"),
                                TRegView::View64);
  FHarness.Environment.Registry().WriteValue(THive::LocalMachine, "SOFTWARE\\Demo", "Bits", TRegValue::String("32"),
                                TRegView::View32);
  FHarness.RunHandlers({{"Check Registry", {"BEFORE", "2", "SOFTWARE\\Demo", "Bits"}},
                        {"Set 64 Bit Mode", {"", "", "TRUE"}},
                        {"Check Registry", {"AFTER", "2", "SOFTWARE\\Demo", "Bits"}}},
                       [](TInterpreterContext&) {});
  EXPECT_EQ(FHarness.Var("BEFORE"), "32");
  EXPECT_EQ(FHarness.Var("AFTER"), "64");
  // The Linux profile: the native view whatever the package.
  TInterpreterHarness native;
  native.Environment.Registry().WriteValue(THive::LocalMachine, "SOFTWARE\\Demo", "Bits", TRegValue::String("native"));
  EXPECT_EQ(Query(native, {"Check Registry", {"R", "2", "SOFTWARE\\Demo", "Bits"}}), "native");
}

// NT versions 6.0 and 6.1 need the Server flag. At 6.0 a server also needs a non-empty service
// pack text to count as "2008"; without one it stays "VISTA". In the other family, 4.10 is split
// at build 2222: 2221 gives "98" and 2222 gives "98SE". Versions not listed give "UNKNOWN".
TEST(GetOsOrSpLevel, NamesTheSystemByItsVersionAndProduct) {
  const struct {
    bool Nt;
    int Major, Minor, Build;
    bool Server;
    std::string ServicePack, Word;
  } cases[] = {
      {true, 4, 0, 0, false, "", "NT4"},          {true, 5, 0, 0, false, "", "2000"},
      {true, 5, 1, 0, false, "", "XP"},           {true, 5, 2, 0, true, "", "2003"},
      {true, 6, 0, 0, false, "", "VISTA"},        {true, 6, 0, 0, true, "", "VISTA"},
      {true, 6, 0, 0, true, "Service Pack 1", "2008"}, {true, 6, 1, 0, false, "", "SEVEN"},
      {true, 6, 1, 0, true, "", "2008R2"},        {true, 10, 0, 0, false, "", "UNKNOWN"},
      {false, 4, 0, 0, false, "", "95"},          {false, 4, 10, 2221, false, "", "98"},
      {false, 4, 10, 2222, false, "", "98SE"},    {false, 4, 90, 0, false, "", "ME"},
      {false, 5, 0, 0, false, "", "UNKNOWN"},
  };
  for (const auto& test : cases) {
    TPlatformProfile profile;
    profile.NtFamily = test.Nt;
    profile.Major = test.Major;
    profile.Minor = test.Minor;
    profile.Build = test.Build;
    profile.Server = test.Server;
    profile.ServicePack = test.ServicePack;
    EXPECT_EQ(OperatingSystemWord(profile), test.Word) << test.Word;
  }
  // ServicePackNumber tries 10 down to 1 and takes the first that occurs as text. "Service Pack
  // 10" gives 10 before 1 is tried. "Service Pack 1 (build 7601)" gives 7, because 10, 9 and 8 do
  // not occur but the "7" of 7601 does.
  for (const auto& [description, number] : std::vector<std::pair<std::string, int>>{
           {"", 0}, {"Service Pack 2", 2}, {"Service Pack 10", 10}, {"Service Pack 1 (build 7601)", 7}}) {
    EXPECT_EQ(ServicePackNumber(description), number) << description;
  }

  // With TRUE the command stores the system word and with FALSE the service pack number. The
  // default harness profile gives "UNKNOWN" and "0".
  TInterpreterHarness harness;
  harness.RunHandlers({{"Get OS or SP Level", {"OS", "TRUE"}}, {"Get OS or SP Level", {"SP", "FALSE"}}},
                      [](TInterpreterContext&) {});
  EXPECT_EQ(harness.Var("OS"), "UNKNOWN");
  EXPECT_EQ(harness.Var("SP"), "0");
}

TEST(GetSystemSettings, AnswersEveryCodeFromTheMachineAndTheProfile) {
  TInterpreterHarness harness;
  testing::TFakeMachineFacts& machine = harness.Environment.FakeMachine;
  // 31 MiB of memory.
  machine.Memory = 31ull << 20;
  machine.Display = TScreenFacts{768, 1024, 32, 120};
  // Code 64 stores the display's fourth field, 120 here.
  machine.Machine = TVirtualMachine::SecondKind;
  machine.Domain = "example.org";
  // All codes are read from one harness, and R is overwritten by each query.
  const std::map<int, std::string> expected = {
      {0, "FALSE"},   {1, "TRUE"},    {2, "FALSE"},   {7, "FALSE"},   {8, "TRUE"},     {9, "TRUE"},
      {10, "FALSE"},  {12, "FALSE"},  {13, "TRUE"},   {16, "TRUE"},   {17, "FALSE"},   {18, "TRUE"},
      {19, "TRUE"},   {22, "TRUE"},   {26, "TRUE"},   {27, "FALSE"},  {32, "FALSE"},   {33, "1033"},
      {34, "English"}, {35, "Tester"}, {36, "Test Org"}, {37, "FALSE"}, {52, "FALSE"}, {53, "FALSE"},
      {59, ""},       {60, "tester"}, {61, "testhost"}, {62, "example.org"}, {63, "USER"}, {64, "120"},
      {65, "FALSE"},  {66, "FALSE"},  {67, "FALSE"},  {68, "FALSE"},  {69, "TRUE"},    {70, "FALSE"},
      {71, "TRUE"},   {72, "FALSE"},  {73, "FALSE"},  {74, "FALSE"},  {75, "AMD64"},   {76, "FALSE"},
      {77, "FALSE"},  {78, "FALSE"},  {79, "TRUE"},   {80, "FALSE"},  {81, "FALSE"},
  };
  for (const auto& [code, value] : expected) {
    EXPECT_EQ(Query(harness, {"Get System Settings", {"R", std::to_string(code)}}), value) << code;
  }
  // Codes it does not know store nothing; a code that is not a number is a run-time error.
  for (const char* code : {"82", "-1", "1000"}) {
    harness.Variables.SetVariable("R", "kept", "Test");
    EXPECT_EQ(Query(harness, {"Get System Settings", {"R", code}}), "kept") << code;
  }
  EXPECT_THROW(Query(harness, {"Get System Settings", {"R", "one"}}), ESetupError);
}

// The machine is changed between queries on one harness, so each setting is read fresh on every
// call.
TEST(GetSystemSettings, MemoryScreenRightsAndRegisteredVersions) {
  TInterpreterHarness harness;
  testing::TFakeMachineFacts& machine = harness.Environment.FakeMachine;
  auto setting = [&](int code) { return Query(harness, {"Get System Settings", {"R", std::to_string(code)}}); };
  // 2046 << 20 is 2,145,386,496 bytes, exactly where code 7 turns TRUE; one byte less gives FALSE.
  machine.Memory = 2046ull << 20;
  EXPECT_EQ(setting(7), "TRUE");
  machine.Memory = (2046ull << 20) - 1;
  EXPECT_EQ(setting(7), "FALSE");
  // Without a known memory size, code 1 is FALSE.
  machine.Memory.reset();
  EXPECT_EQ(setting(1), "FALSE");
  machine.Display.reset();
  EXPECT_EQ(setting(8), "FALSE");
  EXPECT_EQ(setting(13), "FALSE");
  // With no display facts, code 64 falls back to "96".
  EXPECT_EQ(setting(64), "96");
  machine.Display = TScreenFacts{1920, 1080, 24, 96};
  EXPECT_EQ(setting(10), "TRUE");
  EXPECT_EQ(setting(11), "FALSE");
  EXPECT_EQ(setting(15), "TRUE");
  EXPECT_EQ(setting(16), "FALSE");
  const struct {
    TUserRights Rights;
    std::string Word;
  } rights[] = {{TUserRights::Administrator, "ADMIN"}, {TUserRights::PowerUser, "POWER"},
                {TUserRights::Guest, "GUEST"}, {TUserRights::Unknown, "ERROR"}};
  for (const auto& test : rights) {
    machine.UserRights = test.Rights;
    EXPECT_EQ(setting(63), test.Word);
  }
  machine.Administrator = true;
  machine.IsElevated = true;
  EXPECT_EQ(setting(0), "TRUE");
  EXPECT_EQ(setting(77), "TRUE");
  machine.PlatformProfile.Server = true;
  EXPECT_EQ(setting(68), "TRUE");
  EXPECT_EQ(setting(76), "TRUE");
  EXPECT_EQ(setting(81), "TRUE");
  // Raising Major to 6 turns code 76 FALSE until a service pack text is set, which matches the 6.0
  // server rule of OperatingSystemWord above.
  machine.PlatformProfile.Major = 6;
  EXPECT_EQ(setting(76), "FALSE");
  machine.PlatformProfile.ServicePack = "Service Pack 1";
  EXPECT_EQ(setting(76), "TRUE");
  EXPECT_EQ(setting(27), "TRUE");
  EXPECT_EQ(setting(28), "FALSE");

  IRegistry& registry = harness.Environment.Registry();
  // A version stored as two DWORDs, 7 and 0, is enough for codes 53 and 73 but not for code 80.
  registry.WriteValue(THive::LocalMachine, "SOFTWARE\\Microsoft\\INetStp", "MajorVersion", TRegValue::DWord(7));
  registry.WriteValue(THive::LocalMachine, "SOFTWARE\\Microsoft\\INetStp", "MinorVersion", TRegValue::DWord(0));
  EXPECT_EQ(setting(53), "TRUE");
  EXPECT_EQ(setting(73), "TRUE");
  EXPECT_EQ(setting(80), "FALSE");
  // With this version text codes 72 and 78 are TRUE; the 7.0 text below turns code 72 FALSE.
  registry.WriteValue(THive::LocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer", "Version",
                      TRegValue::String("8.0.6001.18702"));
  EXPECT_EQ(setting(72), "TRUE");
  EXPECT_EQ(setting(78), "TRUE");
  registry.WriteValue(THive::LocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer", "Version",
                      TRegValue::String("7.0.5730.10"));
  EXPECT_EQ(setting(72), "FALSE");
}

// Codes without a folder on this system store an empty string, unlike unknown codes, which leave R
// unchanged. All-users data, font and autostart folders use the first entry of XDG_DATA_DIRS or
// XDG_CONFIG_DIRS. Per-user folders lie under the test home.
TEST(GetFolderLocation, MapsEveryCodeToAFolderOfThisSystemOrNothing) {
  TInterpreterHarness harness;
  testing::TTestEnvironment& environment = harness.Environment;
  environment.SetVariable("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/");
  environment.SetVariable("XDG_CONFIG_DIRS", "/etc/xdg");
  const std::string home = environment.Path("home/");
  const struct {
    int Code;
    bool AllUsers;
    std::string Folder;
  } cases[] = {
      {0, false, ""},
      {1, true, ""},
      {2, false, home + "Documents/"},
      {2, true, ""},
      {4, false, home + "Music/"},
      {5, false, home + "Pictures/"},
      {6, false, home + "Videos/"},
      {10, false, ""},
      {12, true, "/usr/local/share/applications/"},
      {14, false, home + ".local/share/applications/"},
      {13, true, "/etc/xdg/autostart/"},
      {13, false, home + ".config/autostart/"},
      {15, true, environment.Path("common/")},
      {15, false, home + ".local/share/"},
      {17, false, home + "Desktop/"},
      {17, true, ""},
      {18, true, "/usr/local/share/fonts/"},
      {18, false, home + ".local/share/fonts/"},
      {19, false, home},
      {20, false, environment.Path("programs/")},
      {20, true, environment.Path("programs/common/")},
      {23, false, ""},
      {24, false, home + "Templates/"},
      {25, true, ""},
      {26, false, ""},
      {28, true, home + ".local/share/"},
  };
  for (const auto& test : cases) {
    harness.RunHandlers({{"Get Folder Location", {"R", std::to_string(test.Code), test.AllUsers ? "TRUE" : "FALSE"}}},
                        [](TInterpreterContext&) {});
    EXPECT_EQ(harness.Var("R"), test.Folder) << test.Code << (test.AllUsers ? " all users" : "");
  }

  // Folders the registry store names come first; the optical drive from the machine.
  IRegistry& registry = harness.Environment.Registry();
  // Registry values take precedence over the folders above: code 20 now comes from this value
  // instead of the environment's programs folder.
  registry.WriteValue(THive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                      TRegValue::String("/srv/programs"));
  registry.WriteValue(THive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", "BootDir",
                      TRegValue::String("/srv/boot"));
  registry.WriteValue(THive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                      "AppData", TRegValue::String("/home/u/AppData\\Roaming"));
  registry.WriteValue(THive::LocalMachine, "SOFTWARE\\Microsoft\\InetStp", "PathWWWRoot",
                      TRegValue::String("%SCRIVET_TEST_WEB%\\wwwroot"));
  // The variable is set after the value was written, so the %...% reference is expanded when the
  // folder is queried.
  environment.SetVariable("SCRIVET_TEST_WEB", "/srv/web");
  // Code 10 takes the first drive in the list.
  environment.FakeMachine.Drives = {"/media/cdrom/", "/media/dvd/"};
  const std::map<int, std::string> registered = {{20, "/srv/programs/"},
                                                 {9, "/srv/boot/"},
                                                 {26, "/home/u/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch/"},
                                                 {27, "/srv/web/wwwroot/"},
                                                 {10, "/media/cdrom/"}};
  for (const auto& [code, folder] : registered) {
    EXPECT_EQ(Query(harness, {"Get Folder Location", {"R", std::to_string(code), "FALSE"}}), folder) << code;
  }
  harness.Variables.SetVariable("R", "kept", "Test");
  // Code 29 is unknown and leaves R as it was.
  EXPECT_EQ(Query(harness, {"Get Folder Location", {"R", "29", "FALSE"}}), "kept");
}

// A link to a file counts as a file. A backslash works as a separator. A file asked about as a
// folder, or a folder asked about as a file, gives FALSE, and so does an empty path.
TEST(DoesFileFolderExist, TellsFilesFromFolders) {
  TInterpreterHarness harness;
  const std::string file = harness.Environment.Temp.Write("data/file.txt", "x");
  const std::string folder = harness.Environment.Path("data");
  ASSERT_EQ(::symlink(file.c_str(), (folder + "/link.txt").c_str()), 0);
  const struct {
    std::string Path;
    bool File;
    std::string Result;
  } cases[] = {
      {file, true, "TRUE"},           {file, false, "FALSE"},
      {folder, false, "TRUE"},        {folder, true, "FALSE"},
      {folder + "\\file.txt", true, "TRUE"}, {folder + "/link.txt", true, "TRUE"},
      {folder + "/missing", true, "FALSE"},  {"", false, "FALSE"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Query(harness, {"Does File/Folder Exist", {"R", test.Path, test.File ? "TRUE" : "FALSE"}}), test.Result)
        << test.Path << (test.File ? " as a file" : " as a folder");
  }
}

TEST(CheckDiskSpace, AsksTheVolumeOfTheDeepestExistingFolder) {
  TInterpreterHarness harness;
  testing::TTestEnvironment& environment = harness.Environment;
  const std::string data = environment.Temp.Folder("data");
  // Volumes are keyed by the folder without its trailing "/", so the last character of data is
  // dropped.
  environment.Volumes[data.substr(0, data.size() - 1)] = TVolumeSpace{5000000000ull, 9000000000ull};
  // The path does not exist yet, so the space comes from its deepest existing folder, data. With
  // TRUE the first TVolumeSpace number is stored, and with FALSE the second.
  EXPECT_EQ(Query(harness, {"Check Disk Space", {"R", data + "not/made/yet", "TRUE"}}), "5000000000");
  EXPECT_EQ(Query(harness, {"Check Disk Space", {"R", data, "FALSE"}}), "9000000000");
  EXPECT_EQ(Query(harness, {"Check Disk Space", {"R", data + "not\\made", "FALSE"}}), "9000000000");
  // Elsewhere the real file system answers.
  const std::string real = Query(harness, {"Check Disk Space", {"R", environment.Path("tmp"), "FALSE"}});
  EXPECT_GT(std::stoull(real), 0u);
}

// A product counts as installed if its user record has a ProductName or its machine record has
// State 5. State 1, an unknown code and an empty code all give FALSE.
TEST(IsMsiSetupInstalled, AsksTheInstallersProductRecords) {
  TInterpreterHarness harness;
  IRegistry& registry = harness.Environment.Registry();
  const std::string user = std::string(kInstalledProductsKeyUser) + "{AAAA}";
  const std::string machine = std::string(kInstalledProductsKeyMachine) + "{BBBB}";
  const std::string advertised = std::string(kInstalledProductsKeyUser) + "{CCCC}";
  registry.WriteValue(THive::CurrentUser, user, "ProductName", TRegValue::String("Demo"));
  registry.WriteValue(THive::LocalMachine, machine, "State", TRegValue::DWord(5));
  registry.WriteValue(THive::CurrentUser, advertised, "State", TRegValue::DWord(1));
  const struct {
    std::string Code, Result;
  } cases[] = {{"{AAAA}", "TRUE"}, {"{BBBB}", "TRUE"}, {"{CCCC}", "FALSE"}, {"{DDDD}", "FALSE"}, {"", "FALSE"}};
  for (const auto& test : cases)
    EXPECT_EQ(Query(harness, {"Is MSI Setup Installed", {test.Code, "R"}}), test.Result) << test.Code;
}

TEST(FileVersions, ComparedPartByPartWithNonNumbersAsZero) {
  const struct {
    std::string Left, Right;
    bool Higher;
  } cases[] = {
      {"2.0.0.0", "2", false}, {"2.0.0.0", "1.9.9", true}, {"2.0.0.0", "2.0.0.1", false}, {"2.0.0.1", "2", true},
      {"10.0", "9.99", true},  {"1.x.5", "1.0.4", true},    {"abc", "0", false},           {"", "", false},
      {"1.2.3.4.5", "1.2.3.4", true}, {"99999999999999999999999", "1", true},
  };
  for (const auto& test : cases)
    EXPECT_EQ(IsHigherVersion(test.Left, test.Right), test.Higher) << test.Left << " vs " << test.Right;
}

TEST(FileVersions, GetAndCheckFileVersionReadTheFilesVersions) {
  TInterpreterHarness harness;
  const std::string two = harness.Environment.Temp.Write("lib/libdemo.so.2.0.0", "\x7F" "ELF");
  const std::string older = harness.Environment.Temp.Write("lib/libdemo.so.1.9.9", "\x7F" "ELF");
  const std::string plain = harness.Environment.Temp.Write("readme.txt", "text");
  harness.RunHandlers({{"Get File Version", {two, "V"}},
                       {"Get File Version", {plain, "NONE"}},
                       {"Check File Version", {"AGAINST_2", two, "FALSE", "", "2"}},
                       {"Check File Version", {"AGAINST_199", two, "FALSE", "", "1.9.9"}},
                       {"Check File Version", {"AGAINST_WORDS", two, "FALSE", "", "two"}},
                       {"Check File Version", {"AGAINST_FILE", two, "TRUE", older, "9"}},
                       {"Check File Version", {"FILE_AGAINST", older, "TRUE", two, ""}},
                       {"Check File Version", {"NO_VERSION", plain, "FALSE", "", "0"}}},
                      [](TInterpreterContext&) {});
  EXPECT_EQ(harness.Var("V"), "2.0.0.0");
  EXPECT_EQ(harness.Var("NONE"), "");
  EXPECT_EQ(harness.Var("AGAINST_2"), "FALSE");
  EXPECT_EQ(harness.Var("AGAINST_199"), "TRUE");
  EXPECT_EQ(harness.Var("AGAINST_WORDS"), "TRUE");
  EXPECT_EQ(harness.Var("AGAINST_FILE"), "TRUE");
  EXPECT_EQ(harness.Var("FILE_AGAINST"), "FALSE");
  EXPECT_EQ(harness.Var("NO_VERSION"), "FALSE");
}

// The product is recorded as installed the same way as {BBBB} and {AAAA}'s kind above, and its
// manifest lists both files.
TEST(FileVersions, TheInstallersRecordOfAnInstalledFileComesFirst) {
  TInterpreterHarness harness;
  testing::TTestEnvironment& environment = harness.Environment;
  environment.SetVariable("SCRIVET_INSTALLER_DIR", environment.Path("installer"));
  const std::string tool = environment.Temp.Write("opt/demo/bin/tool", "#!/bin/sh\n");
  const std::string library = environment.Temp.Write("opt/demo/lib/libdemo.so.3.1.0", "\x7F" "ELF");
  const std::string code = "{6F0A1C2D-3B4E-4F50-8A61-7B8C9D0E1F23}";
  environment.Registry().WriteValue(THive::CurrentUser, kInstalledProductsKeyUser + code, "State", TRegValue::DWord(5));
  installer::TManifest manifest;
  manifest.ProductCode = code;
  installer::TManifestItem item;
  item.Path = tool;
  item.Version = "5.4.3";
  manifest.Items.push_back(item);
  item.Path = library;
  // An empty manifest version falls back to the file's own version, 3.1.0.0.
  item.Version = "";
  manifest.Items.push_back(item);
  testing::WriteBytes(installer::ManifestPath(environment, code), installer::ManifestText(manifest));
  harness.RunHandlers({{"Get File Version", {tool, "TOOL"}},
                       {"Get File Version", {library, "LIBRARY"}},
                       {"Check File Version", {"NEWER", tool, "FALSE", "", "5.4.2.9"}}},
                      [](TInterpreterContext&) {});
  EXPECT_EQ(harness.Var("TOOL"), "5.4.3.0");
  EXPECT_EQ(harness.Var("LIBRARY"), "3.1.0.0");
  EXPECT_EQ(harness.Var("NEWER"), "TRUE");
}

}  // namespace
}  // namespace setup
