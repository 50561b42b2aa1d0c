/*
 * Runs RunRegCommand against a registry store kept in two database files inside a temporary
 * folder, opened as administrator so the machine hive can be written. Run clears both captured
 * streams and supplies the prompt input, so each check sees only the latest command's output. The
 * tests cover every value type, query formatting, error messages, confirmation, views, recursion
 * and the installed-products listing.
 */
#include "tools/reg/reg_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "setup/testing/temp_folder.h"

namespace setup {
namespace {

class RegCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    TRegistryStoreOptions options;
    options.MachineHive = FFolder.Path() + "machine.db";
    options.UserHive = FFolder.Path() + "user.db";
    options.Administrator = true;
    // Opened with options for each test, so no test sees values written by another.
    FRegistry = OpenRegistryStore(options);
  }

  // Empty input makes any prompt read end of input, which counts as No.
  int Run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    FOut.str("");
    FErr.str("");
    return RunRegCommand(args, *FRegistry, in, FOut, FErr);
  }

  testing::TTempFolder FFolder;
  std::unique_ptr<IRegistry> FRegistry;
  std::ostringstream FOut, FErr;
};

TEST_F(RegCommandTest, AddWritesEachType) {
  struct Case {
    std::vector<std::string> Args;
    TRegType Type;
    std::string Text;
  };
  const Case cases[] = {
      {{"/v", "s", "/d", "hello world"}, TRegType::String, "hello world"},
      {{"-V", "e", "-T", "reg_expand_sz", "-D", "%HOME%"}, TRegType::ExpandString, "%HOME%"},
      {{"/v", "d", "/t", "REG_DWORD", "/d", "0x20"}, TRegType::DWord, "0x20"},
      {{"/v", "d2", "/t", "REG_DWORD", "/d", "32"}, TRegType::DWord, "0x20"},
      {{"/v", "d3", "/t", "REG_DWORD", "/d", "010"}, TRegType::DWord, "0xa"},
      {{"/v", "q", "/t", "REG_QWORD", "/d", "4294967296"}, TRegType::QWord, "0x100000000"},
      {{"/v", "b", "/t", "REG_BINARY", "/d", "01ab"}, TRegType::Binary, "01AB"},
      {{"/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0b"}, TRegType::MultiString, "a\\0b"},
      {{"/v", "m2", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "a#b"}, TRegType::MultiString, "a\\0b"},
      {{"/ve", "/d", "default"}, TRegType::String, "default"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"add", "HKCU\\Software\\Test"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    // Args[1] is the value name in every case but /ve, which makes the failure message name the
    // case.
    ASSERT_EQ(Run(args), 0) << c.Args[1] << ": " << FErr.str();
    EXPECT_EQ(FOut.str(), "The operation completed successfully.\n");
    // Every case lists /v or /ve first, so Args[0] tells the default value apart from a named one.
    std::string name = c.Args[0] == "/ve" ? "" : c.Args[1];
    TRegValue value;
    ASSERT_TRUE(FRegistry->ReadValue(THive::CurrentUser, "Software\\Test", name, value).Ok()) << name;
    EXPECT_EQ(value.Type, c.Type) << name;
    EXPECT_EQ(value.AsText(), c.Text) << name;
  }
}

TEST_F(RegCommandTest, QueryPrintsValuesAndSubKeys) {
  ASSERT_EQ(Run({"add", "HKLM\\SOFTWARE\\B", "/ve", "/d", "/cache/R1"}), 0);
  ASSERT_EQ(Run({"add", "HKLM\\SOFTWARE\\B", "/v", "Count", "/t", "REG_DWORD", "/d", "7"}), 0);
  ASSERT_EQ(Run({"add", "HKLM\\SOFTWARE\\B\\Sub"}), 0);
  // The header echoes the key as typed, in lowercase, while the sub-key line shows the name as
  // stored, "Sub".
  ASSERT_EQ(Run({"query", "hklm\\software\\b"}), 0);
  EXPECT_EQ(FOut.str(),
            "\nHKEY_LOCAL_MACHINE\\software\\b\n"
            "    (Default)    REG_SZ    /cache/R1\n"
            "    Count    REG_DWORD    0x7\n"
            "\n"
            "HKEY_LOCAL_MACHINE\\software\\b\\Sub\n");
  // "count" finds "Count" because value names match case-insensitively.
  ASSERT_EQ(Run({"query", "HKLM\\SOFTWARE\\B", "/v", "count"}), 0);
  EXPECT_EQ(FOut.str(), "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\B\n    Count    REG_DWORD    0x7\n\n");
  // Sub has no default value, yet the query succeeds and prints the not-set line.
  ASSERT_EQ(Run({"query", "HKLM\\SOFTWARE\\B\\Sub", "/ve"}), 0);
  EXPECT_EQ(FOut.str(), "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\B\\Sub\n    (Default)    REG_SZ    (value not set)\n\n");
}

TEST_F(RegCommandTest, FailuresReportOnStandardError) {
  struct Case {
    std::vector<std::string> Args;
    std::string FirstLine;
  };
  const Case cases[] = {
      {{"query", "HKLM\\SOFTWARE\\Missing"}, "ERROR: The system was unable to find the specified registry key or value."},
      {{"query", "HKXX\\A"}, "ERROR: Invalid key name \"HKXX\\A\"."},
      {{"frob", "HKLM\\A"}, "ERROR: Invalid syntax: unknown operation \"frob\"."},
      {{"add", "HKCU\\A", "/v", "x", "/t", "REG_DWORD", "/d", "lots"}, "ERROR: Invalid data \"lots\" for REG_DWORD."},
      {{"add", "HKCU\\A", "/v", "x", "/t", "REG_FOO"}, "ERROR: Invalid type \"REG_FOO\"."},
      {{"add", "HKCU\\A", "/v", "x", "/v", "y"}, "ERROR: Invalid syntax: /v or /ve given twice."},
      {{"delete", "HKCU\\Nothing", "/f"}, "ERROR: The system was unable to find the specified registry key or value."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.Args), 1) << c.FirstLine;
    // Only the first line is compared, because usage errors follow it with the usage text.
    EXPECT_EQ(FErr.str().substr(0, FErr.str().find('\n')), c.FirstLine);
  }
}

