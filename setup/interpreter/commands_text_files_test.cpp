#include "setup/interpreter/commands_text_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "setup/interpreter/test_support.h"
#include "setup/interpreter/text_file_writer.h"
#include "setup/testing/file_helpers.h"

namespace setup {
namespace {

using testing::FileExists;
using testing::FolderNames;
using testing::ReadBytes;
using testing::TCommandSpec;
using testing::TInterpreterHarness;

TCommandSpec Set(const std::string& name, const std::string& value) {
  return {"Set Variable", {name, value}};
}
TCommandSpec Read(const std::string& file) { return {"Read from Text File", {file, "LINE", "EOF"}}; }
TCommandSpec Note(const std::string& name) { return Set(name, "$LINE$|$EOF$"); }

TCommandSpec WriteLine(const std::string& file, const std::string& line, const std::string& atTop = "FALSE") {
  return {"Write to Text File", {file, line, atTop}};
}

TEST(ReadFromTextFile, LineByLineThenFromTheStartAgain) {
  TInterpreterHarness harness;
  const std::string path = harness.Temp.Write("three.txt", "one\r\ntwo\nthree\r\n");
  harness.Run({Read(path), Note("R1"), Read(path), Note("R2"), Read(path), Note("R3"), Read(path),
               Note("R4")});
  EXPECT_EQ(harness.Var("R1"), "one|FALSE");
  EXPECT_EQ(harness.Var("R2"), "two|FALSE");
  EXPECT_EQ(harness.Var("R3"), "three|TRUE");
  EXPECT_EQ(harness.Var("R4"), "one|FALSE");
}

TEST(ReadFromTextFile, MissingFileReadsAsAtItsEnd) {
  TInterpreterHarness harness;
  harness.Run({Set("LINE", "kept"), Read(harness.Temp.Path() + "missing.txt"), Note("R")});
  EXPECT_EQ(harness.Var("R"), "kept|TRUE");
}

TEST(ReadFromTextFile, EmptyFileLeavesTheLineUntouched) {
  TInterpreterHarness harness;
  const std::string path = harness.Temp.Write("empty.txt", "");
  harness.Run({Set("LINE", "kept"), Read(path), Note("R")});
  EXPECT_EQ(harness.Var("R"), "kept|TRUE");
}

TEST(ReadFromTextFile, ReadAllJoinsTheRemainingLines) {
  TInterpreterHarness harness;
  const std::string path = harness.Temp.Write("all.txt", "\xEF\xBB\xBFone\r\ntwo\r\nthree");
  harness.Run({Set("FILE", path), Read("$FILE$"), Read("#READALL\\$FILE$")});
  EXPECT_EQ(harness.Variables.GetValue("LINE"), "two$NEWLINE$three");
  EXPECT_EQ(harness.Variables.GetValue("EOF"), "TRUE");
}

TEST(ReadFromTextFile, AnotherFileClosesTheFirst) {
  TInterpreterHarness harness;
  const std::string a = harness.Temp.Write("a.txt", "a1\r\na2\r\n");
  const std::string b = harness.Temp.Write("b.txt", "b1\r\nb2\r\n");
  harness.Run({Read(a), Read(b), Read(a), Note("R")});
  EXPECT_EQ(harness.Var("R"), "a1|FALSE");
}

TEST(WriteToTextFile, AppendsOrInsertsAndClosesTheOpenFile) {
  TInterpreterHarness harness;
  const std::string path = harness.Temp.Write("out.txt", "first\nsecond\n");
  ASSERT_TRUE(harness.Environment.SetPermissions(path, 0440).Ok());
  harness.Run({Set("TOP", "TRUE"),
               Read(path),
               {"Write to Text File", {path, "last", "FALSE"}},
               {"Write to Text File", {path, "top", "$TOP$"}},  // this flag is expanded
               Read(path), Note("R"),
               {"Write to Text File", {harness.Temp.Path() + "new.txt", "only", "FALSE"}}});
  EXPECT_EQ(ReadBytes(path), "top\r\nfirst\r\nsecond\r\nlast\r\n");
  EXPECT_EQ(harness.Var("R"), "top|FALSE");
  EXPECT_EQ(ReadBytes(harness.Temp.Path() + "new.txt"), "only\r\n");
  // The saved file keeps its permissions, writable by its owner now.
  EXPECT_EQ(harness.Environment.FileInfo(path, true).Permissions, 0640u);
}

// Lines are appended without reading the file again only while the file stands as the last write
// left it; whatever else happened to it, the next write reads it as a list of lines and saves it
// with CR LF after every line, as every write did before.
TEST(WriteToTextFile, TheFileStaysAListOfLines) {
  testing::TTestEnvironment environment;
  const std::string path = environment.Path("lines.txt");
  TTextFileWriter writer;
  auto write = [&](const std::string& line, bool atTop) {
    ASSERT_TRUE(writer.Write(environment, path, line, atTop).Ok());
  };
  write("a", false);
  write("b", false);
  EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
  ASSERT_TRUE(environment.AppendFile(path, "c\n").Ok());  // changed by someone else: read again
  write("d", false);
  EXPECT_EQ(ReadBytes(path), "a\r\nb\r\nc\r\nd\r\n");
  write("e\nf", false);  // a line break inside the text makes two lines once read
  write("g", false);
  EXPECT_EQ(ReadBytes(path), "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n");
  ASSERT_TRUE(environment.SetPermissions(path, 0400).Ok());  // unchanged text, other attributes
  write("h", false);
  write("top", true);
  EXPECT_EQ(ReadBytes(path), "top\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n");
  ASSERT_TRUE(environment.RemoveFile(path).Ok());
  environment.Temp.Write("lines.txt", "x");  // another file of the same name
  write("y", false);
  EXPECT_EQ(ReadBytes(path), "x\r\ny\r\n");

  // A first line that begins like a byte-order mark does not read back as written.
  const std::string marked = environment.Path("marked.txt");
  ASSERT_TRUE(writer.Write(environment, marked, "\xEF\xBB\xBFz", false).Ok());
  ASSERT_TRUE(writer.Write(environment, marked, "w", false).Ok());
  EXPECT_EQ(ReadBytes(marked), "z\r\nw\r\n");
  for (const std::string& name : FolderNames(environment.Root()))
    EXPECT_EQ(name.find(".saving"), std::string::npos) << "a temporary file is left: " << name;
}

// Saving replaces the file in one step: a link keeps pointing at the file it named, which gets
// the new text.
TEST(WriteToTextFile, ALinkStaysALink) {
  testing::TTestEnvironment environment;
  const std::string target = environment.Temp.Write("data/real.txt", "old\r\n");
  const std::string link = environment.Path("link.txt");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  TTextFileWriter writer;
  ASSERT_TRUE(writer.Write(environment, link, "new", true).Ok());
  ASSERT_TRUE(writer.Write(environment, link, "last", false).Ok());
  EXPECT_EQ(environment.FileInfo(link, false).Kind, TFileKind::Link);
  EXPECT_EQ(ReadBytes(target), "new\r\nold\r\nlast\r\n");
  EXPECT_EQ(FolderNames(environment.Path("data")), std::vector<std::string>{"real.txt"});
}

// A file that is there but cannot be read is not taken for an empty one: it stays as it is.
TEST(WriteToTextFile, AFileThatCannotBeReadIsLeftAlone) {
  class TUnreadable : public TEnvironmentWrapper {
  public:
    using TEnvironmentWrapper::TEnvironmentWrapper;
    TStatus ReadFile(const std::string& path, std::string&) override {
      return TStatus::Error(TStatusCode::AccessDenied, "Cannot read " + path + ": Permission denied");
    }
  };
  testing::TTestEnvironment environment;
  TUnreadable unreadable(environment);
  const std::string path = environment.Temp.Write("secret.txt", "keep\n");
  TTextFileWriter writer;
  const TStatus status = writer.Write(unreadable, path, "line", false);
  EXPECT_EQ(status.Message(), "Cannot read " + path + ": Permission denied");
  EXPECT_EQ(ReadBytes(path), "keep\n");
}

// A full disk while Write to Text File saves, in a real run: the file keeps its old bytes (a
// rewrite replaces it in one step, an appended line goes whole or not at all), no temporary file is
// left, the script goes on without a run-time error, and the setup log names the file and why.
TEST(WriteToTextFile, AFullDiskLeavesTheFileAsItWasAndIsLogged) {
  const struct {
    const char* Name;
    const char* Before;  // the file's bytes before the run; null: no file
    std::vector<std::pair<const char*, const char*>> Writes;  // line, at the top
    int WritesBeforeFull;
    const char* After;      // null: no file
    bool RefusedTemporary;  // the refused write was the temporary file of a rewrite
  } cases[] = {
      {"insertion at the top", "first\r\nsecond\n", {{"top", "TRUE"}}, 0, "first\r\nsecond\n", true},
      {"rewrite of a file changed by others", "first\n", {{"last", "FALSE"}}, 0, "first\n", true},
      {"appended line", nullptr, {{"a", "FALSE"}, {"b", "FALSE"}}, 1, "a\r\n", false},
      {"new file", nullptr, {{"a", "FALSE"}}, 0, nullptr, false},
  };
  for (const auto& c : cases) {
    TInterpreterHarness harness;
    const std::string folder = harness.Temp.Folder("out");
    const std::string path = folder + "notes.txt";
    if (c.Before != nullptr) harness.Temp.Write("out/notes.txt", c.Before);
    const std::string log = harness.Temp.Path() + "setup.log";
    harness.State.LogFileName = log;
    harness.Log.SetFile(log);
    harness.Faults.WritesBeforeDiskFull = c.WritesBeforeFull;
    std::vector<TCommandSpec> script;
    for (const auto& [line, atTop] : c.Writes) script.push_back(WriteLine(path, line, atTop));
    script.push_back(Set("AFTER", "ran"));

    const TRunResult result = harness.Run(script);

    EXPECT_EQ(result.ExitCode, 0) << c.Name;
    EXPECT_EQ(harness.Var("AFTER"), "ran") << c.Name;
    EXPECT_EQ(harness.Output().find("Runtime error"), std::string::npos) << c.Name;
    if (c.After != nullptr) {
      EXPECT_EQ(ReadBytes(path), c.After) << c.Name;
      EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"notes.txt"}) << c.Name;
    } else {
      EXPECT_TRUE(FolderNames(folder).empty()) << c.Name;
    }
    const std::string refused = c.RefusedTemporary ? path + ".saving" : path;
    EXPECT_EQ(harness.Faults.Refused(), std::vector<std::string>{refused}) << c.Name;
    const std::string line = "    Write to Text File left " + path + " as it was: Cannot write " + refused +
                             ": No space left on device\r\n";
    EXPECT_NE(ReadBytes(log).find(line), std::string::npos) << c.Name << "\n" << ReadBytes(log);
  }
}

