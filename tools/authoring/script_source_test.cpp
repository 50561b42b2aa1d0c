/*
 * Checks ParseScriptSource two ways. A mixed script with notes, blank lines, three kinds of line
 * ending, a disabled line, bracketed attributes and quoted parameters must give the expected
 * commands. Single faulty lines must throw EAuthoringError with the exact "file:line: problem"
 * text.
 */
#include "tools/authoring/script_source.h"

#include <gtest/gtest.h>

#include "tools/authoring/authoring_error.h"

namespace setup::authoring {
namespace {

TEST(ScriptSourceTest, ReadsCommandsParametersFlagsAndLines) {
  const std::vector<TSourceCommand> commands = ParseScriptSource(
      "; note\r\n"
      "# another note\r\n"
      "\r\n"
      "Set Variable | TARGETDIR | /opt/app\r\n"
      "    End\n"
      "// MessageBox | Debug | \"a | b\"\n"
      "[media=OFFLINE\\, header=c886d00] Install Files | program | MAIN | $TARGETDIR$\r"
      "//[media=] Install Files | x\n"
      "Set Variable | PRICE | \"$\" |\n",
      "setup.script");
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_EQ(commands[0].FName, "Set Variable");
  EXPECT_EQ(commands[0].FParameters, (std::vector<std::string>{"TARGETDIR", "/opt/app"}));
  EXPECT_EQ(commands[0].FLine, 3);
  EXPECT_FALSE(commands[0].FDisabled);
  EXPECT_EQ(commands[1].FName, "End");
  EXPECT_TRUE(commands[1].FParameters.empty());
  EXPECT_EQ(commands[2].FName, "MessageBox");
  EXPECT_TRUE(commands[2].FDisabled);
  // The quoted "a | b" stays one parameter, bar included, and the leading "//" leaves no slash in
  // the name.
  EXPECT_EQ(commands[2].FParameters, (std::vector<std::string>{"Debug", "a | b"}));
  EXPECT_EQ(commands[3].FName, "Install Files");
  EXPECT_TRUE(commands[3].FMediaGiven);
  EXPECT_EQ(commands[3].FMediaFolder, "OFFLINE\\");
  // The header comes back upper-cased, and the media folder keeps its trailing backslash.
  EXPECT_EQ(commands[3].FHeader, "C886D00");
  EXPECT_EQ(commands[3].FLine, 6);
  EXPECT_TRUE(commands[4].FDisabled);
  EXPECT_TRUE(commands[4].FMediaGiven);
  // An empty "[media=]" still counts as given, unlike a line without the attribute.
  EXPECT_EQ(commands[4].FMediaFolder, "");
  // The trailing bar gives an empty third parameter, and the quoted "$" gives a bare dollar sign.
  EXPECT_EQ(commands[5].FParameters, (std::vector<std::string>{"PRICE", "$", ""}));
  EXPECT_EQ(commands[5].FLine, 8);
}

TEST(ScriptSourceTest, ProblemsNameTheLine) {
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"| a | b", "s.script:1: Missing command name"},
      {"\n[media=x Install Files", "s.script:2: Missing \"]\" after the attributes"},
      {"[meda=x] Install Files", "s.script:1: Unknown attribute \"meda\""},
      {"[header=XYZ] Install Files", "s.script:1: A header is one to eight hexadecimal digits"},
      {"[header=123456789] Install Files", "s.script:1: A header is one to eight hexadecimal digits"},
      {"Set Variable | A | \"unclosed", "s.script:1: Missing closing quote"},
      {"Set Variable | A | $DOLLAR$", "s.script:1: A parameter cannot be exactly $DOLLAR$; write \"$\" instead"},
  };
  for (const auto& c : cases) {
    try {
      ParseScriptSource(c.Text, "s.script");
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EAuthoringError& error) {
      EXPECT_STREQ(error.what(), c.Message);
    }
  }
}

}  // namespace
}  // namespace setup::authoring