TEST_F(RegCommandTest, ReplacingAndDeletingAskWithoutForce) {
  ASSERT_EQ(Run({"add", "HKCU\\K", "/v", "x", "/d", "1"}), 0);
  // "no" cancels: the exit code is still 0, the prompt and the cancel notice share one line, and
  // the old value stays.
  ASSERT_EQ(Run({"add", "HKCU\\K", "/v", "x", "/d", "2"}, "no\n"), 0);
  EXPECT_EQ(FOut.str(), "Value x exists, overwrite (Yes/No)? The operation was canceled by the user.\n");
  EXPECT_EQ(FRegistry->ReadString(THive::CurrentUser, "K", "x"), "1");
  ASSERT_EQ(Run({"add", "HKCU\\K", "/v", "x", "/d", "2"}, "yes\n"), 0);
  EXPECT_EQ(FRegistry->ReadString(THive::CurrentUser, "K", "x"), "2");

  // Empty input counts as No, so without /f the value survives.
  ASSERT_EQ(Run({"delete", "HKCU\\K", "/v", "x"}, ""), 0);
  EXPECT_EQ(FRegistry->ReadString(THive::CurrentUser, "K", "x"), "2");
  ASSERT_EQ(Run({"delete", "HKCU\\K", "/v", "x", "/f"}), 0);
  EXPECT_EQ(FRegistry->ReadString(THive::CurrentUser, "K", "x"), std::nullopt);

  ASSERT_EQ(Run({"add", "HKCU\\K\\Deep", "/v", "y", "/d", "1"}), 0);
  ASSERT_EQ(Run({"add", "HKCU\\K", "/v", "z", "/d", "1"}), 0);
  // /va removes K's own values but leaves the sub-key K\Deep.
  ASSERT_EQ(Run({"delete", "HKCU\\K", "/va", "/f"}), 0);
  EXPECT_TRUE(FRegistry->ListValues(THive::CurrentUser, "K").empty());
  EXPECT_TRUE(FRegistry->KeyExists(THive::CurrentUser, "K\\Deep"));
  // Deleting K succeeds while K\Deep still exists, and K is gone afterwards.
  ASSERT_EQ(Run({"delete", "HKCU\\K", "/f"}), 0);
  EXPECT_FALSE(FRegistry->KeyExists(THive::CurrentUser, "K"));
}

