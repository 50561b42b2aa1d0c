/*
 * Checks parsing through Parse, which prepends a program path and joins everything with
 * JoinCommandLine into the raw line a real process would have, so that Rest can be checked against
 * the same arguments.
 */
#include "setup/runtime/command_line.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TCommandLine Parse(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/opt/pkg/setup"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ParseCommandLine(args, JoinCommandLine(argv));
}

TEST(CommandLineTest, SwitchesInAnyCaseWithSlashOrDash) {
  struct Case {
    std::string Arg;
    bool Silent;
    bool Update;
  };
  // The rows that expect false pin that only exact names count: a missing switch character, a
  // longer name, an attached value or a doubled dash leaves both flags unset.
  const Case cases[] = {
      {"/s", true, false},     {"-S", true, false},          {"/QN", true, false},
      {"-qn", true, false},    {"/update", false, true},     {"-UpdateSetup", false, true},
      {"s", false, false},     {"/silent", false, false},    {"/s=1", false, false},
      {"--s", false, false},   {"/updates", false, false},
  };
  for (const Case& c : cases) {
    TCommandLine line = Parse({c.Arg});
    EXPECT_EQ(line.Silent, c.Silent) << c.Arg;
    EXPECT_EQ(line.Update, c.Update) << c.Arg;
  }
}

TEST(CommandLineTest, PrefixOptionsTakeTheArgumentAfterItsFirstThreeCharacters) {
  TCommandLine line = Parse({"/L=/Logs/Setup.TXT", "/m=/media/Pkg.run", "/G=/policy/x", "-p=/data/"});
  EXPECT_EQ(line.LogFile, "/Logs/Setup.TXT");
  EXPECT_EQ(line.PackagePath, "/media/Pkg.run");
  EXPECT_EQ(line.PolicyPath, "/policy/x");
  EXPECT_EQ(line.DataPathOverride, "/data/");
  // The first argument holding the text wins, wherever the text stands in it.
  EXPECT_EQ(Parse({"-l=first", "/l=second"}).LogFile, "first");
  // The text "/l=" stands in the middle of the argument, yet the value still drops the argument's
  // first three characters.
  EXPECT_EQ(Parse({"xx/l=abc"}).LogFile, "l=abc");
  EXPECT_EQ(Parse({"/s"}).LogFile, "");
}

TEST(CommandLineTest, NameValueArguments) {
  // "/x=1" and "-x=1" start with a switch character, and "plain" holds no "=", so none of them
  // adds a variable.
  TCommandLine line = Parse({"a=b=c", "/x=1", "-x=1", "TargetDir=/opt/My App", "plain"});
  EXPECT_EQ(line.Variables, (std::vector<std::string>{"A", "b=c", "TARGETDIR", "/opt/My App"}));
}

TEST(CommandLineTest, AnswerFileSelectsTheHeadlessInterface) {
  // The answer option sets Headless without being taken as a log file and without blocking the
  // "/s" switch.
  TCommandLine line = Parse({"/Answers=/answers/Answers.txt", "/s"});
  EXPECT_TRUE(line.Headless);
  EXPECT_EQ(line.AnswerFile, "/answers/Answers.txt");
  EXPECT_TRUE(line.Silent);
  EXPECT_EQ(line.LogFile, "");
  EXPECT_FALSE(Parse({"/s"}).Headless);
}

TEST(CommandLineTest, RestOfTheRawCommandLine) {
  EXPECT_EQ(CommandLineRest("setup /s A=1"), "/s A=1");
  EXPECT_EQ(CommandLineRest("\"/opt/my setup\" /s"), "/s");
  EXPECT_EQ(CommandLineRest("\"/opt/my setup\""), "");
  EXPECT_EQ(CommandLineRest("setup"), "");
  EXPECT_EQ(JoinCommandLine({"/opt/my setup", "/s", "NAME=a b", ""}), "\"/opt/my setup\" /s \"NAME=a b\" \"\"");
  // JoinCommandLine quotes "T=a b", and Rest keeps those quotes, because Rest is raw text rather
  // than the parsed arguments.
  EXPECT_EQ(Parse({"/s", "T=a b"}).Rest, "/s \"T=a b\"");
}

}  // namespace
}  // namespace setup
