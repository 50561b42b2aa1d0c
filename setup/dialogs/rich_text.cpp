/*
 * Parses RTF in one forward pass. Read walks the text one character at a time, pushes a copy of
 * TCharacterState at each '{' and restores it at '}', and passes each control word to ControlWord
 * and then Apply. Text passes through three stages: code-page bytes wait in FBytes, Unicode is
 * gathered as UTF-8 in FUtf8, and FlushText turns the result into a run on the last paragraph.
 * Every format change, group end and paragraph break flushes first, so each run carries one set of
 * attributes. Colour table entries collect in FColours and are looked up by their \cf index when a
 * run is flushed.
 */
#include "setup/dialogs/rich_text.h"

#include <algorithm>
#include <cstdlib>

#include "setup/runtime/setup_error.h"
#include "setup/script/code_page.h"

namespace setup {
namespace {

// Groups nested deeper than this are consumed whole by SkipGroup, so the state stack cannot grow
// past this depth.
constexpr int kMaxGroupDepth = 256;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct TCharacterState {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int HalfPoints = 0;
  int ColourIndex = 0;
  int UnicodeSkip = 1;
  bool Skip = false;        // inside a destination whose text is not shown
  bool ColourTable = false;  // inside {\colortbl ...}
  bool FontTable = false;
};

// Destinations whose text is not part of the document.
bool IsHiddenDestination(const std::string& word) {
  static const char* const kHidden[] = {
      "fonttbl", "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr", "headerf", "footerl",
      "footerr", "footerf", "object", "datafield", "themedata", "colorschememapping", "latentstyles",
      "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "filetbl", "revtbl", "pgdsctbl",
      "fldinst", "bkmkstart", "bkmkend", "field_inst", "mmathPr", "shppict", "nonshppict", "footnote",
      "annotation", "comment", "author", "operator", "title", "subject", "keywords"};
  for (const char* hidden : kHidden)
    if (word == hidden) return true;
  return false;
}

class TRtfReader {
public:
  explicit TRtfReader(const std::string& rtf) : FText(rtf) {}

  // Starting with one empty paragraph keeps Paragraphs.back() valid for FlushText and the
  // alignment words, since the only removal at the end needs more than one paragraph.
  TRichDocument Read() {
    FDocument.Paragraphs.emplace_back();
    std::vector<TCharacterState> stack;
    TCharacterState state;
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      if (c == '{') {
        ++FPos;
        // At the depth limit the group and all its nested braces are consumed without pushing any
        // state.
        if (stack.size() >= kMaxGroupDepth) {
          SkipGroup();
          continue;
        }
        stack.push_back(state);
        if (FText.compare(FPos, 2, "\\*") == 0) {
          state.Skip = true;
          FPos += 2;
        }
      } else if (c == '}') {
        ++FPos;
        // An unmatched '}' ends the parse, so the test's "a}}} b" gives only "a".
        if (stack.empty()) break;
        // Flushing before the state is restored gives the group's text the group's own formatting.
        FlushText(state);
        state = stack.back();
        stack.pop_back();
      } else if (c == '\\') {
        ControlWord(state);
      } else if (c == '\r' || c == '\n') {
        ++FPos;
      } else {
        // In the colour table ';' closes an entry, and every other character is dropped.
        if (state.ColourTable) {
          if (c == ';') EndColour();
        } else if (!state.Skip && !state.FontTable) {
          AddByte(state, c);
        }
        ++FPos;
      }
    }
    FlushText(state);
    // A final \par leaves an empty last paragraph, which is removed; a document with a single
    // empty paragraph keeps it.
    if (FDocument.Paragraphs.size() > 1 && FDocument.Paragraphs.back().Runs.empty()) FDocument.Paragraphs.pop_back();
    return std::move(FDocument);
  }

private:
  // Runs through the matching '}' of a group whose '{' is already consumed. A backslash skips the
  // next character, so '\{' and '\}' leave the depth alone.
  void SkipGroup() {
    int depth = 1;
    while (FPos < FText.size() && depth > 0) {
      const char c = FText[FPos++];
      if (c == '\\' && FPos < FText.size()) {
        ++FPos;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}') {
        --depth;
      }
    }
  }

