/*
 * Checks that LoadTranslationTables reads each list in its own encoding and line-break style. The
 * process code page is forced to UTF-8 so the converted bytes can be compared with literal
 * strings.
 */
#include "setup/script/translation_tables.h"

#include <gtest/gtest.h>

#include "setup/testing/code_page_override.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

class TranslationTablesTest : public ::testing::Test {
protected:
  void Write(const std::string& name, const std::string& bytes) { FEnvironment.Temp.Write(name, bytes); }
  TTranslationTables Load(const std::string& language, const std::string& baseName) {
    return LoadTranslationTables(FEnvironment, FFolder, language, baseName, "1252");
  }
  testing::TTestEnvironment FEnvironment;
  // Declared after FEnvironment, so it is initialised from an environment that already exists.
  const std::string FFolder = FEnvironment.Temp.Path();
};

TEST_F(TranslationTablesTest, ReadsTheFourListsInTheirEncodings) {
  testing::TCodePageOverride codePage("UTF-8");
  // The last line has no line break and still counts as a line.
  Write("translations.Map", "{A}\r\n{A}\r\nOkButton");
  Write("translations.Original", "Welcome\nNext\rOK\r\n");
  Write("translations.German", "\xEF\xBB\xBFWillkommen\r\nWeiter\r\nOK\r\n");
  // The explicit length of 22 keeps the embedded NULs. The UTF-16LE mark selects the decoding, and
  // the final CR LF yields no empty trailing line.
  Write("translations.French", std::string("\xFF\xFE" "B\0i\0e\0n\0v\0e\0n\0u\0e\0\r\0\n\0", 22));
  // Leading empty lines are kept as empty entries.
  Write("setup.mtx", "\r\n\r\nwelcome.dfm\r\n");
  const TTranslationTables german = Load("German", "setup");
  EXPECT_EQ(german.FMap, (TStringList{"{A}", "{A}", "OkButton"}));
  EXPECT_EQ(german.FOriginal, (TStringList{"Welcome", "Next", "OK"}));
  EXPECT_EQ(german.FTranslated, (TStringList{"Willkommen", "Weiter", "OK"}));
  EXPECT_EQ(german.FDialogFiles, (TStringList{"", "", "welcome.dfm"}));
  EXPECT_EQ(Load("French", "setup").FTranslated, TStringList{"Bienvenue"});
  Write("translations.Spanish", "Se\xF1or\r\n");
  // With no mark, the "1252" code page applies, and byte F1 arrives as the UTF-8 pair C3 B1.
  EXPECT_EQ(Load("Spanish", "setup").FTranslated, TStringList{"Se\xC3\xB1or"});
  // Missing files give empty lists, not an error.
  EXPECT_TRUE(Load("Italian", "other").FTranslated.empty());
}

}  // namespace
}  // namespace setup
