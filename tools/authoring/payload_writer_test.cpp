/*
 * Tests the payload writer against the engine's reader, and the password encoding against a
 * decoder written here. SampleLists fills every section, including UTF-8 texts outside ASCII and a
 * parameter that is exactly "$". Reading the written payload back therefore shows that both the
 * escaping and the code page conversion can be undone. Further cases check each refusal: line
 * breaks, list lines of "$", reserved parameter spellings, characters missing from code page 1252,
 * and code pages that do not keep ASCII bytes.
 */
#include "tools/authoring/payload_writer.h"

#include <gtest/gtest.h>


#include "setup/script/payload_reader.h"
#include "setup/testing/code_page_override.h"
#include "tools/authoring/authoring_error.h"

namespace setup::authoring {
namespace {

TScriptLists SampleLists() {
  TScriptLists lists;
  lists.FCommandNames = {"Set Variable", "End"};
  lists.FCommandIds = {"{A}", "{B}"};
  // The lone "$" exercises the $DOLLAR$ escape, and the UTF-8 word exercises conversion into code
  // page 1252.
  lists.FParameterBlock = {"{A}", "PRICE", "$", "Caf\xC3\xA9"};
  lists.FFlags = {"", "C"};
  lists.FProductCode = "{P}";
  lists.FTitle = "D\xC3\xA9mo";
  lists.FPluginCommands = {"Plug"};
  lists.FPublisher = "Pub";
  lists.FContact = "Con";
  lists.FHelpLink = "Help";
  lists.FUpdateInfoLink = "Upd";
  lists.FComments = "Com";
  lists.FDisplayVersion = "1.0";
  // The table holds the stored form, which must pass through the payload unchanged.
  lists.FWebMediaTable = {"block", StoredPassword("pw")};
  lists.FMediaFolders = {"OFFLINE\\", ""};
  lists.FCacheMode = "2";
  lists.FComponentTable = {"DRAV-PREDEF-COMPONENT", "0"};
  lists.FRevisionCode = "{R}";
  lists.FFileTable = {"OFFLINE", "a", "b"};
  lists.FOfferLanguageChoice = "TRUE";
  lists.FDefaultLanguage = "English";
  lists.FCommandHeaders = {"C886D00", "0"};
  lists.FCompilerVariables = {"LOCMODE", "ALL"};
  lists.FCodePage = "1252";
  lists.FLineMap = {"setup.script*3", "setup.script*9"};
  return lists;
}

TEST(PayloadWriterTest, WhatIsWrittenReadsBackInTheCodePage) {
  const TScriptLists lists = SampleLists();
  const std::string payload = WritePayload(lists, "UTF-8");
  // In code page 1252 the two-byte UTF-8 character becomes one byte, and the "$" parameter appears
  // escaped just before it.
  EXPECT_NE(payload.find("\r\n$DOLLAR$\r\nCaf\xE9\r\n"), std::string::npos);
  // Section 20 is a list, so the payload ends with its "$" line.
  EXPECT_EQ(payload.substr(payload.size() - 3), "$\r\n");

  const TScriptLists back = [&] {
    // The override makes the reader convert back into UTF-8 so that texts compare equal to the
    // source lists; it lasts only until the lambda returns.
    testing::TCodePageOverride codePage("UTF-8");
    return LoadPayload(payload);
  }();
  EXPECT_EQ(back.FCommandNames, lists.FCommandNames);
  EXPECT_EQ(back.FParameterBlock, lists.FParameterBlock);
  EXPECT_EQ(back.FFlags, lists.FFlags);
  EXPECT_EQ(back.FTitle, lists.FTitle);
  EXPECT_EQ(back.FWebMediaTable, lists.FWebMediaTable);
  EXPECT_EQ(back.FDisplayVersion, "1.0");
  EXPECT_EQ(back.FCommandHeaders, lists.FCommandHeaders);
  EXPECT_EQ(back.FLineMap, lists.FLineMap);
}

TEST(PayloadWriterTest, RefusesWhatThePayloadCannotCarry) {
  TScriptLists lists = SampleLists();
  lists.FTitle = "Two\r\nLines";
  EXPECT_THROW(WritePayload(lists), EAuthoringError);
  lists = SampleLists();
  // A "$" line in an ordinary list is refused, unlike in the parameter block, which escapes it.
  lists.FCompilerVariables = {"A", "$"};
  EXPECT_THROW(WritePayload(lists), EAuthoringError);
  lists = SampleLists();
  lists.FParameterBlock.push_back("$WILD_DOLLAR$");
  EXPECT_THROW(WritePayload(lists), EAuthoringError);
  lists = SampleLists();
  lists.FTitle = "\xE4\xB8\xAD";  // not in code page 1252
  try {
    WritePayload(lists);
    FAIL() << "lossy conversion accepted";
  } catch (const EAuthoringError& error) {
    EXPECT_STREQ(error.what(), "The script holds characters that code page 1252 cannot represent; choose another CodePage");
  }
  for (const char* codePage : {"1200", "1201", "IBM037"}) {  // UTF-16 and EBCDIC: the engine could not find the lines
    lists = SampleLists();
    lists.FCodePage = codePage;
    try {
      WritePayload(lists);
      ADD_FAILURE() << "code page " << codePage << " accepted";
    } catch (const EAuthoringError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Code page ") + codePage +
                                               " cannot carry the setup script: it does not keep ASCII as it is; "
                                               "choose another CodePage");
    }
  }
}

// The engine's reading of a stored password: XOR with the position, then hexadecimal pairs with
// the second character as the high digit.
std::string DecodeStoredPassword(const std::string& stored) {
  std::string hex;
  // Undoing the XOR with each position first leaves the plain hexadecimal digit pairs.
  for (std::size_t i = 0; i < stored.size(); ++i)
    hex += static_cast<char>(static_cast<unsigned char>(stored[i]) ^ (i % 256));
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  std::string password;
  // The condition i + 1 < size keeps a trailing odd digit from being read.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    password += static_cast<char>(digit(hex[i]) + 16 * digit(hex[i + 1]));
  return password;
}

TEST(StoredPasswordTest, TheEngineReadsThePasswordBack) {
  // Covers the empty password, bytes above 127 and the 24-byte maximum.
  for (const std::string password : {"", "a", "Open Sesame", "p\xC3\xA4ss", "123456789012345678901234"})
    EXPECT_EQ(DecodeStoredPassword(StoredPassword(password)), password) << password;
  // Worked case: "a" is byte 0x61, written "16", and position 1 XORs the '6' with 1.
  EXPECT_EQ(StoredPassword("a"), std::string("1") + static_cast<char>('6' ^ 1));
  // Forty bytes give eighty stored characters, beyond the 48 that always encode cleanly.
  EXPECT_THROW(StoredPassword(std::string(40, 'z')), EAuthoringError);
}

}  // namespace
}  // namespace setup::authoring
