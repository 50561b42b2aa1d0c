/*
 * Serializes the compiled script lists into the payload text, and stores web media passwords in a
 * lightly hidden form. TPayloadText accumulates the sections in order, ending each line with CR LF
 * and each list with a "$" line, and refuses texts that would break that framing. WritePayload
 * feeds it sections 1 to 20 in a fixed order. It then converts the whole text from the source code
 * page into the payload's code page, first checking that the framing bytes survive and afterwards
 * that nothing was lost.
 */
#include "tools/authoring/payload_writer.h"

#include "setup/script/code_page.h"
#include "tools/authoring/authoring_error.h"

namespace setup::authoring {

namespace {

class TPayloadText {
public:
  void Line(const std::string& text, int section) {
    // A line break inside a text would split it into two lines when read back, shifting every
    // later section.
    if (text.find_first_of("\r\n") != std::string::npos)
      throw EAuthoringError("Section " + std::to_string(section) + ": a text holds a line break: " + text);
    FText += text;
    FText += "\r\n";
  }
  void List(const TStringList& lines, int section) {
    for (const std::string& line : lines) {
      // A lone "$" marks the end of a list, so such a line would end the list early.
      if (line == "$")
        throw EAuthoringError("Section " + std::to_string(section) + ": a line cannot be exactly \"$\"");
      Line(line, section);
    }
    FText += "$\r\n";
  }
  void Parameters(const TStringList& lines) {
    for (const std::string& line : lines) {
      // A "$" parameter is written as "$DOLLAR$", so a literal "$DOLLAR$" could not be told from
      // an escaped "$"; both reserved spellings are refused.
      if (line == "$DOLLAR$" || line == "$WILD_DOLLAR$")
        throw EAuthoringError("A parameter cannot be exactly " + line);
      Line(line == "$" ? "$DOLLAR$" : line, 3);
    }
    FText += "$\r\n";
  }
  const std::string& Text() const { return FText; }

private:
  std::string FText;
};

}  // namespace

std::string WritePayload(const TScriptLists& lists, const std::string& textCodePage) {
  TPayloadText payload;
  payload.List(lists.FCommandNames, 1);
  payload.List(lists.FCommandIds, 2);
  payload.Parameters(lists.FParameterBlock);
  payload.List(lists.FFlags, 4);
  payload.Line(lists.FProductCode, 5);
  payload.Line(lists.FTitle, 6);
  payload.List(lists.FPluginCommands, 7);
  // Section 8 is six single lines in this fixed order, with no "$" terminator.
  for (const std::string* line : {&lists.FPublisher, &lists.FContact, &lists.FHelpLink, &lists.FUpdateInfoLink,
                                  &lists.FComments, &lists.FDisplayVersion})
    payload.Line(*line, 8);
  payload.List(lists.FWebMediaTable, 9);
  payload.List(lists.FMediaFolders, 10);
  payload.Line(lists.FCacheMode, 11);
  payload.List(lists.FComponentTable, 12);
  payload.Line(lists.FRevisionCode, 13);
  payload.List(lists.FFileTable, 14);
  payload.Line(lists.FOfferLanguageChoice, 15);
  payload.Line(lists.FDefaultLanguage, 16);
  payload.List(lists.FCommandHeaders, 17);
  payload.List(lists.FCompilerVariables, 18);
  payload.Line(lists.FCodePage, 19);
  payload.List(lists.FLineMap, 20);

  const std::string process = CodeSetOf(textCodePage);
  const std::string target = CodeSetOf(lists.FCodePage);
  std::string converted;
  try {
    // The engine finds lines and section ends before it knows the code page: CR, LF, "$" and
    // the digits of section 19 must stay single ASCII bytes (no UTF-16, no EBCDIC).
    const std::string structure = "$0123456789\r\n";
    // Converting the framing characters and comparing them shows whether the target code page
    // keeps them as the same single bytes.
    if (ConvertCodePage(structure, process, target) != structure)
      throw EAuthoringError("Code page " + lists.FCodePage +
                            " cannot carry the setup script: it does not keep ASCII as it is; choose another CodePage");
    converted = ConvertCodePage(payload.Text(), process, target);
    // Converting back to the source code page catches characters that the target replaced or
    // dropped.
    if (ConvertCodePage(converted, target, process) != payload.Text())
      throw EAuthoringError("The script holds characters that code page " + lists.FCodePage +
                            " cannot represent; choose another CodePage");
  } catch (const ESetupError& error) {
    // Conversion failures are passed on with the same message as an authoring error.
    throw EAuthoringError(error.what());
  }
  return converted;
}

std::string StoredPassword(const std::string& password) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : password) {
    hex += Digits[c & 0x0F];
    hex += Digits[c >> 4];
  }
  for (std::size_t i = 0; i < hex.size(); ++i) {
    // Worked case: "a" is byte 0x61, written low digit first as "16", and position 1 turns '6'
    // into '7', so the stored form is "17".
    const unsigned char stored = static_cast<unsigned char>(hex[i]) ^ static_cast<unsigned char>(i % 256);
    // Every stored byte is checked, so whether a password fails depends on the XOR at each
    // position: up to 24 bytes (48 stored characters) always pass, and longer ones can fail.
    if (stored == '\r' || stored == '\n' || stored == 0 || stored > 127)
      throw EAuthoringError("A web media password this long cannot be stored in the payload; use at most 24 characters");
    hex[i] = static_cast<char>(stored);
  }
  return hex;
}

}  // namespace setup::authoring
