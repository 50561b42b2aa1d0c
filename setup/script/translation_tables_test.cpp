#include "setup/script/translation_tables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace setup {
namespace {

class TranslationTablesTest : public ::testing::Test {
protected:
  TranslationTablesTest() {
    char pattern[] = "/tmp/translations.XXXXXX";
    FFolder = std::string(mkdtemp(pattern)) + "/";
  }
  ~TranslationTablesTest() override { std::filesystem::remove_all(FFolder); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(FFolder + name, std::ios::binary) << bytes;
  }
  std::string FFolder;
};

TEST_F(TranslationTablesTest, ReadsTheFourListsInTheirEncodings) {
  setenv("SCRIVET_CODEPAGE", "UTF-8", 1);
  Write("translations.Map", "{A}\r\n{A}\r\nOkButton");
  Write("translations.Original", "Welcome\nNext\rOK\r\n");
  Write("translations.German", "\xEF\xBB\xBFWillkommen\r\nWeiter\r\nOK\r\n");
  Write("translations.French", std::string("\xFF\xFE" "B\0i\0e\0n\0v\0e\0n\0u\0e\0\r\0\n\0", 22));
  Write("setup.mtx", "\r\n\r\nwelcome.dfm\r\n");
  const TTranslationTables german = LoadTranslationTables(FFolder, "German", "setup", "1252");
  EXPECT_EQ(german.FMap, (TStringList{"{A}", "{A}", "OkButton"}));
  EXPECT_EQ(german.FOriginal, (TStringList{"Welcome", "Next", "OK"}));
  EXPECT_EQ(german.FTranslated, (TStringList{"Willkommen", "Weiter", "OK"}));
  EXPECT_EQ(german.FDialogFiles, (TStringList{"", "", "welcome.dfm"}));
  EXPECT_EQ(LoadTranslationTables(FFolder, "French", "setup", "1252").FTranslated, TStringList{"Bienvenue"});
  Write("translations.Spanish", "Se\xF1or\r\n");
  EXPECT_EQ(LoadTranslationTables(FFolder, "Spanish", "setup", "1252").FTranslated, TStringList{"Se\xC3\xB1or"});
  EXPECT_TRUE(LoadTranslationTables(FFolder, "Italian", "other", "1252").FTranslated.empty());
  unsetenv("SCRIVET_CODEPAGE");
}

}  // namespace
}  // namespace setup
