/*
 * Tests payload parsing and loading: every section of a sample payload, bare LF line ends, code
 * page conversion between payload and process, and the error text for a payload cut at several
 * points or with an uneven section. It also tests reading a payload appended to a copy of the test
 * executable. Each test fixes the process code page with TCodePageOverride for its scope, since
 * LoadPayload converts to it.
 */
#include "setup/script/payload_reader.h"

#include <gtest/gtest.h>

#include "setup/testing/code_page_override.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

using testing::TCodePageOverride;

// Every line, the last one too, gets CR LF, so the damaged-payload test can cut after the n-th
// "\r\n" and always land on a line boundary.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A payload of two commands with a distinct value in every section.
std::string SamplePayload(const std::string& codePage = "1252", const std::string& title = "Demo Product") {
  return Lines({
      "Set Variable", "Comment", "$",                                          // 1
      "{11111111-1111-1111-1111-111111111111}",
      "{22222222-2222-2222-2222-222222222222}", "$",                           // 2
      "{11111111-1111-1111-1111-111111111111}", "PRICE", "$DOLLAR$", "$WILD_DOLLAR$", "$$",
      "{22222222-2222-2222-2222-222222222222}", "old text", "$",               // 3
      "", "C", "$",                                                            // 4
      "{AAAAAAAA-0000-0000-0000-000000000001}",                                // 5
      title,                                                                   // 6
      "Plugin Command", "$",                                                   // 7
      "Example Ltd", "support@example.org", "https://example.org/help",
      "https://example.org/update", "No comment", "1.2.3",                     // 8
      "webblock", "4142", "$",                                                 // 9
      "OFFLINE\\", "", "$",                                                    // 10
      "2",                                                                     // 11
      "DRAV-PREDEF-COMPONENT", "0", "MAIN", "1024", "$",                       // 12
      "{BBBBBBBB-0000-0000-0000-000000000002}",                                // 13
      "OFFLINE", "bin\\app.exe", "program", "$",                               // 14
      "TRUE",                                                                  // 15
      "English",                                                               // 16
      "C886D00", "0", "$",                                                     // 17
      "TITLE", "Demo", "LOCMODE", "NEWONLY", "$",                              // 18
      codePage,                                                                // 19
      "C:\\Proj\\Main.src*0", "C:\\Proj\\Main.src*4", "$",                     // 20
  });
}

TEST(PayloadReaderTest, ReadsEverySection) {
  TCodePageOverride override("1252");
  const TScriptLists lists = LoadPayload(SamplePayload());
  EXPECT_EQ(lists.FCommandNames, (TStringList{"Set Variable", "Comment"}));
  EXPECT_EQ(lists.FCommandIds, (TStringList{"{11111111-1111-1111-1111-111111111111}",
                                            "{22222222-2222-2222-2222-222222222222}"}));
  // Both escapes read back as "$" while "$$" stays, and the list does not end at them, because
  // only an exact "$" line terminates a section.
  EXPECT_EQ(lists.FParameterBlock,
            (TStringList{"{11111111-1111-1111-1111-111111111111}", "PRICE", "$", "$", "$$",
                         "{22222222-2222-2222-2222-222222222222}", "old text"}));
  EXPECT_EQ(lists.FFlags, (TStringList{"", "C"}));
  EXPECT_EQ(lists.FProductCode, "{AAAAAAAA-0000-0000-0000-000000000001}");
  EXPECT_EQ(lists.FTitle, "Demo Product");
  EXPECT_EQ(lists.FPluginCommands, TStringList{"Plugin Command"});
  EXPECT_EQ(lists.FPublisher, "Example Ltd");
  EXPECT_EQ(lists.FContact, "support@example.org");
  EXPECT_EQ(lists.FHelpLink, "https://example.org/help");
  EXPECT_EQ(lists.FUpdateInfoLink, "https://example.org/update");
  EXPECT_EQ(lists.FComments, "No comment");
  EXPECT_EQ(lists.FDisplayVersion, "1.2.3");
  EXPECT_EQ(lists.FWebMediaTable, (TStringList{"webblock", "4142"}));
  // The empty second line shows that an empty line inside a list is kept as an entry, not skipped.
  EXPECT_EQ(lists.FMediaFolders, (TStringList{"OFFLINE\\", ""}));
  EXPECT_EQ(lists.FCacheMode, "2");
  // CacheModeValue parses section 11's text "2"; a non-decimal text would give 0.
  EXPECT_EQ(lists.CacheModeValue(), 2);
  EXPECT_EQ(lists.FComponentTable, (TStringList{"DRAV-PREDEF-COMPONENT", "0", "MAIN", "1024"}));
  EXPECT_EQ(lists.FRevisionCode, "{BBBBBBBB-0000-0000-0000-000000000002}");
  EXPECT_EQ(lists.FFileTable, (TStringList{"OFFLINE", "bin\\app.exe", "program"}));
  EXPECT_EQ(lists.FOfferLanguageChoice, "TRUE");
  EXPECT_EQ(lists.FDefaultLanguage, "English");
  EXPECT_EQ(lists.FCommandHeaders, (TStringList{"C886D00", "0"}));
  EXPECT_EQ(lists.FCompilerVariables, (TStringList{"TITLE", "Demo", "LOCMODE", "NEWONLY"}));
  EXPECT_EQ(lists.FCodePage, "1252");
  EXPECT_EQ(lists.FLineMap, (TStringList{"C:\\Proj\\Main.src*0", "C:\\Proj\\Main.src*4"}));
}

