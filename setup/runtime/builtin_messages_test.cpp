/*
 * Checks the message table end to end: a fresh TBuiltInMessages holds the defaults, LoadFile picks
 * one block of a language file, the process-wide functions (Msg, LoadBuiltInMessages, WizardTitle,
 * FormatByteSize) work on shared state, and ExtractLanguageFile cuts a language file off a library
 * image. Each case writes its input through a TempFolder and reads results back only through the
 * public functions. The process table and the wizard title are shared by all tests.
 * ProcessTableUsesTheUserLanguage therefore resets the table, and TitleAndLogo expects the
 * untouched initial title, so no earlier test may call SetWizardTitleValues.
 */
#include "setup/runtime/builtin_messages.h"

#include <gtest/gtest.h>

#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

using testing::FileExists;
using testing::ReadBytes;
using testing::WriteBytes;

// The test environment with paths as "temp / name".
class TempFolder : public testing::TTestEnvironment {
public:
  // Lets a case write temp / "lang.loc" for a path inside the environment's folder; the same
  // object is then passed where an IEnvironment is taken.
  std::string operator/(const std::string& name) const { return Path(name); }
};

// A block of 115 lines "<tag> 1" .. "<tag> 115", each ended by CR LF; `lines` cuts it short.
std::string Block(const std::string& tag, int lines = kMessageCount) {
  std::string text;
  // Every line carries its slot number, so reading slots 1 and 115 shows which block filled which
  // slot; e.g. Block("fr", 3) gives "fr 1\r\nfr 2\r\nfr 3\r\n" and reaches only slots 1 to 3.
  for (int slot = 1; slot <= lines; ++slot) text += tag + " " + std::to_string(slot) + "\r\n";
  return text;
}

// Slot 54 and slots 91 to 111 have empty defaults, and 0 and 116 lie outside 1 .. kMessageCount
// and read as empty instead of failing.
TEST(BuiltInMessagesTest, EnglishDefaults) {
  TBuiltInMessages messages;
  EXPECT_EQ(messages.Text(1),
            "Please install the common controls update from Microsoft before attempting to install this product.");
  EXPECT_EQ(messages.Text(bmRuntimeErrorInInstall), "Runtime error in install: ");
  EXPECT_EQ(messages.Text(bmWizardCaption), "Wendmoor Wizard");
  EXPECT_EQ(messages.Text(bmProxyInformation), " Proxy Information (optional) ");
  EXPECT_EQ(messages.Text(54), "");
  EXPECT_EQ(messages.Text(55), "Locating resource");
  EXPECT_EQ(messages.Text(87), "Accept ranges");
  EXPECT_EQ(messages.Text(bmSelectLanguagePrompt), "Please select the language to use during the installation:");
  EXPECT_EQ(messages.Text(112), "Unable to play Flash movie");
  EXPECT_EQ(messages.Text(115), "Entire feature will be &unavailable");
  for (int slot = 91; slot <= 111; ++slot) EXPECT_EQ(messages.Text(slot), "") << slot;
  EXPECT_EQ(messages.Text(0), "");
  EXPECT_EQ(messages.Text(116), "");
}

TEST(BuiltInMessagesTest, LanguageFileChoosesTheBlock) {
  TempFolder temp;
  struct TCase {
    std::string File, Language, Slot1, Slot115;
  } cases[] = {
      // Only the first block: used whatever the language.
      {Block("first"), "German", "first 1", "first 115"},
      // No block matches: the last one stays.
      {Block("first") + "French\r\n" + Block("fr") + "German\r\n" + Block("de"), "Italian", "de 1", "de 115"},
      // A match stops the reading; names compare ignoring case.
      {Block("first") + "French\r\n" + Block("fr") + "German\r\n" + Block("de"), "FRENCH", "fr 1", "fr 115"},
      {Block("first") + "portugese (brazil)\r\n" + Block("br") + "German\r\n" + Block("de"),
       "Portugese (Brazil)", "br 1", "br 115"},
      // A short block leaves the slots it did not reach as they were.
      {Block("first") + "French\r\n" + Block("fr", 3), "Italian", "fr 1", "first 115"},
      {Block("first", 2), "Italian", "first 1", "Entire feature will be &unavailable"},
      // Lines ended by a lone LF are read as well.
      {"lf 1\nlf 2\n", "English", "lf 1", "Entire feature will be &unavailable"},
  };
  // Each case gets a fresh table, so slots a short file never reaches show the defaults, as in the
  // lone-LF case where slot 115 keeps its default text.
  for (const TCase& c : cases) {
    WriteBytes(temp / "lang.loc", c.File);
    TBuiltInMessages messages;
    // LoadFile returns true whenever the file opens, even when no block matches the language or a
    // block is cut short.
    EXPECT_TRUE(messages.LoadFile(temp, temp / "lang.loc", c.Language));
    EXPECT_EQ(messages.Text(1), c.Slot1) << c.Language;
    EXPECT_EQ(messages.Text(115), c.Slot115) << c.Language;
    // Every block has a line "<tag> 100", yet slot 100 stays empty, because lines for slots 91 to
    // 111 are consumed and discarded.
    EXPECT_EQ(messages.Text(100), "");  // slots 91 to 111 are read and thrown away
  }
  TBuiltInMessages messages;
  // A file that cannot be opened gives false and leaves the defaults, so slot 2 still holds its
  // English text.
  EXPECT_FALSE(messages.LoadFile(temp, temp / "missing.loc", "English"));
  EXPECT_EQ(messages.Text(2), "Setup resource not found");
}

