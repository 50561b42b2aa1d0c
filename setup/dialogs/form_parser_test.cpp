/*
 * Checks ParseForm through a compact text dump of the resulting tree, using tables of inputs for
 * tree shapes, string decoding, file encodings and error messages with file and line. Parse wraps
 * ParseForm with the file name "Page.dfm" and code page "65001" unless told otherwise.
 */
#include "setup/dialogs/form_parser.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

// Declared ahead because DumpProperties and Dump call each other for collection items.
std::string Dump(const TFormValue& value);

std::string DumpProperties(const std::vector<TFormProperty>& properties) {
  std::string text;
  for (const TFormProperty& property : properties) text += property.Name + "=" + Dump(property.Value) + ";";
  return text;
}

// Strings are quoted, set names each get a trailing comma, list items are followed by a blank,
// binary bytes print as decimal numbers and collection items as item(...). The expected trees
// below follow this form, e.g. "[fsBold,fsItalic,]".
std::string Dump(const TFormValue& value) {
  switch (value.Kind) {
    case TFormValueKind::Number: return value.Text;
    case TFormValueKind::String: return "'" + value.Text + "'";
    case TFormValueKind::Identifier: return value.Text;
    case TFormValueKind::Set: {
      std::string text = "[";
      for (const std::string& name : value.Names) text += name + ",";
      return text + "]";
    }
    case TFormValueKind::List: {
      std::string text = "(";
      for (const TFormValue& item : value.Items) text += Dump(item) + " ";
      return text + ")";
    }
    case TFormValueKind::Binary: {
      std::string text = "{";
      for (char c : value.Bytes) text += std::to_string(static_cast<unsigned char>(c)) + " ";
      return text + "}";
    }
    case TFormValueKind::Collection: {
      std::string text = "<";
      for (const TFormCollectionItem& item : value.Collection) text += "item(" + DumpProperties(item.Properties) + ")";
      return text + ">";
    }
  }
  // Reached only by a kind outside the listed enumerators.
  return "?";
}

// The dump reads as "name:class@line{properties children}". An unnamed object shows an empty name,
// as in ":TTimer@2{}".
std::string Dump(const TFormObject& object) {
  std::string text = object.Name + ":" + object.ClassName + "@" + std::to_string(object.Line) + "{" +
                     DumpProperties(object.Properties);
  for (const TFormObject& child : object.Children) text += Dump(child);
  return text + "}";
}

TFormObject Parse(const std::string& text, const std::string& codePage = "65001") {
  return ParseForm(text, TFormSource{"Page.dfm", codePage});
}

TEST(FormParser, BuildsTheTreeOfObjectsAndValues) {
  // The cases show that keywords match in any case, that "\r\n" counts as one line, that an
  // object's "[0]" index is dropped, that numbers keep their written form, and that child lines
  // follow the source (@2, @4, @7).
  const struct {
    const char* Input;
    const char* Tree;
  } cases[] = {
      {"object Form1: TForm1\nend", "Form1:TForm1@1{}"},
      {"OBJECT Form1 : TForm1\r\n  Left = 10\r\nEND\r\n", "Form1:TForm1@1{Left=10;}"},
      {"object F: TForm\n  object TTimer\n  end\nend", "F:TForm@1{:TTimer@2{}}"},
      {"object F: TForm [0]\n  Tag = -1\n  Scale = 1.5E+10\n  Color = $00FF8000\nend",
       "F:TForm@1{Tag=-1;Scale=1.5E+10;Color=$00FF8000;}"},
      {"object F: TForm\n  Font.Style = [fsBold, fsItalic]\n  Anchors = []\n  ActivePage = Sheet1.Owner\nend",
       "F:TForm@1{Font.Style=[fsBold,fsItalic,];Anchors=[];ActivePage=Sheet1.Owner;}"},
      {"object F: TForm\n  Lines.Strings = (\n    'one'\n    'two')\n  Data = {\n    0A0b\n    FF}\nend",
       "F:TForm@1{Lines.Strings=('one' 'two' );Data={10 11 255 };}"},
      {"object F: TForm\n  Columns = <\n    item\n      Width = 64\n    end\n    item\n    end>\n  Empty = <>\nend",
       "F:TForm@1{Columns=<item(Width=64;)item()>;Empty=<>;}"},
      {"object F: TForm\n  object B: TButton\n    Caption = 'OK'\n    object I: TImage\n    end\n  end\n"
       "  object C: TLabel\n  end\nend",
       "F:TForm@1{B:TButton@2{Caption='OK';I:TImage@4{}}C:TLabel@7{}}"},
  };
  // Each input is reported on failure, so one bad case does not hide the others.
  for (const auto& c : cases) {
    EXPECT_EQ(Dump(Parse(c.Input)), c.Tree) << c.Input;
  }
}