TEST(PayloadReaderTest, AcceptsBareLineFeeds) {
  TCodePageOverride override("1252");
  std::string payload = SamplePayload();
  std::string bare;
  for (char c : payload)
    if (c != '\r') bare += c;
  // Section 20 is read last, so equal line maps mean every earlier section boundary was found the
  // same way without CR.
  EXPECT_EQ(LoadPayload(bare).FLineMap, LoadPayload(payload).FLineMap);
}

TEST(PayloadReaderTest, ConvertsThePayloadCodePageToTheProcessCodePage) {
  {
    TCodePageOverride override("UTF-8");
    // The payload says 1252 while the process uses UTF-8, so the title must come back re-encoded
    // while section 19 still reads "1252".
    const TScriptLists lists = LoadPayload(SamplePayload("1252", "Caf\xE9 \x80"));
    EXPECT_EQ(lists.FTitle, "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(lists.FCodePage, "1252");
  }
  {
    TCodePageOverride override("1252");
    // The reverse direction; the expected title ends in "?" where the source's last character has
    // no counterpart in the target.
    EXPECT_EQ(LoadPayload(SamplePayload("65001", "Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD")).FTitle, "Caf\xE9 \x80 ?");
  }
  {
    TCodePageOverride override("UTF-8");
    // A code page number that cannot be used must surface as ESetupError instead of leaving the
    // text unconverted.
    EXPECT_THROW(LoadPayload(SamplePayload("99999")), ESetupError);
  }
}

TEST(PayloadReaderTest, DamagedPayloadsAreReportedBySection) {
  TCodePageOverride override("1252");
  const std::string full = SamplePayload();
  // Cut after the n-th line: the message names the section that is incomplete.
  struct TCase {
    int Lines;
    const char* Message;
  } cases[] = {
      {0, "The setup script is damaged: section 1 has no end"},
      {5, "The setup script is damaged: section 2 has no end"},
      {8, "The setup script is damaged: section 3 has no end"},
      {17, "The setup script is damaged: section 5 is missing"},
      {23, "The setup script is damaged: section 8 is missing"},
      {57, "The setup script is damaged: section 20 has no end"},
  };
  // Cut points traced on SamplePayload: 5 lines stop inside section 2, 8 inside section 3, 17
  // right after section 4's "$" so section 5 is absent, 23 after section 8's second line, 57 one
  // line before section 20's "$".
  for (const TCase& c : cases) {
    std::size_t at = 0;
    // Each step moves past the next CR LF, so substr keeps the first n whole lines; n = 0 gives an
    // empty payload.
    for (int i = 0; i < c.Lines; ++i) at = full.find("\r\n", at) + 2;
    try {
      LoadPayload(full.substr(0, at));
      ADD_FAILURE() << "no error after " << c.Lines << " lines";
    } catch (const ESetupError& error) {
      EXPECT_STREQ(error.what(), c.Message) << c.Lines;
    }
  }
  std::string uneven = full;
  // Removing "C\r\n" leaves section 4 with only the empty flag line before "$", one line for two
  // commands. Matching the preceding "\r\n" keeps the cut on a line boundary.
  uneven.replace(uneven.find("\r\nC\r\n$") + 2, 3, "");  // section 4 loses a line
  try {
    LoadPayload(uneven);
    ADD_FAILURE() << "no error for an uneven section";
  } catch (const ESetupError& error) {
    EXPECT_STREQ(error.what(), "The setup script is damaged: section 4 has 1 lines for 2 commands");
  }
}

// An engine is a copy of this test program, with or without a payload behind its image.
class PayloadFileTest : public ::testing::Test {
protected:
  // ASSERT_TRUE returns from Append only, so the calling test goes on after a failed append.
  void Append(const std::string& bytes) { ASSERT_TRUE(FEnvironment.AppendFile(FEngine, bytes).Ok()); }

  testing::TTestEnvironment FEnvironment;
  const std::string FFolder = FEnvironment.Temp.Path();
  // The engine is a byte copy of the running test binary, an ELF file, written into the temporary
  // folder.
  const std::string FEngine = FEnvironment.Temp.Write("engine", testing::ReadBytes("/proc/self/exe"));
};

TEST_F(PayloadFileTest, ReadsWhatIsAppendedAfterTheImage) {
  TCodePageOverride override("1252");
  // Before anything is appended the image fills the whole file, so the payload is empty rather
  // than an error.
  EXPECT_EQ(ReadAppendedPayload(FEnvironment, FEngine), "");
  try {
    LoadPayloadFromExecutable(FEnvironment, FEngine);
    FAIL() << "an engine without payload loaded";
  } catch (const ENoPayload& error) {
    // ENoPayload's constructor fixes this message.
    EXPECT_STREQ(error.what(), "For internal use only");
  }
  Append(SamplePayload());
  // Appended bytes come back unchanged, and the next line shows that they also parse.
  EXPECT_EQ(ReadAppendedPayload(FEnvironment, FEngine), SamplePayload());
  EXPECT_EQ(LoadPayloadFromExecutable(FEnvironment, FEngine).FTitle, "Demo Product");
}

TEST_F(PayloadFileTest, ANonElfFileIsAnError) {
  const std::string text = FEnvironment.Temp.Write("text", "not an executable");
  // Both the non-ELF file and the missing path must throw instead of returning an empty payload,
  // which would read as nothing appended.
  EXPECT_THROW(ReadAppendedPayload(FEnvironment, text), ESetupError);
  EXPECT_THROW(ReadAppendedPayload(FEnvironment, FFolder + "missing"), ESetupError);
}

}  // namespace
}  // namespace setup