TEST(BuiltInMessagesTest, ProcessTableUsesTheUserLanguage) {
  TempFolder temp;
  // "de_AT.UTF-8" maps to 1031, whose table name "German" selects the "de" block; reading stops
  // there, so the French block after it cannot overwrite anything.
  WriteBytes(temp / "lang.loc", Block("first") + "German\r\n" + Block("de") + "French\r\n" + Block("fr"));
  temp.FakeFacts.UserLocale = "de_AT.UTF-8";
  // The language comes from the user locale of the environment's facts, not from an argument.
  EXPECT_TRUE(LoadBuiltInMessages(temp, temp / "lang.loc"));
  EXPECT_EQ(Msg(bmSetupResourceNotFound), "de 2");
  // Restores the shared table so later tests, such as the process-table FormatByteSize check, see
  // the default units.
  BuiltInMessages().ResetToDefaults();
  EXPECT_EQ(Msg(bmSetupResourceNotFound), "Setup resource not found");
}

TEST(BuiltInMessagesTest, ExtractLanguageFileTakesWhatFollowsTheElfImage) {
  TempFolder temp;
  // The running test binary serves as a real ELF image; appending text to a copy of it builds a
  // library with a language file attached.
  const std::string image = ReadBytes("/proc/self/exe");
  ASSERT_FALSE(image.empty());
  const std::string appended = Block("first") + "German\r\n" + Block("de");

  WriteBytes(temp / "wdm.lib", image + appended);
  EXPECT_TRUE(ExtractLanguageFile(temp, temp / "wdm.lib", temp / "lang.loc"));
  EXPECT_EQ(ReadBytes(temp / "lang.loc"), appended);

  // An image with nothing after it gives false and creates no output file.
  WriteBytes(temp / "plain.lib", image);
  EXPECT_FALSE(ExtractLanguageFile(temp, temp / "plain.lib", temp / "none.loc"));
  EXPECT_FALSE(FileExists(temp / "none.loc"));

  // Text that is not an ELF image and a library that does not exist both give false, and none.loc
  // must still not exist afterwards.
  WriteBytes(temp / "text.lib", "not an image at all");
  EXPECT_FALSE(ExtractLanguageFile(temp, temp / "text.lib", temp / "none.loc"));
  EXPECT_FALSE(ExtractLanguageFile(temp, temp / "missing.lib", temp / "none.loc"));
  EXPECT_FALSE(FileExists(temp / "none.loc"));
}

// Each table name and identifier must map to each other both ways; name lookup ignores case but
// not spelling, so "Portuguese (Brazil)" falls back to 1033, as do unknown and empty names.
TEST(LanguageTableTest, NamesAndIdentifiers) {
  const std::pair<const char*, int> rows[] = {
      {"Arabic", 1025},     {"Catalan", 1027},    {"Chinese (Taiwan)", 1028}, {"Chinese (PRC)", 2052},
      {"Czech", 1029},      {"Danish", 1030},     {"German", 1031},           {"Greek", 1032},
      {"English", 1033},    {"Spanish", 3082},    {"Estonian", 1061},         {"Finnish", 1035},
      {"French", 1036},     {"Hebrew", 1037},     {"Hungarian", 1038},        {"Italian", 1040},
      {"Japanese", 1041},   {"Korean", 1042},     {"Lithuanian", 1063},       {"Latvian", 1062},
      {"Dutch", 1043},      {"Norwegian", 1044},  {"Polish", 1045},           {"Portugese (Brazil)", 1046},
      {"Portugese (Portugal)", 2070}, {"Romanian", 1048}, {"Russian", 1049},  {"Croatian", 1050},
      {"Slovak", 1051},     {"Swedish", 1053},    {"Thai", 1054},             {"Turkish", 1055},
      {"Slovenian", 1060},  {"Vietnamese", 1066}, {"Basque", 1069},
  };
  for (const auto& [name, id] : rows) {
    EXPECT_EQ(LanguageIdOf(name), id) << name;
    EXPECT_EQ(LanguageNameOf(id), name) << id;
  }
  EXPECT_EQ(LanguageIdOf("portugese (brazil)"), 1046);
  EXPECT_EQ(LanguageIdOf("PORTUGESE (BRAZIL)"), 1046);
  EXPECT_EQ(LanguageIdOf("Portuguese (Brazil)"), 1033);  // only the table's spelling
  EXPECT_EQ(LanguageIdOf("Klingon"), 1033);
  EXPECT_EQ(LanguageIdOf(""), 1033);

  // Identifiers outside the table go by their language's English name.
  const std::pair<int, const char*> others[] = {
      {3079, "German"},    // German (Austria)
      {1034, "Spanish"},   // Spanish, traditional sort
      {2068, "Norwegian"}, // Norwegian Nynorsk
      {3084, "French"},    // French (Canada)
      {4100, "English"},   // Chinese (Singapore): "Chinese" is no table name
      {1058, "English"},   // Ukrainian
      {4122, "Croatian"},  // Croatian (Bosnia and Herzegovina)
      {2074, "English"},   // Serbian (Latin) shares Croatian's primary language
      {5146, "English"},   // Bosnian (Latin) too
      {0, "English"},
  };
  // The results are pinned case by case: 4122 gives "Croatian" while 2074 and 5146 give "English",
  // and 0 also gives "English".
  for (const auto& [id, name] : others) EXPECT_EQ(LanguageNameOf(id), name) << id;
}

