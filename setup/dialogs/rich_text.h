#pragma once

// Rich text as the rich edit shows it, read from RTF at the level the engine supports:
// paragraphs with their alignment, bold, italic, underline, font size and colour. Everything else
// in the file (fonts, pictures, tables, fields) is shown as its plain text or left out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace setup {

struct TRichRun {
  std::string Text;  // process code page
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int HalfPoints = 0;                  // font size in half points; 0: the control's font
  std::optional<std::uint32_t> Colour;  // 0xRRGGBB; nothing: the control's font colour
};

enum class TRichAlignment { Left, Centre, Right, Justify };

struct TRichParagraph {
  std::vector<TRichRun> Runs;
  TRichAlignment Alignment = TRichAlignment::Left;
};

struct TRichDocument {
  std::vector<TRichParagraph> Paragraphs;
  // The paragraphs' texts joined by CR LF.
  std::string PlainText() const;
};

// True when the text starts (after blanks) with "{\rtf".
bool LooksLikeRtf(const std::string& text);

// Reads an RTF document. Characters given as "\'hh" are in the document's code page
// (\ansicpg, default 1252), "\uN" characters are Unicode; the runs' texts end up in the process
// code page. Never throws for malformed input: what cannot be read is left out.
TRichDocument ParseRtf(const std::string& rtf);

}  // namespace setup
