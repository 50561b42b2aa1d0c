/*
 * Tests the deferred commands through the interpreter harness. Each test builds a script whose
 * command headers pair a header with the zero-based index of its command, runs it, and checks what
 * got queued: the deferred-property list, the secret-property list, or the shortcut, identity, pin
 * and file-type lists. Start-up appends "A<header>" = "FALSE" for every header before any command
 * runs, so a command's own entries always follow those pairs.
 */
#include "setup/interpreter/commands_deferred.h"

#include <gtest/gtest.h>

#include "setup/interpreter/test_support.h"

namespace setup {
namespace {

using testing::TCommandSpec;
using testing::TInterpreterHarness;
using TList = std::vector<std::string>;

// Places a variable, and also pads the script so the command under test lands at a known index.
TCommandSpec Set(const std::string& name, const std::string& value) { return {"Set Variable", {name, value}}; }

// Runs `command` as the third command (header "C0DE") after two Set Variable commands and returns
// what it appended to the deferred-property list after the start-up's "AC0DE", "FALSE".
TList Queued(TInterpreterHarness& harness, const TCommandSpec& command) {
  // TARGETDIR holds backslashes, so the expected values show the path-form expansion:
  // "$TARGETDIR$\\logs" becomes "/opt/Demo/App/logs". NAME holds a quote, which is passed through
  // unchanged.
  TScriptLists lists =
      testing::BuildScriptLists({Set("TARGETDIR", "/opt/Demo\\App"), Set("NAME", "x'y"), command});
  // "2" is the index of the command under test, after the two Set Variable commands at 0 and 1.
  lists.FCommandHeaders = {"C0DE", "2"};
  harness.RunLists(lists);
  TList list = harness.Cache.DeferredPropertyList;
  // Only the start-up pair is stripped; the command's own entries, including its "AC0DE" = "TRUE",
  // are returned.
  EXPECT_GE(list.size(), 2u);
  EXPECT_EQ(TList(list.begin(), list.begin() + 2), (TList{"AC0DE", "FALSE"}));
  return TList(list.begin() + 2, list.end());
}

// The k in "PC0DE_k" numbers the passed slot, not the script parameter's position. Install
// Service's parameter 6 goes out as PC0DE_9. Write Registry keeps slot 2 for its data even when
// slot 1, the value name, has no "$" and is left out.
TEST(DeferredCommands, QueueTheActivationAndThePassedParameters) {
  const struct {
    TCommandSpec Command;
    TList Expected;
  } cases[] = {
      {{"Create Folder", {"$TARGETDIR$\\logs"}}, {"AC0DE", "TRUE", "PC0DE_1", "/opt/Demo/App/logs"}},
      {{"Copy/Move Local Files", {"$TARGETDIR$\\a.txt", "TRUE", "$TARGETDIR$\\b\\"}},
       {"AC0DE", "TRUE", "PC0DE_1", "/opt/Demo/App/a.txt", "PC0DE_2", "/opt/Demo/App/b/"}},
      {{"Delete Files", {"$TARGETDIR$\\*.tmp", "", "TRUE", "FALSE"}},
       {"AC0DE", "TRUE", "PC0DE_1", "/opt/Demo/App/*.tmp"}},
      {{"Edit INI File", {"$TARGETDIR$\\app.ini", "0", "TRUE", "Main", "User", "$NAME$"}},
       {"AC0DE", "TRUE", "PC0DE_1", "/opt/Demo/App/app.ini", "PC0DE_2", "Main", "PC0DE_3", "User", "PC0DE_4",
        "x'y"}},
      {{"Set Environment", {"DEMO_HOME", "$TARGETDIR$", "0", "FALSE"}},
       {"AC0DE", "TRUE", "PC0DE_1", "/opt/Demo/App"}},
      {{"Control Service", {"demo", "0", "2", "TRUE"}}, {"AC0DE", "TRUE", "PC0DE_1", "demo", "PC0DE_2", "0"}},
      {{"Create File Type", {"Demo.Doc", ".demo", "Demo document", "$TARGETDIR$\\open %1", "icon.png"}},
       {"AC0DE", "TRUE", "PC0DE_1", "Demo.Doc", "PC0DE_2", ".demo", "PC0DE_3", "Demo document", "PC0DE_4",
        "/opt/Demo/App/open %1", "PC0DE_5", "icon.png"}},
      // The value name, data and type pass only when their stored text holds a "$".
      {{"Write Registry", {"2", "SOFTWARE\\Demo", "Path", "$TARGETDIR$", "REG_SZ"}},
       {"AC0DE", "TRUE", "PC0DE_2", "/opt/Demo/App"}},
      {{"Write Registry", {"2", "SOFTWARE\\Demo", "Path", "fixed", "REG_SZ"}}, {"AC0DE", "TRUE"}},
      // Parameters 2, 4, 5, 9, 10, 13, 14, 15, 6 in that order; "~" for no dependencies.
      {{"Install Service",
        {"prog", "demo", "", "Demo", "The demo", "sixth", "", "", "ninth", "~", "", "", "root", "pw", "--x"}},
       {"AC0DE", "TRUE", "PC0DE_1", "demo", "PC0DE_2", "Demo", "PC0DE_3", "The demo", "PC0DE_4", "ninth",
        "PC0DE_5", "$NULL$", "PC0DE_6", "root", "PC0DE_7", "pw", "PC0DE_8", "--x", "PC0DE_9", "sixth"}},
      {{"Install Files", {"program", "MAIN", "$TARGETDIR$"}}, {"AC0DE", "TRUE"}},
      {{"Install Assembly", {"x"}}, {"AC0DE", "TRUE"}},
      {{"Install ODBC Driver", {"x"}}, {"AC0DE", "TRUE"}},
      {{"Create ODBC DSN", {"x"}}, {"AC0DE", "TRUE"}},
      {{"Advertised File Type", {"Demo.Doc", ".demo", "Demo document"}}, {"AC0DE", "TRUE"}},
  };
  // A fresh harness per case keeps one case's queued entries out of the next.
  for (const auto& test : cases) {
    TInterpreterHarness harness;
    // Several cases share a command name, so the first parameter is streamed too, to tell which
    // case failed.
    EXPECT_EQ(Queued(harness, test.Command), test.Expected) << test.Command.Name << " " << test.Command.Parameters[0];
    EXPECT_EQ(harness.Output().find("Runtime error"), std::string::npos) << harness.Output();
  }
}

// The password is the fourteenth parameter, queued in slot 7. Besides being queued, its property
// name goes to the secret-property list. Here header C0DE belongs to the only command, index 0.
TEST(DeferredCommands, AServicePasswordIsMarkedSecret) {
  TInterpreterHarness harness;
  harness.RunHandlers(
      {{"Install Service", {"prog", "demo", "", "Demo", "", "", "", "", "", "~", "", "", "root", "pw", ""}}},
      [](TInterpreterContext& context) { EXPECT_EQ(context.SecretProperties, TList{"PC0DE_7"}); },
      {"C0DE", "0"});
}

// Create Shortcut's first slot is its folder (third parameter) and its second slot is the target,
// with ".." kept in the expanded path. The eighth and ninth parameters give the identity and the
// pin entry only their parts after the "|". The shortcut file keeps the leading blank of " Demo
// Application" and gets ".desktop". ShortcutNameEntry trims that blank: " Demo " becomes "Demo",
// giving "Demo~1| Demo Application".
TEST(DeferredCommands, ShortcutsFillTheirListsBesides) {
  TInterpreterHarness harness;
  harness.Variables.SetValue("MENU", "/usr/share/applications");
  harness.RunHandlers({{"Create Shortcut",
                        {"$MENU$\\..\\bin\\demo", " Demo Application", "$MENU$", "Starts the demo", "--fast", "/tmp",
                         "demo.png", "x|org.example.Demo", "x|7X"}},
                       {"Advertised Shortcut", {"/bin/b", "Tool", "/menu", "", "", "", "", "", ""}}},
                      [](TInterpreterContext& context) {
                        // The preparation queue holds only what the two handlers queued, with no
                        // start-up "FALSE" entries, flattened to name=value for one comparison.
                        const TList queued = [&] {
                          TList names;
                          for (const auto& [name, value] : context.Preparation.Queue()) names.push_back(name + "=" + value);
                          return names;
                        }();
                        EXPECT_EQ(queued, (TList{"AAA1=TRUE", "PAA1_1=/usr/share/applications",
                                                      "PAA1_2=/usr/share/applications/../bin/demo",
                                                      "PAA1_3=--fast", "PAA1_4=/tmp", "ABB2=TRUE", "PBB2_1=/menu",
                                                      "PBB2_2=/bin/b", "PBB2_3=", "PBB2_4="}));
                        const std::string file = "/usr/share/applications/ Demo Application.desktop";
                        EXPECT_EQ(context.IdentityList,
                                  (std::vector<std::pair<std::string, std::string>>{{file, "org.example.Demo"}}));
                        EXPECT_EQ(context.NewPinList, (TList{file + "|7X|/usr/share/applications/../bin/demo"}));
                        ASSERT_EQ(context.ShortcutList.size(), 2u);
                        EXPECT_EQ(context.ShortcutList[0],
                                  TTextTriple("PAA1_1", "Demo~1| Demo Application", "Starts the demo"));
                        // Advertised Shortcut still fills the shortcut list, with an empty
                        // description, and queues its empty fourth and fifth parameters as empty
                        // values.
                        EXPECT_EQ(context.ShortcutList[1], TTextTriple("PBB2_1", "Tool~1|Tool", ""));
                      },
                      {"AA1", "0", "BB2", "1"});
}

// The file-type list keeps the stored text of the name next to its expansion, while the
// description is stored expanded only: {"Demo.$KIND$", "Demo.document", "A document"}.
TEST(DeferredCommands, AdvertisedFileTypeFillsTheFileTypeList) {
  TInterpreterHarness harness;
  harness.Variables.SetValue("KIND", "document");
  harness.RunHandlers({{"Advertised File Type", {"Demo.$KIND$", ".demo", "A $KIND$"}}},
                      [](TInterpreterContext& context) {
                        EXPECT_EQ(context.FileTypeList,
                                  (std::vector<TTextTriple>{{"Demo.$KIND$", "Demo.document", "A document"}}));
                      },
                      {"F00D", "0"});
}

// The If skips the first Create Folder, so header A1 keeps only its start-up "FALSE". Only B2 is
// switched on and passes its path.
TEST(DeferredCommands, ACommandPassedOverStaysOff) {
  TInterpreterHarness harness;
  TScriptLists lists = testing::BuildScriptLists(
      {Set("X", "0"), {"If", {"X", "0", "1"}}, {"Create Folder", {"/opt/a"}}, {"End", {}}, {"Create Folder", {"/opt/b"}}});
  lists.FCommandHeaders = {"A1", "2", "B2", "4"};
  harness.RunLists(lists);
  EXPECT_EQ(harness.Cache.DeferredPropertyList,
            (TList{"AA1", "FALSE", "AB2", "FALSE", "AB2", "TRUE", "PB2_1", "/opt/b"}));
}

// With no headers, the first command raises the header error, which ends the script, so the later
// Set Variable leaves AFTER empty.
TEST(DeferredCommands, WithoutAHeaderTheScriptEnds) {
  TInterpreterHarness harness;
  harness.Run({{"Create Folder", {"/opt/a"}}, Set("AFTER", "ran")});
  EXPECT_EQ(harness.Var("AFTER"), "");
  EXPECT_NE(harness.Output().find("Unable to obtain command headers. Please rebuild your project.\n"),
            std::string::npos)
      << harness.Output();
}

// With cache mode 2, Install Files looks for the revision's marker in the media folder under the
// data folder. Without it, the command raises the incomplete-media error and the script ends. The
// folder appears in the message in "/" form.
TEST(DeferredCommands, CacheMode2NeedsCompleteMedia) {
  TInterpreterHarness harness;
  harness.Cache.CachedProduct.CacheMode = 2;
  TScriptLists lists = testing::BuildScriptLists({{"Install Files", {"a", "MAIN", "/opt/x"}}, Set("AFTER", "ran")});
  lists.FCommandHeaders = {"C1", "0"};
  lists.FMediaFolders[0] = "OFFLINE\\";
  harness.RunLists(lists);
  EXPECT_EQ(harness.Var("AFTER"), "");
  EXPECT_NE(harness.Output().find("The media folder " + harness.State.DataFolder +
                                  "OFFLINE/ is not complete, and making it complete is not available in this "
                                  "version of ScrivetSetup.\n"),
            std::string::npos)
      << harness.Output();

  // A complete folder holds the revision's marker.
  TInterpreterHarness complete;
  complete.Cache.CachedProduct.CacheMode = 2;
  // An empty file named by the revision code is enough to count the folder as complete, so the
  // same lists now run on to AFTER.
  complete.Temp.Write("engine/data/OFFLINE/" + complete.State.RevisionCode, "");
  complete.RunLists(lists);
  EXPECT_EQ(complete.Var("AFTER"), "ran") << complete.Output();
}

// Six characters are taken first and then trimmed: "  ab  cd" gives "  ab  ", then "ab". A shorter
// name such as "Tool" is taken whole.
TEST(DeferredCommands, ShortcutNameEntryTakesSixCharactersTrimmed) {
  EXPECT_EQ(ShortcutNameEntry("Demo Application"), "Demo A~1|Demo Application");
  EXPECT_EQ(ShortcutNameEntry("Tool"), "Tool~1|Tool");
  EXPECT_EQ(ShortcutNameEntry("  ab  cd"), "ab~1|  ab  cd");
}

}  // namespace
}  // namespace setup
