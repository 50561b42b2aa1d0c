/*
 * Tests the control tree that TDialogForm builds from a parsed description. It covers creation
 * order and kinds, the errors for unknown classes and repeated names, reading properties with
 * class defaults, setting properties from text, and the integer parser. Every description goes
 * through Make, so error messages carry the name "Page.dfm" and the line of the offending object.
 */
#include "setup/dialogs/dialog_form.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

// Parses with code page "65001" and builds the tree under the same file name, so errors read as
// "Page.dfm:<line>: <message>".
TDialogForm Make(const std::string& text) {
  return TDialogForm::FromObject(ParseForm(text, TFormSource{"Page.dfm", "65001"}), "Page.dfm");
}

// Returns the message of the EFormError the description raises, or "(no error)" when it builds;
// other exception types pass through to the test.
std::string ErrorOf(const std::string& text) {
  try {
    Make(text);
  } catch (const EFormError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(DialogForm, KeepsControlsInCreationOrderWithTheirKinds) {
  const TDialogForm form = Make(
      "object frmPage: TMyWizardPage\n"
      "  object pnlTop: TPanel\n"
      "    object lblTitle: TLabel\n    end\n"
      "  end\n"
      "  object cmpFormDesigner: TFormDesignerComponent\n  end\n"
      "  object tmrBlink: TTimer\n  end\n"
      "  object chkAccept: trzcheckbox\n  end\n"
      "end");
  // Six entries: form, panel, label inside the panel, designer component, timer and check box. The
  // timer is kept as Inert, and the lower-case class name "trzcheckbox" still gives CheckBox.
  ASSERT_EQ(form.Count(), 6);
  EXPECT_EQ(form.Control(0).Kind, TControlKind::Form);
  EXPECT_EQ(form.Control(1).Kind, TControlKind::Panel);
  EXPECT_EQ(form.Control(2).Kind, TControlKind::Label);
  EXPECT_EQ(form.Control(2).Parent, 1);
  EXPECT_EQ(form.Control(1).Children, std::vector<int>{2});
  EXPECT_EQ(form.Control(3).Kind, TControlKind::FormDesigner);
  EXPECT_EQ(form.Control(4).Kind, TControlKind::Inert);
  EXPECT_EQ(form.Control(5).Kind, TControlKind::CheckBox);
  // Find ignores letter case, and the form is found by its own name at index 0.
  EXPECT_EQ(form.Find("CHKACCEPT"), 5);
  EXPECT_EQ(form.Find("frmPage"), 0);
  EXPECT_EQ(form.Find("missing"), -1);
}

TEST(DialogForm, RefusesUnknownClassesAndRepeatedNames) {
  // The second message names the repeated object's line (4) and the first one's (2); "Button1" and
  // "button1" count as the same name.
  EXPECT_EQ(ErrorOf("object F: TForm\n  object Grid1: TStringGrid\n  end\nend"),
            "Page.dfm:2: Unknown control class TStringGrid");
  EXPECT_EQ(ErrorOf("object F: TForm\n  object Button1: TButton\n  end\n  object button1: TLabel\n  end\nend"),
            "Page.dfm:4: A second object is named button1 (the first is on line 2)");
}

TEST(DialogForm, ReadsPropertiesAsTextsWithClassDefaults) {
  const TDialogForm form = Make(
      "object F: TForm\n"
      "  object edtName: TEdit\n    Font.Style = [fsBold, fsItalic]\n    Tag = 2\n  end\n"
      "  object memText: TMemo\n    Lines.Strings = (\n      'one'\n      'two')\n  end\n"
      "  object chkAccept: TRzCheckBox\n    Enabled = False\n  end\n"
      "end");
  // Property names match regardless of case ("COLOR", "tag"). An unset property gives the class
  // default, such as clWindow for an edit or "0" for MaxLength. A memo's Text and Lines both read
  // Lines.Strings joined by CR LF.
  const struct {
    int Control;
    const char* Property;
    const char* Text;
  } cases[] = {
      {0, "Color", "clBtnFace"},      {1, "COLOR", "clWindow"},   {1, "Font.Style", "[fsBold,fsItalic]"},
      {1, "tag", "2"},               {1, "MaxLength", "0"},      {1, "Enabled", "True"},
      {2, "Text", "one\r\ntwo"},     {2, "Lines", "one\r\ntwo"}, {3, "Checked", "False"},
      {3, "Enabled", "False"},       {3, "Caption", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form.PropertyText(c.Control, c.Property).value_or("(none)"), c.Text) << c.Property;
  }
  // A property the class lacks gives no value at all, unlike one that is merely unset.
  EXPECT_FALSE(form.PropertyText(1, "Caption"));  // an edit has no caption
  EXPECT_FALSE(form.PropertyText(3, "Nonsense"));
}

TEST(DialogForm, SetsPropertiesFromTextsOfTheirType) {
  TDialogForm form = Make(
      "object F: TForm\n  object edtName: TEdit\n    Cosmetic = clRed\n  end\n"
      "  object memText: TMemo\n  end\nend");
  // "FALSE" is accepted and stored as "False"; "yes" is refused and leaves the stored value as it
  // was.
  EXPECT_TRUE(form.SetPropertyText(1, "enabled", "FALSE"));
  EXPECT_EQ(form.Text(1, "Enabled"), "False");
  EXPECT_FALSE(form.SetPropertyText(1, "Enabled", "yes"));
  EXPECT_EQ(form.Text(1, "Enabled"), "False");
  EXPECT_TRUE(form.SetPropertyText(1, "MaxLength", "2147483647"));
  EXPECT_EQ(form.Text(1, "MaxLength"), "2147483647");
  EXPECT_FALSE(form.SetPropertyText(1, "MaxLength", "many"));
  // Cosmetic is set in the description though no class knows it, and any text is accepted for it.
  EXPECT_TRUE(form.SetPropertyText(1, "Cosmetic", "clBlue"));  // unknown properties are kept as text
  EXPECT_EQ(form.Text(1, "Cosmetic"), "clBlue");
  // The text is split at CR LF and at a lone LF alike, giving three lines.
  EXPECT_TRUE(form.SetPropertyText(2, "Text", "a\r\nb\nc"));
  EXPECT_EQ(form.Strings(2, "Lines.Strings"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DialogForm, ReadsIntegersInDecimalAndHexadecimal) {
  EXPECT_EQ(FormInteger("-11"), -11);
  EXPECT_EQ(FormInteger("$00FF8000"), 0xFF8000);
  // 5000000000 needs more than 32 bits but fits 64; the 20-digit text overflows 64 bits and gives
  // nothing.
  EXPECT_EQ(FormInteger("5000000000"), 5000000000LL);
  EXPECT_FALSE(FormInteger("1.5"));
  EXPECT_FALSE(FormInteger(""));
  EXPECT_FALSE(FormInteger("99999999999999999999"));
}

}  // namespace
}  // namespace setup
