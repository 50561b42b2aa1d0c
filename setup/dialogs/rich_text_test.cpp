/*
 * Checks the RTF reader through Describe, which writes each paragraph as P and its alignment
 * index, followed by bracketed runs with b, i and u flags, the half-point size and the decimal
 * colour. One test covers character formats, colour lookup, code-page and Unicode characters, and
 * paragraph breaks. The other feeds in truncated, unbalanced and oversized input and expects no
 * exception.
 */
#include "setup/dialogs/rich_text.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

std::string Describe(const TRichDocument& document) {
  std::string text;
  for (const TRichParagraph& paragraph : document.Paragraphs) {
    text += "P" + std::to_string(static_cast<int>(paragraph.Alignment)) + ":";
    for (const TRichRun& run : paragraph.Runs) {
      text += "[" + run.Text;
      if (run.Bold) text += "|b";
      if (run.Italic) text += "|i";
      if (run.Underline) text += "|u";
      if (run.HalfPoints) text += "|" + std::to_string(run.HalfPoints);
      if (run.Colour) text += "|#" + std::to_string(*run.Colour);
      text += "]";
    }
    text += "\n";
  }
  return text;
}

TEST(RichText, ReadsParagraphsAndCharacterFormats) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;}"
      "{\\*\\generator Writer;}\\viewkind4\\pard\\qc\\b\\fs28 Licence\\b0\\fs20\\par\n"
      "\\pard Read \\i carefully\\i0 , then \\ul accept\\ulnone .\\par\n"
      "{\\cf1 Caf\\'e9 \\u8364?}\\line tab\\tab end}";
  EXPECT_EQ(Describe(ParseRtf(rtf)),
            "P1:[Licence|b|28]\n"
            "P0:[Read |20][carefully|i|20][, then |20][accept|u|20][.|20]\n"
            "P0:[Caf\xC3\xA9 \xE2\x82\xAC|20|#16711680]\n"
            "P0:[tab\tend|20]\n");
  EXPECT_EQ(ParseRtf(rtf).PlainText(), "Licence\r\nRead carefully, then accept.\r\nCaf\xC3\xA9 \xE2\x82\xAC\r\ntab\tend");
}

TEST(RichText, SurvivesBrokenInput) {
  EXPECT_TRUE(LooksLikeRtf("  {\\rtf1 x}"));
  EXPECT_FALSE(LooksLikeRtf("plain {\\rtf1"));
  // \bin99999 runs past the end of the text and stops there, and an empty string yields a single
  // empty paragraph.
  for (const char* broken : {"{\\rtf1 {{{{", "{\\rtf1 \\'", "{\\rtf1 \\u", "}}}}", "{\\rtf1 \\bin99999 x}", ""}) {
    EXPECT_NO_THROW(ParseRtf(broken)) << broken;
  }
  EXPECT_EQ(ParseRtf("{\\rtf1 a}}} b").PlainText(), "a");
  // A code page the machine does not know reads as the default one.
  EXPECT_EQ(ParseRtf("{\\rtf1\\ansicpg12 caf\\'e9}").PlainText(), "caf\xC3\xA9");
}

}  // namespace
}  // namespace setup