// A bare "pt" gives 2070 and a bare "zh" gives 2052, "zh_HK" goes with 1028, and "nb" and "nn"
// both give 1044; "C", "POSIX", "C.UTF-8", the empty name and an unlisted language such as "uk_UA"
// give 0.
TEST(LanguageTableTest, LocaleNames) {
  const std::pair<const char*, int> rows[] = {
      {"de_DE.UTF-8", 1031}, {"de_AT", 1031},   {"en_US.UTF-8", 1033}, {"es_ES@euro", 3082},
      {"pt_BR.UTF-8", 1046}, {"pt_PT", 2070},   {"pt", 2070},          {"zh_TW.Big5", 1028},
      {"zh_HK", 1028},       {"zh_CN.GB18030", 2052}, {"zh", 2052},    {"nb_NO", 1044},
      {"nn_NO", 1044},       {"he_IL", 1037},   {"eu_ES", 1069},       {"C", 0},
      {"POSIX", 0},          {"C.UTF-8", 0},    {"", 0},               {"uk_UA", 0},
  };
  for (const auto& [locale, id] : rows) EXPECT_EQ(LanguageIdOfLocaleName(locale), id) << locale;

  testing::TFakeSystemFacts facts;
  // The two locales name different languages, so the results show that UserDefault reads
  // UserLocale (fr_CA gives 1036) and SystemDefault reads SystemLocale (it_IT gives 1040).
  facts.UserLocale = "fr_CA.UTF-8";
  facts.SystemLocale = "it_IT.UTF-8";
  EXPECT_EQ(UserLanguageId(facts, TLocaleScope::UserDefault, TLanguageKind::CurrentLanguage), 1036);
  EXPECT_EQ(UserLanguageId(facts, TLocaleScope::SystemDefault, TLanguageKind::DefaultLanguage), 1040);
}

// An empty title with the logo flag gives an empty caption; the last call restores the initial
// values.
TEST(WizardTitleTest, TitleAndLogo) {
  EXPECT_EQ(WizardTitle(), "Wendmoor Wizard");  // before the interpreter ran
  SetWizardTitleValues("Scrivet", false);
  EXPECT_EQ(WizardTitle(), "Scrivet - Wendmoor Wizard");
  SetWizardTitleValues("Scrivet", true);
  EXPECT_EQ(WizardTitle(), "Scrivet");
  SetWizardTitleValues("", true);
  EXPECT_EQ(WizardTitle(), "");
  SetWizardTitleValues("", false);
  EXPECT_EQ(WizardTitle(), "Wendmoor Wizard");
}

// Counts below 1,048,576 stay in bytes and counts below 1,073,741,824 go to KB, above that MB,
// each divided down and truncated: 1,073,741,823 / 1024 is 1,048,575.99, shown as 1,048,575 KB.
// Negative counts, INT64_MIN included, stay in bytes with the sign before the grouped digits.
TEST(FormatByteSizeTest, UnitsAndSeparators) {
  TBuiltInMessages messages;
  const std::pair<std::int64_t, const char*> rows[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1000, "1,000 bytes"},
      {1048575, "1,048,575 bytes"},
      {1048576, "1,024 KB"},
      {1073741823, "1,048,575 KB"},
      {1073741824, "1,024 MB"},
      {3221225472LL, "3,072 MB"},
      {1099511627776LL, "1,048,576 MB"},
      {-1, "-1 bytes"},
      {-1234567, "-1,234,567 bytes"},
      {INT64_MIN, "-9,223,372,036,854,775,808 bytes"},
  };
  for (const auto& [count, text] : rows) EXPECT_EQ(FormatByteSize(count, messages), text) << count;

  // Changing slot 7 of a local table affects only that table; the overload without a table still
  // reads the process table.
  messages.SetText(bmKB, "KiB");
  EXPECT_EQ(FormatByteSize(2097152, messages), "2,048 KiB");
  EXPECT_EQ(FormatByteSize(999), "999 bytes");  // the process table
}

}  // namespace
}  // namespace setup