TEST(FormParser, DecodesStringsFromQuotesCodesAndContinuations) {
  // Each value is placed as the only property, Caption, of a one-line form; the second-to-last
  // pair, #55357#56832, is D83D DE00, which gives U+1F600, UTF-8 F0 9F 98 80.
  const struct {
    const char* Value;
    const char* Text;
  } cases[] = {
      {"'it''s'", "it's"},
      {"'a'#13#10'b'", "a\r\nb"},
      {"#65#66'C'", "ABC"},
      {"#$41", "A"},
      {"'one ' +\n    'two' +\n    #33", "one two!"},
      {"\n    'on the next line' +\n    ' as the designer writes long texts'", "on the next line as the designer writes long texts"},
      {"#8364' '#233", "\xE2\x82\xAC \xC3\xA9"},
      {"#55357#56832", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
      {"#55357'x'", "?x"},                  // an unpaired surrogate is not
      {"''", ""},
  };
  for (const auto& c : cases) {
    // The value text comes right after "Caption = ", so the case starting with "\n" tests a string
    // that starts on the next line.
    const TFormObject form = Parse(std::string("object F: TForm\n  Caption = ") + c.Value + "\nend");
    ASSERT_EQ(form.Properties.size(), 1u) << c.Value;
    EXPECT_EQ(form.Properties[0].Value.Kind, TFormValueKind::String) << c.Value;
    EXPECT_EQ(form.Properties[0].Value.Text, c.Text) << c.Value;
  }
}

TEST(FormParser, ReadsTheFileEncoding) {
  // Without a byte-order mark quoted text is in the author's code page; with one, in its encoding.
  EXPECT_EQ(Parse("object F: TForm\n  Caption = 'caf\xE9'\nend", "1252").Properties[0].Value.Text, "caf\xC3\xA9");
  // With a UTF-8 mark the given code page 1252 is ignored and the bytes stay as they are.
  EXPECT_EQ(Parse("\xEF\xBB\xBFobject F: TForm\n  Caption = 'caf\xC3\xA9'\nend", "1252").Properties[0].Value.Text,
            "caf\xC3\xA9");
  const std::string utf8 = "object F: TForm\n  Caption = 'h\xC3\xA9'\nend";
  std::string utf16 = "\xFF\xFE";
  // Builds UTF-16LE by hand, pairing each ASCII byte with a zero byte; the result must dump the
  // same as the UTF-8 text.
  for (char c : std::string("object F: TForm\n  Caption = 'h")) utf16 += std::string{c, '\0'};
  // The length of 2 is needed because the literal holds a NUL byte, which would otherwise end the
  // string.
  utf16 += std::string("\xE9\0", 2);
  for (char c : std::string("'\nend")) utf16 += std::string{c, '\0'};
  EXPECT_EQ(Dump(Parse(utf16, "1252")), Dump(Parse(utf8)));
}

// Each input must throw EFormError with exactly the given text. The line is wherever the parser
// stands at the failure, so an odd count of binary digits reports the line of "}", and a missing
// "end" reports the line after the last one.
TEST(FormParser, ReportsMalformedDescriptionsWithFileAndLine) {
  const struct {
    std::string Input;
    const char* Error;
  } cases[] = {
      {"TPF0\x0ATForm1\x05" "Form1", "Page.dfm:1: The form is stored in binary form; save it as text in the form designer"},
      {"\xEF\xBB\xBFTPF0", "Page.dfm:1: The form is stored in binary form; save it as text in the form designer"},
      {"", "Page.dfm:1: The file holds no form; it must start with \"object\""},
      {"\n\ninherited Form1: TForm1\nend",
       "Page.dfm:3: \"inherited\" is not supported: a form that inherits from another form or holds a frame needs "
       "files that are not in the package; write every object with \"object\""},
      {"object F: TForm\n  inline Frame1: TFrame1\n  end\nend",
       "Page.dfm:2: \"inline\" is not supported: a form that inherits from another form or holds a frame needs files "
       "that are not in the package; write every object with \"object\""},
      {"form F: TForm\nend", "Page.dfm:1: Expected \"object\" but found \"form\""},
      {"object : TForm\nend", "Page.dfm:1: Expected a name after \"object\""},
      {"object F:\nend", "Page.dfm:1: Expected a class name after \"F:\""},
      {"object F: TForm\n  Caption = 'abc\nend", "Page.dfm:2: Unterminated string"},
      {"object F: TForm\n  Caption 'x'\nend", "Page.dfm:2: Expected \"=\" after the property name Caption"},
      {"object F: TForm\n  Caption =\nend", "Page.dfm:2: Expected a value for the property Caption"},
      {"object F: TForm\n  Caption = 'a' +\nend", "Page.dfm:3: Expected a string after \"+\""},
      {"object F: TForm\n  Caption = #70000\nend", "Page.dfm:2: The character code #70000 is out of range"},
      {"object F: TForm\n  Left = 10px\nend", "Page.dfm:2: Unexpected \"p\" after the number 10"},
      {"object F: TForm\n  Left = 1.\nend", "Page.dfm:2: Expected digits after the decimal point in 1."},
      {"object F: TForm\n  Left = @\nend", "Page.dfm:2: Expected a value but found \"@\""},
      {"object F: TForm\n  Left = 1\n", "Page.dfm:3: Missing \"end\" of the object F (line 1)"},
      {"object F: TForm\n  Style = [a b]\nend", "Page.dfm:2: Expected \",\" or \"]\" in the set but found \"b\""},
      {"object F: TForm\n  Lines.Strings = (\n    'a'\nend",
       "Page.dfm:4: Missing \")\" of the list that starts on line 2"},
      {"object F: TForm\n  Data = {\n    ABC\n  }\nend",
       "Page.dfm:4: The binary data holds an odd number of hexadecimal digits"},
      {"object F: TForm\n  Data = { 0G }\nend", "Page.dfm:2: Unexpected \"G\" in binary data"},
      {"object F: TForm\n  Items = <\n    thing\n  >\nend",
       "Page.dfm:3: Expected \"item\" or \">\" in the collection but found \"thing\""},
      {"object F: TForm\n  Items = <\n    item\n      Width = 1\n", "Page.dfm:5: Missing \"end\" of the item on line 3"},
      {"object F: TForm\nend\nobject G: TForm\nend", "Page.dfm:3: Text after the end of the form"},
      {"object F: TForm\n  \xC3\xA9 = 1\nend",
       "Page.dfm:2: Expected a property, an object or \"end\" but found character #195"},
      {"object F: TForm\n  X = " + std::string(300, '(') + "\nend",
       "Page.dfm:2: Objects, lists and collections are nested too deeply"},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.Input);
      // Reached only when parsing does not throw; any exception other than EFormError escapes and
      // fails the test.
      ADD_FAILURE() << "no error for: " << c.Input;
    } catch (const EFormError& error) {
      // what() carries the full "file:line: reason" text that the constructor builds.
      EXPECT_EQ(std::string(error.what()), c.Error) << c.Input;
    }
  }
}

}  // namespace
}  // namespace setup
