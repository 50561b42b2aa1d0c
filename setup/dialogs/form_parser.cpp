/*
 * Turns the bytes of a text form file into a TFormObject tree. ParseForm rejects binary forms and
 * strips or decodes a byte-order mark, so the parser sees either UTF-8 or single-byte text. It
 * then hands that text to TFormParser, a recursive-descent parser that keeps a byte position and a
 * 1-based line counter. ParseObject reads an object's header, properties and nested objects;
 * ParseValue picks the value kind from its first character. Every error throws EFormError with the
 * file name and the line reached, and nesting depth is capped so recursion stays bounded.
 */
#include "setup/dialogs/form_parser.h"

#include <algorithm>
#include <cstdint>

#include "setup/script/code_page.h"

namespace setup {

// The message reads "file:line: message", and the file, line and bare reason are also kept apart
// for callers.
EFormError::EFormError(const std::string& file, int line, const std::string& message)
    : ESetupError(file + ":" + std::to_string(line) + ": " + message), FFile(file), FLine(line),
      FReason(message) {}

TFormValue TFormValue::Of(TFormValueKind kind, std::string text) {
  TFormValue value;
  value.Kind = kind;
  value.Text = std::move(text);
  return value;
}

namespace {

// Limits how deeply objects, lists and collections can nest; a deeper input fails instead of
// recursing further, for example 300 opening brackets.
constexpr int kMaxDepth = 200;

// Names start with an ASCII letter or underscore only, so a byte of 0x80 or above never starts a
// word, and a UTF-8 name fails.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Callers check IsHexDigit first; anything that is not a digit or a-f is treated as A-F.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Only `a` is folded to lower case, so `b` must be written in lower case. The lengths must also
// match: "END" matches "end", but "ends" does not.
bool SameWord(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Text that is all ASCII skips code-page conversion.
bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// UTF-16 (either byte order) to UTF-8; unpaired surrogates become "?".
std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
  std::string out;
  std::uint32_t pending = 0;
  // A trailing odd byte is dropped, because each step needs two bytes.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The byte order decides which byte of the pair is the low one.
    const auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
    const std::uint32_t unit = (static_cast<std::uint32_t>(hi) << 8) | lo;
    // A high surrogate is held for the next unit; a second high surrogate in a row turns the first
    // one into "?".
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (pending) out += '?';
      pending = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (pending) {
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendUtf8(out, 0x10000 + ((pending - 0xD800) << 10) + (unit - 0xDC00));
        pending = 0;
      } else {
        out += '?';
      }
    } else {
      if (pending) out += '?';
      pending = 0;
      AppendUtf8(out, unit);
    }
  }
  // A high surrogate still held at the end of the input becomes "?".
  if (pending) out += '?';
  return out;
}

// Parses from a copy of the text, with FPos as the byte index and FLine as the current line. Fail
// always throws, so no parse step returns after an error.
class TFormParser {
public:
  TFormParser(std::string text, const TFormSource& source, bool utf8)
      : FText(std::move(text)), FSource(source), FUtf8(utf8) {}

