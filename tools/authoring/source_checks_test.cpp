/*
 * Tests CheckScriptSource on scripts run through ParseScriptSource, with a project that lists the
 * plug-in "My Plugin". Each table pairs a script with the first expected message, or an empty text
 * when it must pass. The tables cover unknown names, block structure and the rules for deferred
 * commands.
 */
#include "tools/authoring/source_checks.h"

#include <gtest/gtest.h>

#include "tools/authoring/authoring_error.h"

namespace setup::authoring {
namespace {

// Returns the first problem's message, or "" when the script passes, so an empty expectation means
// accepted.
std::string Problem(const std::string& script) {
  TSetupProject project;
  project.FPluginCommands = {"My Plugin"};
  try {
    CheckScriptSource(ParseScriptSource(script, "s.script"), project, "s.script");
  } catch (const EAuthoringError& error) {
    return error.what();
  }
  return "";
}

// Matching is case-sensitive for schema and plug-in names alike, and the suggestion may be a
// plug-in.
TEST(SourceChecksTest, UnknownNamesAreRefusedWithTheNearestName) {
  const struct {
    const char* Script;
    const char* Problem;
  } cases[] = {
      {"Set Variable | A | 1\nSet variable | B | 2\n",
       "s.script:2: Unknown command \"Set variable\"; did you mean \"Set Variable\"?"},
      {"\n\nWrte to Text File | notes.txt | y | FALSE\n",
       "s.script:3: Unknown command \"Wrte to Text File\"; did you mean \"Write to Text File\"?"},
      {"Frobnicate | x\n", "s.script:1: Unknown command \"Frobnicate\""},
      {"my plugin | x | lib.so\n", "s.script:1: Unknown command \"my plugin\"; did you mean \"My Plugin\"?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Problem(c.Script), c.Problem) << c.Script;
  // Plug-in commands of the project and disabled lines pass.
  EXPECT_EQ(Problem("My Plugin | params | lib.so\n// Frobnicate | x\nComment | note\n"), "");
}

// In the last case the disabled End is ignored, so the first enabled End closes If B and the
// second Else belongs to If A.
TEST(SourceChecksTest, BlockStructure) {
  const struct {
    const char* Script;
    const char* Problem;
  } cases[] = {
      {"Set Variable | A | 1\nElse\n", "s.script:2: Else without If"},
      {"Else If | A | 0 | 1\n", "s.script:1: Else If without If"},
      {"Wizard Loop\n  Else\nEnd\n", "s.script:2: Else without If"},
      {"If | A | 0 | 1\nElse\nElse\nEnd\n", "s.script:3: Else after Else"},
      {"If | A | 0 | 1\nElse\nElse If | A | 0 | 2\nEnd\n", "s.script:3: Else If after Else"},
      {"End\nIf | A | 0 | 1\n", "s.script:1: End without If or Wizard Loop"},
      {"If | A | 0 | 1\nEnd\nEnd\n", "s.script:3: End without If or Wizard Loop"},
      {"If | A | 0 | 1\nIf | B | 0 | 1\nEnd\n", "s.script:1: If without End"},
      {"Wizard Loop\nDisplay Dialog | Welcome\n", "s.script:1: Wizard Loop without End"},
      {"If | A | 0 | 1\nLabel | Inner\nEnd\n",
       "s.script:2: LABEL statements cannot be nested inside loops/conditionals"},
      // Disabled lines do not count; nested chains keep their own Else.
      {"If | A | 0 | 1\n// End\nIf | B | 0 | 1\nElse\nEnd\nElse\nEnd\nLabel | After\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Problem(c.Script), c.Problem) << c.Script;
}

// Numbers and choices are checked only when written literally, so "$" parameters pass, and
// trailing empty ones are not counted. The schema gives Install Files three parameters, so a
// fourth is refused.
TEST(SourceChecksTest, ParametersOfDeferredCommands) {
  const struct {
    const char* Script;
    const char* Problem;
  } cases[] = {
      {"Write Registry | 2 | Software\\X | Name | Data | REG_SZ\n", ""},
      {"Write Registry | $ROOT$ | Software\\X | Name | $DATA$ | $TYPE$\n", ""},
      {"Write Registry | 7 | Software\\X | Name | Data | REG_SZ\n",
       "s.script:1: Write Registry: parameter 1 must be a number from 0 to 4, not \"7\""},
      {"Write Registry | HKLM | Software\\X | Name | Data | REG_SZ\n",
       "s.script:1: Write Registry: parameter 1 must be a number from 0 to 4, not \"HKLM\""},
      {"Write Registry | 1 | Software\\X | Name | Data | REG_TEXT\n",
       "s.script:1: Write Registry: parameter 5 must be one of REG_SZ REG_EXPAND_SZ REG_DWORD REG_QWORD "
       "REG_BINARY REG_MULTI_SZ, not \"REG_TEXT\""},
      {"Create Folder | /opt/x | extra\n", "s.script:1: Create Folder has no parameter 2"},
      {"Create Folder | /opt/x | | \n", ""},
      {"Edit INI File | /etc/x.ini | 3 | TRUE | S | K | V\n",
       "s.script:1: Edit INI File: parameter 2 must be a number from 0 to 2, not \"3\""},
      {"Control Service | cups | 1 | 2 | TRUE\n", ""},
      {"Install Files | program | MAIN | $TARGETDIR$ | x\n", "s.script:1: Install Files has no parameter 4"},
      // Commands whose parameters are not all known, and commands that do not act later, are not
      // counted.
      {"Install Assembly | a | b | c | d\nSet Variable | A | 1 | 2 | 3\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Problem(c.Script), c.Problem) << c.Script;
}

}  // namespace
}  // namespace setup::authoring