TEST(GetIniFileSettings, ReadsTheValueOfSectionAndKey) {
  TInterpreterHarness harness;
  const std::string path =
      harness.Temp.Write("app.ini", "[Other]\r\nPort=1\r\n[ Server ]\r\n  port = \"8080\" \r\nname=x\r\n");
  harness.Run({{"Get INI File Settings", {"R1", path, "server", "PORT"}},
               {"Get INI File Settings", {"R2", path, "Server", "missing"}},
               {"Get INI File Settings", {"R3", path, "", "Port"}},
               {"Get INI File Settings", {"R4", harness.Temp.Path() + "none.ini", "A", "B"}}});
  EXPECT_EQ(harness.Var("R1"), "8080");
  EXPECT_EQ(harness.Var("R2"), "");
  EXPECT_EQ(harness.Var("R3"), "");
  EXPECT_EQ(harness.Var("R4"), "");
  EXPECT_TRUE(harness.Variables.Exists("R4"));
}

TEST(FileSystemPath, SeparatorsAndNetworkPaths) {
  EXPECT_EQ(FileSystemPathOf("C:\\Dir\\\\Sub"), "C:/Dir/Sub");
  EXPECT_EQ(FileSystemPathOf("/opt//demo/"), "/opt/demo/");
  EXPECT_EQ(FileSystemPathOf("\\\\server\\share"), "//server/share");
}

}  // namespace
}  // namespace setup