  void ControlWord(TCharacterState& state) {
    ++FPos;  // the backslash
    if (FPos >= FText.size()) return;
    const char c = FText[FPos];
    if (!IsLetter(c)) {
      ++FPos;
      // In hidden or table text a control symbol is dropped; for '\'hh' the two hex digits are
      // skipped too, so they are not read as text.
      if (state.Skip || state.FontTable || state.ColourTable) {
        if (c == '\'') FPos = std::min(FText.size(), FPos + 2);
        return;
      }
      switch (c) {
        case '\'': {
          // Both hex digits must exist and be valid; otherwise only the "\'" is dropped and what
          // follows is read as plain text. Example: \'e9 adds the byte 0xE9, which is converted
          // later from the document's code page.
          const int high = FPos < FText.size() ? HexValue(FText[FPos]) : -1;
          const int low = FPos + 1 < FText.size() ? HexValue(FText[FPos + 1]) : -1;
          if (high >= 0 && low >= 0) {
            AddByte(state, static_cast<char>(high * 16 + low));
            FPos += 2;
          }
          return;
        }
        case '\\':
        case '{':
        case '}': AddByte(state, c); return;
        case '~': AddCode(state, 0xA0); return;
        case '_': AddCode(state, 0x2011); return;
        // A backslash before a line break starts a new paragraph, just as \par does.
        case '\r':
        case '\n': NewParagraph(state); return;
        default: return;  // "\-" optional hyphen, "\*" handled at the group, others ignored
      }
    }
    // Only the first 32 letters are kept and the remaining letters are skipped, so an overlong
    // word matches nothing and the stored string stays small.
    std::string word;
    while (FPos < FText.size() && IsLetter(FText[FPos]) && word.size() < 32) word += FText[FPos++];
    while (FPos < FText.size() && IsLetter(FText[FPos])) ++FPos;
    bool hasNumber = false;
    long number = 0;
    bool negative = false;
    if (FPos < FText.size() && FText[FPos] == '-') {
      negative = true;
      ++FPos;
    }
    while (FPos < FText.size() && IsDigit(FText[FPos])) {
      // Once the value reaches 100,000,000 further digits are read but not added, so it stays
      // below 1,000,000,000.
      if (number < 100000000) number = number * 10 + (FText[FPos] - '0');
      hasNumber = true;
      ++FPos;
    }
    if (negative) number = -number;
    // A single space after a control word is its delimiter and is not part of the text.
    if (FPos < FText.size() && FText[FPos] == ' ') ++FPos;
    Apply(state, word, hasNumber, number);
  }