  TFormObject ParseFile() {
    SkipSpace();
    // An empty file, or one with only white space, holds no form.
    if (AtEnd()) Fail(FLine, "The file holds no form; it must start with \"object\"");
    TFormObject form = ParseObject(0);
    SkipSpace();
    // Only one root object is allowed; anything after its "end" fails.
    if (!AtEnd()) Fail(FLine, "Text after the end of the form");
    return form;
  }

private:
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw EFormError(FSource.FileName, line, message);
  }

  bool AtEnd() const { return FPos >= FText.size(); }
  char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }

  // Must not be called at the end. "\n" counts one line, "\r\n" is consumed together as one line,
  // and a lone "\r" also counts one.
  void Advance() {
    const char c = FText[FPos++];
    if (c == '\n') ++FLine;
    if (c == '\r') {
      if (Peek() == '\n') ++FPos;
      ++FLine;
    }
  }

  // Every byte up to and including the blank counts as white space, control characters included;
  // bytes of 0x80 and above do not.
  void SkipSpace() {
    while (!AtEnd() && static_cast<unsigned char>(Peek()) <= ' ') Advance();
  }
  // Blanks and tabs only: a value that goes on over lines needs "+" or its brackets.
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') Advance();
  }

  std::string Word() {
    std::string word;
    while (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek()))) {
      word += Peek();
      Advance();
    }
    return word;
  }

  // A dot joins two words only when a letter follows it, so "Sheet1.Owner" is one identifier while
  // "1." is left for the number rules.
  std::string DottedWord() {
    std::string word = Word();
    while (Peek() == '.' && FPos + 1 < FText.size() && IsLetter(FText[FPos + 1])) {
      Advance();
      word += '.';
      word += Word();
    }
    return word;
  }

  // Printable ASCII is shown in quotes and anything else by its byte value, so the first byte of a
  // UTF-8 "é" shows as "character #195".
  std::string Describe(char c) const {
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) >= 0x7F)
      return "character #" + std::to_string(static_cast<unsigned char>(c));
    return "\"" + std::string(1, c) + "\"";
  }

  void Enter(int depth) const {
    if (depth > kMaxDepth) Fail(FLine, "Objects, lists and collections are nested too deeply");
  }

  TFormObject ParseObject(int depth) {
    Enter(depth);
    TFormObject object;
    object.Line = FLine;
    // At the end Peek returns '\0', which is not a letter, so a missing object fails here too.
    if (!IsLetter(Peek())) Fail(FLine, "Expected \"object\" but found " + Describe(Peek()));
    const std::string keyword = Word();
    // These keywords are rejected at the object's own line, before anything else of it is read.
    if (SameWord(keyword, "inherited") || SameWord(keyword, "inline"))
      Fail(object.Line, "\"" + keyword +
                            "\" is not supported: a form that inherits from another form or holds a frame "
                            "needs files that are not in the package; write every object with \"object\"");
    if (!SameWord(keyword, "object")) Fail(object.Line, "Expected \"object\" but found \"" + keyword + "\"");
    SkipBlanks();
    if (!IsLetter(Peek())) Fail(FLine, "Expected a name after \"object\"");
    const std::string first = Word();
    SkipBlanks();
    // The header is either "Name: Class" or a bare class for an unnamed object. Only blanks are
    // skipped, so the name, colon and class must share one line.
    if (Peek() == ':') {
      Advance();
      SkipBlanks();
      if (!IsLetter(Peek())) Fail(FLine, "Expected a class name after \"" + first + ":\"");
      object.Name = first;
      object.ClassName = DottedWord();
    } else {
      object.ClassName = first;
    }
    SkipBlanks();
    // An index such as "[0]" is checked and then discarded.
    if (Peek() == '[') {
      Advance();
      if (!IsDigit(Peek())) Fail(FLine, "Expected a number after \"[\"");
      while (IsDigit(Peek())) Advance();
      if (Peek() != ']') Fail(FLine, "Expected \"]\" after the object's index");
      Advance();
    }
    // The name is used in the missing-"end" message, or the class when the object has no name.
    const std::string label = object.Name.empty() ? object.ClassName : object.Name;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail(FLine, "Missing \"end\" of the object " + label + " (line " + std::to_string(object.Line) + ")");
      if (!IsLetter(Peek())) Fail(FLine, "Expected a property, an object or \"end\" but found " + Describe(Peek()));
      const std::size_t start = FPos;
      const int startLine = FLine;
      const std::string word = Word();
      // "end" closes the object only when no "." or "=" follows it, so a property named "End" or
      // "End.X" is still parsed as a property.
      if (SameWord(word, "end") && Peek() != '.' && Peek() != '=') {
        SkipBlanks();
        if (Peek() != '=') return object;
      }
      // The parser rewinds so that ParseObject reads the keyword again, and "inherited" or
      // "inline" in a child is reported at that child's line.
      if (SameWord(word, "object") || SameWord(word, "inherited") || SameWord(word, "inline")) {
        FPos = start;
        FLine = startLine;
        object.Children.push_back(ParseObject(depth + 1));
        continue;
      }
      // The parser rewinds so that ParseProperty reads the whole dotted name from its start.
      FPos = start;
      FLine = startLine;
      object.Properties.push_back(ParseProperty(depth));
    }
  }

  TFormProperty ParseProperty(int depth) {
    TFormProperty property;
    property.Line = FLine;
    property.Name = DottedWord();
    SkipBlanks();
    if (Peek() != '=') Fail(FLine, "Expected \"=\" after the property name " + property.Name);
    Advance();
    SkipBlanks();
    // Only a string may start on the line after "="; any other value there is reported at the
    // property's line.
    if (AtEnd() || Peek() == '\r' || Peek() == '\n') {
      // A long string starts on the next line; nothing else does.
      SkipSpace();
      if (Peek() != '\'' && Peek() != '#') Fail(property.Line, "Expected a value for the property " + property.Name);
    }
    // The value is read at the object's depth, and only lists and collections inside it go one
    // level deeper.
    property.Value = ParseValue(depth);
    return property;
  }

  TFormValue ParseValue(int depth) {
    Enter(depth);
    const char c = Peek();
    if (c == '\'' || c == '#') return ParseString();
    // A sign or a digit starts a decimal number, and "$" starts a hexadecimal one.
    if (c == '-' || c == '+' || IsDigit(c) || c == '$') return ParseNumber();
    if (IsLetter(c)) return TFormValue::Of(TFormValueKind::Identifier, DottedWord());
    if (c == '[') return ParseSet();
    if (c == '(') return ParseList(depth);
    if (c == '{') return ParseBinary();
    if (c == '<') return ParseCollection(depth);
    Fail(FLine, "Expected a value but found " + Describe(c));
  }

  TFormValue ParseNumber() {
    const int line = FLine;
    std::string text;
    // A hexadecimal number has no sign, fraction or exponent, and it is kept as written, e.g.
    // "$00FF8000".
    if (Peek() == '$') {
      text += '$';
      Advance();
      if (!IsHexDigit(Peek())) Fail(line, "Expected hexadecimal digits after \"$\"");
      while (IsHexDigit(Peek())) {
        text += Peek();
        Advance();
      }
      return TFormValue::Of(TFormValueKind::Number, text);
    }
    if (Peek() == '-' || Peek() == '+') {
      text += Peek();
      Advance();
    }
    // A sign with no digits after it fails here.
    if (!IsDigit(Peek())) Fail(line, "Expected digits in the number " + text + Peek());
    auto digits = [&] {
      while (IsDigit(Peek())) {
        text += Peek();
        Advance();
      }
    };
    digits();
    // A decimal point must have digits after it, so "1." fails.
    if (Peek() == '.') {
      text += '.';
      Advance();
      if (!IsDigit(Peek())) Fail(line, "Expected digits after the decimal point in " + text);
      digits();
    }
    // The exponent keeps its letter and sign as written, as in "1.5E+10".
    if (Peek() == 'E' || Peek() == 'e') {
      text += Peek();
      Advance();
      if (Peek() == '+' || Peek() == '-') {
        text += Peek();
        Advance();
      }
      if (!IsDigit(Peek())) Fail(line, "Expected the exponent's digits in " + text);
      digits();
    }
    // A letter right after the number fails, so "10px" is not split into a number and a name.
    if (IsLetter(Peek())) Fail(line, "Unexpected " + Describe(Peek()) + " after the number " + text);
    return TFormValue::Of(TFormValueKind::Number, text);
  }

  // Quoted pieces are in the file's encoding; "#n" pieces are UTF-16 code units. Both go to UTF-8
  // first and from there to the process code page.
  TFormValue ParseString() {
    std::string utf8;
    std::uint32_t pendingHigh = 0;
    // A held high surrogate that gets no low surrogate becomes "?".
    auto flushPending = [&] {
      if (pendingHigh) utf8 += '?';
      pendingHigh = 0;
    };
    for (;;) {
      // Quoted pieces and "#n" codes may follow each other directly, as in 'a'#13#10'b'.
      while (Peek() == '\'' || Peek() == '#') {
        if (Peek() == '\'') {
          const int line = FLine;
          Advance();
          std::string raw;
          for (;;) {
            // A quoted piece cannot cross a line break; longer texts are joined with "+".
            if (AtEnd() || Peek() == '\r' || Peek() == '\n') Fail(line, "Unterminated string");
            if (Peek() == '\'') {
              Advance();
              // Two quotes in a row stand for one quote inside the piece: 'it''s' gives it's.
              if (Peek() != '\'') break;
            }
            raw += Peek();
            Advance();
          }
          // A quoted piece ends any surrogate still waiting, so "#55357'x'" gives "?x".
          flushPending();
          utf8 += PieceToUtf8(raw);
        } else {
          const int line = FLine;
          Advance();
          std::uint64_t code = 0;
          bool any = false;
          if (Peek() == '$') {
            Advance();
            while (IsHexDigit(Peek())) {
              // The code is capped at 0x1000000 so that a long run of digits cannot overflow. Any
              // code above 0xFFFF then fails below, e.g. #70000.
              code = std::min<std::uint64_t>(code * 16 + static_cast<std::uint64_t>(HexValue(Peek())), 0x1000000);
              any = true;
              Advance();
            }
          } else {
            while (IsDigit(Peek())) {
              code = std::min<std::uint64_t>(code * 10 + static_cast<std::uint64_t>(Peek() - '0'), 0x1000000);
              any = true;
              Advance();
            }
          }
          if (!any) Fail(line, "Expected a character code after \"#\"");
          if (code > 0xFFFF) Fail(line, "The character code #" + std::to_string(code) + " is out of range");
          const auto unit = static_cast<std::uint32_t>(code);
          // As in Utf16ToUtf8, a high surrogate waits for the next code, and an unpaired half
          // becomes "?".
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            flushPending();
            pendingHigh = unit;
          } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (pendingHigh) {
              AppendUtf8(utf8, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
              pendingHigh = 0;
            } else {
              utf8 += '?';
            }
          } else {
            flushPending();
            AppendUtf8(utf8, unit);
          }
        }
      }
      // The parser looks past blanks for a "+". If there is none, it rewinds so that the caller
      // resumes right after the string.
      const std::size_t save = FPos;
      const int saveLine = FLine;
      SkipBlanks();
      if (Peek() != '+') {
        FPos = save;
        FLine = saveLine;
        break;
      }
      Advance();
      // After "+" the next piece may start on a later line, but it must be a quoted piece or a "#"
      // code.
      SkipSpace();
      if (Peek() != '\'' && Peek() != '#') Fail(FLine, "Expected a string after \"+\"");
    }
    flushPending();
    // The text is built as UTF-8; only text that is not all ASCII is converted from code page
    // 65001 to the process code page.
    return TFormValue::Of(TFormValueKind::String, IsAscii(utf8) ? utf8 : ConvertCodePage(utf8, "65001", ""));
  }

  std::string PieceToUtf8(const std::string& raw) const {
    // After a byte-order mark, quoted bytes are already UTF-8. Otherwise a piece that is not ASCII
    // is converted from the source's code page, e.g. "caf\xE9" under 1252 becomes "caf\xC3\xA9".
    if (FUtf8 || IsAscii(raw)) return raw;
    return ConvertCodePage(raw, FSource.CodePage, "65001");
  }

  // A set holds names or unsigned or negative numbers, separated by commas. A number is stored as
  // its text, and "[]" gives an empty set.
  TFormValue ParseSet() {
    const int line = FLine;
    TFormValue value;
    value.Kind = TFormValueKind::Set;
    Advance();
    SkipSpace();
    if (Peek() == ']') {
      Advance();
      return value;
    }
    for (;;) {
      SkipSpace();
      if (IsLetter(Peek())) {
        value.Names.push_back(Word());
      } else if (IsDigit(Peek()) || Peek() == '-') {
        value.Names.push_back(ParseNumber().Text);
      } else {
        Fail(FLine, AtEnd() ? "Missing \"]\" of the set that starts on line " + std::to_string(line)
                            : "Expected a name in the set but found " + Describe(Peek()));
      }
      SkipSpace();
      if (Peek() == ',') {
        Advance();
        continue;
      }
      if (Peek() == ']') {
        Advance();
        return value;
      }
      Fail(FLine, AtEnd() ? "Missing \"]\" of the set that starts on line " + std::to_string(line)
                          : "Expected \",\" or \"]\" in the set but found " + Describe(Peek()));
    }
  }

  // List items may be any values and are separated only by white space; each nested value is one
  // level deeper.
  TFormValue ParseList(int depth) {
    const int line = FLine;
    TFormValue value;
    value.Kind = TFormValueKind::List;
    Advance();
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail(FLine, "Missing \")\" of the list that starts on line " + std::to_string(line));
      if (Peek() == ')') {
        Advance();
        return value;
      }
      value.Items.push_back(ParseValue(depth + 1));
    }
  }

  // Reads pairs of hexadecimal digits into bytes and skips white space anywhere, even between the
  // two digits of a byte: "0A0b FF" gives 10, 11, 255. `high` holds a first digit that is still
  // waiting, or -1 when none is.
  TFormValue ParseBinary() {
    const int line = FLine;
    TFormValue value;
    value.Kind = TFormValueKind::Binary;
    Advance();
    int high = -1;
    for (;;) {
      if (AtEnd()) Fail(FLine, "Missing \"}\" of the binary data that starts on line " + std::to_string(line));
      const char c = Peek();
      if (c == '}') {
        // A digit left waiting at "}" means an odd count, reported at the line of the "}".
        if (high >= 0) Fail(FLine, "The binary data holds an odd number of hexadecimal digits");
        Advance();
        return value;
      }
      if (static_cast<unsigned char>(c) <= ' ') {
        Advance();
        continue;
      }
      if (!IsHexDigit(c)) Fail(FLine, "Unexpected " + Describe(c) + " in binary data");
      if (high < 0) {
        high = HexValue(c);
      } else {
        value.Bytes += static_cast<char>(high * 16 + HexValue(c));
        high = -1;
      }
      Advance();
    }
  }

  // A collection is a run of "item ... end" blocks up to ">"; an index after "item" is discarded,
  // and item properties are read one level deeper.
  TFormValue ParseCollection(int depth) {
    const int line = FLine;
    TFormValue value;
    value.Kind = TFormValueKind::Collection;
    Advance();
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail(FLine, "Missing \">\" of the collection that starts on line " + std::to_string(line));
      if (Peek() == '>') {
        Advance();
        return value;
      }
      const int itemLine = FLine;
      const std::string word = IsLetter(Peek()) ? Word() : std::string();
      if (!SameWord(word, "item"))
        Fail(itemLine, "Expected \"item\" or \">\" in the collection but found " +
                           (word.empty() ? Describe(Peek()) : "\"" + word + "\""));
      SkipBlanks();
      if (Peek() == '[') {
        Advance();
        while (IsDigit(Peek())) Advance();
        if (Peek() != ']') Fail(FLine, "Expected \"]\" after the item's index");
        Advance();
      }
      TFormCollectionItem item;
      item.Line = itemLine;
      for (;;) {
        SkipSpace();
        if (AtEnd()) Fail(FLine, "Missing \"end\" of the item on line " + std::to_string(itemLine));
        if (!IsLetter(Peek())) Fail(FLine, "Expected a property or \"end\" but found " + Describe(Peek()));
        const std::size_t start = FPos;
        const int startLine = FLine;
        const std::string name = Word();
        // The same rule as for objects applies: "end" followed by "=" starts a property named End
        // instead of closing the item.
        if (SameWord(name, "end") && Peek() != '.') {
          SkipBlanks();
          if (Peek() != '=') break;
        }
        FPos = start;
        FLine = startLine;
        item.Properties.push_back(ParseProperty(depth + 1));
      }
      value.Collection.push_back(std::move(item));
    }
  }

  std::string FText;
  // FSource is a reference, so the parser must not outlive the source; in ParseForm the parser
  // only lives for one call.
  const TFormSource& FSource;
  bool FUtf8;
  std::size_t FPos = 0;
  int FLine = 1;
};

}  // namespace

TFormObject ParseForm(const std::string& bytes, const TFormSource& source) {
  // The signature is checked on the raw bytes and again after the byte-order mark is removed, so
  // "TPF0" behind a UTF-8 mark is caught as well.
  if (bytes.compare(0, 4, "TPF0") == 0)
    throw EFormError(source.FileName, 1,
                     "The form is stored in binary form; save it as text in the form designer");
  std::string text;
  bool utf8 = false;
  // UTF-16 input is converted to UTF-8 as a whole; the utf8 flag then stops quoted pieces from
  // being converted again from the source code page.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = bytes.substr(3);
    utf8 = true;
  } else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
    text = Utf16ToUtf8(bytes.substr(2), false);
    utf8 = true;
  } else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0) {
    text = Utf16ToUtf8(bytes.substr(2), true);
    utf8 = true;
  } else {
    text = bytes;
  }
  if (text.compare(0, 4, "TPF0") == 0)
    throw EFormError(source.FileName, 1,
                     "The form is stored in binary form; save it as text in the form designer");
  return TFormParser(std::move(text), source, utf8).ParseFile();
}

}  // namespace setup
