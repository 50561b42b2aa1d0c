/*
 * Tests ReadSetupProject on files written to a temporary folder, and tests SplitBars on its own.
 * One file uses every section, faulty files must fail with the exact message, and a table of bar
 * texts pins down the quoting rules.
 */
#include "tools/authoring/setup_project.h"

#include <gtest/gtest.h>

#include "tools/authoring/authoring_error.h"
#include "setup/testing/temp_folder.h"

namespace setup::authoring {
namespace {

const char* const Product = "[Product]\nCode = {6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}\n";

TEST(SetupProjectTest, ReadsEverySection) {
  testing::TTempFolder folder;
  // Starts with a UTF-8 byte order mark and CRLF endings, writes "revision" in lower case to show
  // that keys ignore case, and gives [Paths] an absolute Support folder.
  const std::string file = folder.Write("p.project", std::string("\xEF\xBB\xBF; note\r\n") + Product +
      "Title = \" Padded Title \"\r\nVersion = 2.0\r\nCacheMode = 3\r\nCodePage = 1252\r\nBaseName = install\r\n"
      "revision = {11111111-2222-3333-4444-555555555555}\r\n"
      "[Languages]\nOffer = TRUE\nDefault = German\nFile = lang.loc\n"
      "[Paths]\nScript = s/main.script\nSupport = /abs/support\n"
      "[Build]\nDefaultMedia = DATA\\\n"
      "[Components]\nmain = 10\nDRAV-PREDEF-COMPONENT = 5\n"
      "[Variables]\nLOCMODE = ALL\nX = a = b\nX = second\n"
      "[WebMedia]\nblock1 = secret\n"
      "[Plugins]\nMy Plugin\n"
      "[Files]\nOFFLINE | bin/app | program\n");
  const TSetupProject project = ReadSetupProject(file);
  // This and the Resolve checks below match only because TTempFolder::Path ends in "/", as FFolder
  // does.
  EXPECT_EQ(project.FFolder, folder.Path());
  EXPECT_EQ(project.FProductCode, "{6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}");
  EXPECT_EQ(project.FRevisionCode, "{11111111-2222-3333-4444-555555555555}");
  // The quotes kept the blanks at both ends.
  EXPECT_EQ(project.FTitle, " Padded Title ");
  EXPECT_EQ(project.FVersion, "2.0");
  EXPECT_EQ(project.FCacheMode, "3");
  EXPECT_EQ(project.FCodePage, "1252");
  EXPECT_EQ(project.FBaseName, "install");
  EXPECT_EQ(project.FOfferLanguageChoice, "TRUE");
  EXPECT_EQ(project.FDefaultLanguage, "German");
  EXPECT_EQ(project.Resolve(project.FLanguageFile), folder.Path() + "lang.loc");
  EXPECT_EQ(project.Resolve(project.FScript), folder.Path() + "s/main.script");
  EXPECT_EQ(project.Resolve(project.FSupportFolder), "/abs/support");
  // Data was not set, so the default stays.
  EXPECT_EQ(project.FDataFolder, "data");
  EXPECT_EQ(project.FDefaultMedia, "DATA\\");
  // Component names come back upper-cased, in file order.
  EXPECT_EQ(project.FComponents, (TNameValueList{{"MAIN", "10"}, {"DRAV-PREDEF-COMPONENT", "5"}}));
  // Both X rows are kept, and only the first "=" splits "X = a = b".
  EXPECT_EQ(project.FCompilerVariables, (TNameValueList{{"LOCMODE", "ALL"}, {"X", "a = b"}, {"X", "second"}}));
  EXPECT_EQ(project.FWebMedia, (TNameValueList{{"block1", "secret"}}));
  EXPECT_EQ(project.FPluginCommands, std::vector<std::string>{"My Plugin"});
  ASSERT_EQ(project.FFiles.size(), 1u);
  EXPECT_EQ(project.FFiles[0].FRoot, "OFFLINE");
  EXPECT_EQ(project.FFiles[0].FPath, "bin/app");
  EXPECT_EQ(project.FFiles[0].FFolder, "program");
}

// Messages with a line number come from single lines; the last four cases fail whole-file checks
// and carry only the file name.
TEST(SetupProjectTest, ProblemsNameTheLine) {
  const struct {
    std::string Text;
    const char* Message;
  } cases[] = {
      {"Title = x\n", "p.project:1: Text before the first section"},
      {"[Product\n", "p.project:1: Missing \"]\" after the section name"},
      {"[Produce]\n", "p.project:1: Unknown section [Produce]"},
      {std::string(Product) + "Titel = x\n", "p.project:3: Unknown name \"Titel\" in [product]"},
      {std::string(Product) + "just text\n", "p.project:3: Expected \"name = value\""},
      {std::string(Product) + "Title = \"open\n", "p.project:3: Missing closing quote"},
      {std::string(Product) + "[Components]\nA = big\n", "p.project:4: The size of component A is not a number"},
      {std::string(Product) + "[Files]\nOFFLINE | x\n", "p.project:4: A file row is \"root | path | folder\""},
      {"[Product]\nTitle = x\n", "p.project: The product code is missing: add \"Code = {GUID}\" to [Product]"},
      {"[Product]\nCode = 1234\n", "p.project: The product code 1234 is not a GUID in braces"},
      {std::string(Product) + "CodePage = utf8\n", "p.project: CodePage is not a number"},
      {std::string(Product) + "BaseName = a/b\n", "p.project: BaseName must be a plain file name"},
  };
  // A fresh folder for each case, so each file holds only its own text.
  for (const auto& c : cases) {
    testing::TTempFolder folder;
    try {
      ReadSetupProject(folder.Write("p.project", c.Text));
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EAuthoringError& error) {
      EXPECT_STREQ(error.what(), c.Message);
    }
  }
  testing::TTempFolder folder;
  // A file that does not exist also fails with EAuthoringError.
  EXPECT_THROW(ReadSetupProject(folder.Path() + "missing.project"), EAuthoringError);
}

// An empty "where" is passed because no message text is compared here.
TEST(SplitBarsTest, SplitsOutsideQuotes) {
  const struct {
    const char* Text;
    std::vector<std::string> Parts;
  } cases[] = {
      {" a | b |c", {"a", "b", "c"}},
      {"a||", {"a", "", ""}},
      {"", {""}},
      // A part that is one quoted text loses its quotes and keeps blanks and bars.
      {"\"x | y\" | \" padded \" | \"say \"\"hi\"\"\"", {"x | y", " padded ", "say \"hi\""}},
      {"\"$\" | \"\"", {"$", ""}},
      // Any other part is kept as written; bars between its quotes stay in it.
      {"\"1\" = \"1\" and \"a\" < \"b\" | R", {"\"1\" = \"1\" and \"a\" < \"b\"", "R"}},
      {"(\"a|b\" = \"x\") or \"say \"\"hi\"\"\" > \"\" | R", {"(\"a|b\" = \"x\") or \"say \"\"hi\"\"\" > \"\"", "R"}},
      {"\"a\" b", {"\"a\" b"}},
      // A quote that is never closed after the start of a part is an ordinary character.
      {"3.5\" disk | x", {"3.5\" disk", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitBars(c.Text, ""), c.Parts) << c.Text;
  // The second part opens a quote that never closes.
  EXPECT_THROW(SplitBars("a | \"open", "x: "), EAuthoringError);
}

}  // namespace
}  // namespace setup::authoring