TEST_F(RegCommandTest, ViewsSelectTheRedirectedKey) {
  // A /reg:32 write under HKLM\SOFTWARE lands below WOW6432Node, as the direct read shows.
  ASSERT_EQ(Run({"add", "HKLM\\SOFTWARE\\V", "/v", "x", "/d", "32", "/reg:32"}), 0);
  EXPECT_EQ(FRegistry->ReadString(THive::LocalMachine, "SOFTWARE\\WOW6432Node\\V", "x"), "32");
  // The 64-bit view has no SOFTWARE\V, so the query fails with exit code 1.
  EXPECT_EQ(Run({"query", "HKLM\\SOFTWARE\\V", "/reg:64"}), 1);
  EXPECT_EQ(Run({"query", "HKLM\\SOFTWARE\\V", "/v", "x", "/reg:32"}), 0);
}

TEST_F(RegCommandTest, RecursiveQueryFindsValuesBelow) {
  ASSERT_EQ(Run({"add", "HKCU\\R\\A", "/v", "n", "/d", "1"}), 0);
  ASSERT_EQ(Run({"add", "HKCU\\R\\B", "/v", "n", "/d", "2"}), 0);
  // Only keys holding "n" get a header: R itself has none, so the output starts at R\A and ends
  // with the match count.
  ASSERT_EQ(Run({"query", "HKCU\\R", "/v", "n", "/s"}), 0);
  EXPECT_EQ(FOut.str(),
            "\nHKEY_CURRENT_USER\\R\\A\n    n    REG_SZ    1\n\n"
            "HKEY_CURRENT_USER\\R\\B\n    n    REG_SZ    2\n\n"
            "End of search: 2 match(es) found.\n");
}

TEST_F(RegCommandTest, InstalledListsTheProductsWithTheirUninstallCommands) {
  EXPECT_EQ(Run({"installed"}), 0);
  // An empty store gives the single notice line and still exit code 0.
  EXPECT_EQ(FOut.str(), "No products are installed.\n");
  const std::string user = "Software\\ScrivetSetup\\Installer\\Products\\{AAAAAAAA-0000-4000-8000-000000000001}";
  FRegistry->WriteValue(THive::CurrentUser, user, "ProductName", TRegValue::String("Demo"));
  FRegistry->WriteValue(THive::CurrentUser, user, "VersionString", TRegValue::String("1.2"));
  FRegistry->WriteValue(THive::CurrentUser, user, "InstallLocation", TRegValue::String("/home/u/Demo"));
  FRegistry->WriteValue(THive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo",
                        "UninstallString", TRegValue::String("\"/cache/{R}/demo\" REMOVE=TRUE MODIFY=FALSE"));
  const std::string machine = "SOFTWARE\\ScrivetSetup\\Installer\\Products\\{BBBBBBBB-0000-4000-8000-000000000002}";
  // State 1 marks the machine product as advertised. Without a location or uninstall entry it
  // prints an empty location and "(not registered)".
  FRegistry->WriteValue(THive::LocalMachine, machine, "State", TRegValue::DWord(1));
  FRegistry->WriteValue(THive::LocalMachine, machine, "ProductName", TRegValue::String("Tool"));
  // "INSTALLED" in capitals still selects the listing. The user's product comes first, and a blank
  // line separates the two blocks.
  EXPECT_EQ(Run({"INSTALLED"}), 0);
  EXPECT_EQ(FOut.str(),
            "Demo 1.2 (this user)\n"
            "    Product code:  {AAAAAAAA-0000-4000-8000-000000000001}\n"
            "    Location:      /home/u/Demo\n"
            "    Uninstall:     \"/cache/{R}/demo\" REMOVE=TRUE MODIFY=FALSE\n"
            "\n"
            "Tool (all users, advertised)\n"
            "    Product code:  {BBBBBBBB-0000-4000-8000-000000000002}\n"
            "    Location:      \n"
            "    Uninstall:     (not registered)\n");
}

}  // namespace
}  // namespace setup