  void Apply(TCharacterState& state, const std::string& word, bool hasNumber, long number) {
    // \binN skips N bytes of binary data, stopping at the text's end; a negative N skips nothing.
    if (word == "bin") {
      FPos = std::min(FText.size(), FPos + static_cast<std::size_t>(std::max(0L, number)));
      return;
    }
    // Skip keeps the table's own text out of the document while its entries are collected.
    if (word == "colortbl") {
      state.ColourTable = true;
      state.Skip = true;
      FColourPending = false;
      return;
    }
    // \red, \green and \blue each set one byte of FColour, clamped to 0..255; any other word still
    // marks the entry as pending. Example: \red255\green0\blue0 gives 0xFF0000, which is 16711680.
    if (state.ColourTable) {
      const auto part = static_cast<std::uint32_t>(std::clamp(number, 0L, 255L));
      if (word == "red") FColour = (FColour & 0x00FFFF) | (part << 16);
      if (word == "green") FColour = (FColour & 0xFF00FF) | (part << 8);
      if (word == "blue") FColour = (FColour & 0xFFFF00) | part;
      FColourPending = true;
      return;
    }
    if (word == "fonttbl") {
      state.FontTable = true;
      return;
    }
    if (IsHiddenDestination(word)) {
      state.Skip = true;
      return;
    }
    if (word == "ansicpg" && hasNumber) {
      // A code page the machine cannot convert leaves the default one.
      try {
        // A trial conversion of an empty string tests the number before it replaces FCodePage.
        ConvertCodePage(std::string(), std::to_string(number), "65001");
        FCodePage = std::to_string(number);
      } catch (const ESetupError&) {
      }
      return;
    }
    if (word == "uc") {
      // The fallback count is clamped to 0..8.
      state.UnicodeSkip = static_cast<int>(std::clamp(number, 0L, 8L));
      return;
    }
    // Every word below changes visible text or format, so none of them applies inside hidden or
    // font-table text.
    if (state.Skip || state.FontTable) return;
    // A toggle word with no number or a nonzero one turns its format on, so \b turns bold on and
    // \b0 turns it off.
    const bool on = !hasNumber || number != 0;
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
      NewParagraph(state);
    } else if (word == "pard") {
      FlushText(state);
      FDocument.Paragraphs.back().Alignment = TRichAlignment::Left;
    } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
      FlushText(state);
      // \qc, \qr and \qj set centre, right and justify, and \ql sets left.
      FDocument.Paragraphs.back().Alignment = word == "qc"   ? TRichAlignment::Centre
                                              : word == "qr" ? TRichAlignment::Right
                                              : word == "qj" ? TRichAlignment::Justify
                                                             : TRichAlignment::Left;
    } else if (word == "plain") {
      SetState(state, [&](TCharacterState& s) {
        s.Bold = s.Italic = s.Underline = false;
        s.HalfPoints = 0;
        s.ColourIndex = 0;
      });
    } else if (word == "b") {
      SetState(state, [&](TCharacterState& s) { s.Bold = on; });
    } else if (word == "i") {
      SetState(state, [&](TCharacterState& s) { s.Italic = on; });
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw") {
      SetState(state, [&](TCharacterState& s) { s.Underline = on; });
    } else if (word == "ulnone") {
      SetState(state, [&](TCharacterState& s) { s.Underline = false; });
    } else if (word == "fs") {
      SetState(state, [&](TCharacterState& s) { s.HalfPoints = static_cast<int>(std::clamp(number, 0L, 3276L)); });
    } else if (word == "cf") {
      SetState(state, [&](TCharacterState& s) { s.ColourIndex = static_cast<int>(std::clamp(number, 0L, 65535L)); });
    } else if (word == "tab" || word == "cell") {
      AddCode(state, '\t');
    } else if (word == "u" && hasNumber) {
      const auto code = static_cast<std::uint32_t>(number < 0 ? number + 65536 : number);
      AddUnit(state, code);
      SkipFallback(state.UnicodeSkip);
    } else if (word == "emdash") {
      AddCode(state, 0x2014);
    } else if (word == "endash") {
      AddCode(state, 0x2013);
    } else if (word == "bullet") {
      AddCode(state, 0x2022);
    } else if (word == "lquote") {
      AddCode(state, 0x2018);
    } else if (word == "rquote") {
      AddCode(state, 0x2019);
    } else if (word == "ldblquote") {
      AddCode(state, 0x201C);
    } else if (word == "rdblquote") {
      AddCode(state, 0x201D);
    }
  }

  // Skips the characters that stand in for a "\uN" character in readers without Unicode.
  void SkipFallback(int count) {
    for (int i = 0; i < count && FPos < FText.size(); ++i) {
      const char c = FText[FPos];
      // A group boundary or another control word ends the fallback early, and a '\'hh' counts as
      // one fallback character.
      if (c == '{' || c == '}') return;
      if (c == '\\') {
        if (FText.compare(FPos, 2, "\\'") == 0) {
          FPos = std::min(FText.size(), FPos + 4);
        } else {
          return;
        }
      } else {
        ++FPos;
      }
    }
  }

  template <typename TChange>
  void SetState(TCharacterState& state, TChange change) {
    // Pending text is flushed with the old formatting before the change is made, so a run never
    // mixes two formats.
    FlushText(state);
    change(state);
  }

  void EndColour() {
    // An entry with no colour words, such as the empty one before the first ';', is stored as
    // nothing; this keeps the later entries at their \cf indexes, so \cf1 in the test gives red.
    FColours.push_back(FColourPending ? std::optional<std::uint32_t>(FColour) : std::nullopt);
    FColour = 0;
    FColourPending = false;
  }

  void AddByte(const TCharacterState& state, char c) {
    if (state.Skip || state.FontTable) return;
    // A pending high surrogate is flushed first, so the text keeps its order.
    FlushUnits();
    FBytes += c;
  }

  void AddCode(const TCharacterState& state, std::uint32_t code) {
    if (state.Skip || state.FontTable) return;
    FlushBytes();
    FlushUnits();
    AppendUtf8(FUtf8, code);
  }

  // UTF-16 code units of "\uN"; a surrogate pair becomes one character.
  void AddUnit(const TCharacterState& state, std::uint32_t unit) {
    if (state.Skip || state.FontTable) return;
    FlushBytes();
    // A high surrogate waits in FHigh for its low half; an earlier one that never got its pair is
    // written as '?'.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      FlushUnits();
      FHigh = unit;
      return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF && FHigh) {
      AppendUtf8(FUtf8, 0x10000 + ((FHigh - 0xD800) << 10) + (unit - 0xDC00));
      FHigh = 0;
      return;
    }
    FlushUnits();
    // A lone low surrogate, or one with no high half waiting, is written as '?'.
    AppendUtf8(FUtf8, unit >= 0xD800 && unit <= 0xDFFF ? '?' : unit);
  }

  void FlushUnits() {
    // A high surrogate whose low half never arrived is written as '?'.
    if (FHigh) FUtf8 += '?';
    FHigh = 0;
  }

  void FlushBytes() {
    if (FBytes.empty()) return;
    bool ascii = true;
    // Bytes that are all ASCII are copied as they are; any byte of 0x80 or more sends the whole
    // batch through the code-page conversion.
    for (char c : FBytes)
      if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    FUtf8 += ascii ? FBytes : ConvertCodePage(FBytes, FCodePage, "65001");
    FBytes.clear();
  }

  void FlushText(const TCharacterState& state) {
    FlushBytes();
    FlushUnits();
    if (FUtf8.empty()) return;
    TRichRun run;
    // The run's text is converted from UTF-8 (65001) to the process code page, as the header
    // requires.
    run.Text = ConvertCodePage(FUtf8, "65001", "");
    run.Bold = state.Bold;
    run.Italic = state.Italic;
    run.Underline = state.Underline;
    run.HalfPoints = state.HalfPoints;
    // Index 0 and indexes past the table leave Colour empty, so the control's font colour is used.
    if (state.ColourIndex > 0 && static_cast<std::size_t>(state.ColourIndex) < FColours.size())
      run.Colour = FColours[static_cast<std::size_t>(state.ColourIndex)];
    FDocument.Paragraphs.back().Runs.push_back(std::move(run));
    FUtf8.clear();
  }

  void NewParagraph(const TCharacterState& state) {
    FlushText(state);
    // The new paragraph takes the previous one's alignment until \pard or a \q word changes it.
    const TRichAlignment alignment = FDocument.Paragraphs.back().Alignment;
    FDocument.Paragraphs.emplace_back();
    FDocument.Paragraphs.back().Alignment = alignment;
  }

  // Only a reference is held, so the string must outlive the reader; ParseRtf makes and reads the
  // reader in a single expression.
  const std::string& FText;
  std::size_t FPos = 0;
  TRichDocument FDocument;
  std::string FCodePage = "1252";
  std::string FBytes;
  std::string FUtf8;
  // The waiting high surrogate, or 0 when none is waiting.
  std::uint32_t FHigh = 0;
  std::vector<std::optional<std::uint32_t>> FColours;
  std::uint32_t FColour = 0;
  bool FColourPending = false;
};

}  // namespace

std::string TRichDocument::PlainText() const {
  std::string text;
  for (std::size_t i = 0; i < Paragraphs.size(); ++i) {
    if (i > 0) text += "\r\n";
    // Only the runs' texts are joined; all formatting is dropped.
    for (const TRichRun& run : Paragraphs[i].Runs) text += run.Text;
  }
  return text;
}

bool LooksLikeRtf(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  // Text that is empty or only blanks fails the comparison, so the result is false.
  return text.compare(i, 5, "{\\rtf") == 0;
}

TRichDocument ParseRtf(const std::string& rtf) { return TRtfReader(rtf).Read(); }

}  // namespace setup
