#include "setup/interpreter/commands_text_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "setup/interpreter/test_support.h"
#include "setup/interpreter/text_file_writer.h"

namespace setup {
namespace {

using testing::TCommandSpec;
using testing::TInterpreterHarness;

TCommandSpec Set(const std::string& name, const std::string& value) {
  return {"Set Variable", {name, value}};
}
TCommandSpec Read(const std::string& file) { return {"Read from Text File", {file, "LINE", "EOF"}}; }
TCommandSpec Note(const std::string& name) { return Set(name, "$LINE$|$EOF$"); }

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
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

TEST(ReadFromTextFile, NamesThatDifferInLetterCaseAreDifferentFiles) {
  TInterpreterHarness harness;
  const std::string lower = harness.Temp.Write("three.txt", "one\r\ntwo\r\n");
  const std::string upper = harness.Temp.Write("THREE.TXT", "ONE\r\nTWO\r\n");
  harness.Run({Read(lower), Read(upper), Note("R")});
  EXPECT_EQ(harness.Var("R"), "ONE|FALSE");
}

TEST(WriteToTextFile, AppendsOrInsertsAndClosesTheOpenFile) {
  TInterpreterHarness harness;
  const std::string path = harness.Temp.Write("out.txt", "first\nsecond\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  harness.Run({Set("TOP", "TRUE"),
               Read(path),
               {"Write to Text File", {path, "last", "FALSE"}},
               {"Write to Text File", {path, "top", "$TOP$"}},  // this flag is expanded
               Read(path), Note("R"),
               {"Write to Text File", {harness.Temp.Path() + "new.txt", "only", "FALSE"}}});
  EXPECT_EQ(ReadFile(path), "top\r\nfirst\r\nsecond\r\nlast\r\n");
  EXPECT_EQ(harness.Var("R"), "top|FALSE");
  EXPECT_EQ(ReadFile(harness.Temp.Path() + "new.txt"), "only\r\n");
}

// Lines are appended without reading the file again only while the file stands as the last write
// left it; whatever else happened to it, the next write reads it as a list of lines and saves it
// with CR LF after every line, as every write did before.
TEST(WriteToTextFile, TheFileStaysAListOfLines) {
  testing::TTempFolder folder;
  const std::string path = folder.Path() + "lines.txt";
  TTextFileWriter writer;
  auto append = [&](const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
  };
  writer.Write(path, "a", false);
  writer.Write(path, "b", false);
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\n");
  append("c\n");  // changed by someone else: read again
  writer.Write(path, "d", false);
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\nc\r\nd\r\n");
  writer.Write(path, "e\nf", false);  // a line break inside the text makes two lines once read
  writer.Write(path, "g", false);
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);  // unchanged text, other attributes
  writer.Write(path, "h", false);
  writer.Write(path, "top", true);
  EXPECT_EQ(ReadFile(path), "top\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n");
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary) << "x";  // another file of the same name
  writer.Write(path, "y", false);
  EXPECT_EQ(ReadFile(path), "x\r\ny\r\n");

  // A first line that begins like a byte-order mark does not read back as written.
  const std::string marked = folder.Path() + "marked.txt";
  writer.Write(marked, "\xEF\xBB\xBFz", false);
  writer.Write(marked, "w", false);
  EXPECT_EQ(ReadFile(marked), "z\r\nw\r\n");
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
