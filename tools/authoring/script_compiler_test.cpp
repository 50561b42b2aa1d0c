/*
 * Checks that CompileScript places headers, media folders, the line map, the password table and
 * the component table where the engine expects them. It also checks that ValidateCompiledScript
 * reports engine validation failures against one-based source lines.
 */
#include "tools/authoring/script_compiler.h"

#include <gtest/gtest.h>

#include "tools/authoring/authoring_error.h"
#include "tools/authoring/payload_writer.h"

namespace setup::authoring {
namespace {

TEST(ScriptCompilerTest, GivesHeadersAndMediaWhereTheEngineNeedsThem) {
  TSetupProject project;
  project.FProductCode = "{6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}";
  project.FPluginCommands = {"My Plugin"};
  project.FWebMedia = {{"web1", "pw"}};
  // Commands by index: 0 a deferred registry write, 1 disabled, 2 with an explicit header, 3 a
  // file install, 4 a plug-in, 5 a file install with its own media.
  const std::vector<TSourceCommand> commands = ParseScriptSource(
      "Write Registry | HKLM | Software\\X\n"
      "// Create Folder | /opt/x\n"
      "[header=ABC] Set Variable | A | 1\n"
      "Install Files | a | b | /opt\n"
      "My Plugin | params | lib.so\n"
      "[media=WEB1\\] Install Files | a | b | /opt\n",
      "s.script");
  TFreshIdentity identities;
  const TScriptLists lists = CompileScript(project, commands, "dir/s.script", identities);
  const TSetupScript script(lists);
  EXPECT_EQ(script.CommandHeader(0).size(), 7u);
  EXPECT_EQ(script.CommandHeader(1), "");  // disabled
  EXPECT_EQ(script.CommandHeader(2), "ABC");
  EXPECT_EQ(script.CommandHeader(3).size(), 7u);
  // The two generated headers differ because the commands' names and parameters differ.
  EXPECT_NE(script.CommandHeader(0), script.CommandHeader(3));
  EXPECT_EQ(lists.FMediaFolders, (TStringList{"", "", "", "OFFLINE\\", "OFFLINE\\", "WEB1\\"}));
  // Line map entries use the script path given to CompileScript and zero-based lines.
  EXPECT_EQ(lists.FLineMap[5], "dir/s.script*5");
  EXPECT_EQ(lists.FWebMediaTable[0], "web1");
  EXPECT_EQ(lists.FWebMediaTable[1], StoredPassword("pw"));
  // With no components in the project, only the predefined one appears, with size "0".
  EXPECT_EQ(lists.FComponentTable, (TStringList{"DRAV-PREDEF-COMPONENT", "0"}));

  const std::vector<TSourceCommand> twice =
      ParseScriptSource("[header=ABC] Set Variable | A | 1\n[header=abc] End\n", "s.script");
  EXPECT_THROW(CompileScript(project, twice, "s.script", identities), EAuthoringError);
}

TEST(ScriptCompilerTest, ValidationProblemsNameTheSourceLine) {
  TSetupProject project;
  TFreshIdentity identities;
  const struct {
    const char* Script;
    const char* Message;
  } cases[] = {
      {"Set Variable | A | 1\n\nGoTo Label | Nowhere\n", "s.script:3: LABEL undefined: Nowhere"},
      {"If | A | 0 | 1\n", "s.script: Insufficient END statements"},
      {"Evaluate Expression | (1 = | R\n",
       "s.script:1: Syntax error in expression. Please review the help topic \"Evaluate Expression\" for the "
       "correct syntax."},
  };
  for (const auto& c : cases) {
    const std::vector<TSourceCommand> commands = ParseScriptSource(c.Script, "s.script");
    const TScriptLists lists = CompileScript(project, commands, "s.script", identities);
    try {
      ValidateCompiledScript(lists, commands, "s.script");
      ADD_FAILURE() << "accepted: " << c.Script;
    } catch (const EAuthoringError& error) {
      EXPECT_STREQ(error.what(), c.Message);
    }
  }
  // This script is accepted although the GoTo writes the label in another case.
  const std::vector<TSourceCommand> good = ParseScriptSource("Label | A\nGoTo Label | a\n", "s.script");
  EXPECT_NO_THROW(ValidateCompiledScript(CompileScript(project, good, "s.script", identities), good, "s.script"));
}

}  // namespace
}  // namespace setup::authoring
