/*
 * Tests the layout code and the colour, font and colour-inheritance helpers, each against a form
 * written as designer text and built through Make. The layout test lays out a 400x300 design form
 * at 500x360. It compares one name-and-rectangle string per placed child, which pins both the
 * rectangles and the order of the result.
 */
#include "setup/dialogs/control_layout.h"

#include <gtest/gtest.h>

#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/form_style.h"

namespace setup {
namespace {

// Builds the form through the same ParseForm and FromObject path that the checker uses, so test
// forms pass the same class and name checks.
TDialogForm Make(const std::string& text) {
  return TDialogForm::FromObject(ParseForm(text, TFormSource{"Page.dfm", "65001"}), "Page.dfm");
}

TEST(ControlLayout, AlignedChildrenTakeTheirEdgesAndAnchoredOnesKeepTheirDistances) {
  const TDialogForm form = Make(
      "object F: TForm\n  ClientWidth = 400\n  ClientHeight = 300\n"
      "  object top: TPanel\n    Top = 5\n    Height = 50\n    Align = alTop\n  end\n"
      "  object bottom: TPanel\n    Height = 40\n    Align = alBottom\n  end\n"
      "  object left: TPanel\n    Width = 100\n    Align = alLeft\n  end\n"
      "  object rest: TPanel\n    Align = alClient\n  end\n"
      "  object fixed: TButton\n    Left = 10\n    Top = 20\n    Width = 80\n    Height = 25\n  end\n"
      "  object corner: TButton\n    Left = 310\n    Top = 265\n    Width = 80\n    Height = 25\n"
      "    Anchors = [akRight, akBottom]\n  end\n"
      "  object wide: TEdit\n    Left = 10\n    Top = 100\n    Width = 380\n    Height = 21\n"
      "    Anchors = [akLeft, akTop, akRight]\n  end\n"
      "  object timer: TTimer\n  end\nend");
  std::vector<std::string> placed;
  // 500x360 is 100 wider and 60 taller than the design client area, so bottom-right anchored
  // controls move by exactly that: corner goes from 310,265 to 410,325.
  for (const TPlacedControl& p : LayoutChildren(form, 0, 500, 360)) {
    placed.push_back(form.Control(p.Control).Name + " " + std::to_string(p.Rect.Left) + "," + std::to_string(p.Rect.Top) +
                     " " + std::to_string(p.Rect.Width) + "x" + std::to_string(p.Rect.Height));
  }
  // Unaligned controls come first in document order, then the aligned ones. The timer has no
  // entry, so its class maps to a kind the layout leaves out. top's design Top of 5 is ignored and
  // it lands at 0,0; left's height is 360 - 50 - 40 = 270.
  EXPECT_EQ(placed, (std::vector<std::string>{"fixed 10,20 80x25", "corner 410,325 80x25", "wide 10,100 480x21",
                                              "top 0,0 500x50", "bottom 0,320 500x40", "left 0,50 100x270",
                                              "rest 100,50 400x270"}));
}

TEST(FormStyle, ReadsColoursAndInheritsFontsAndBackgrounds) {
  const struct {
    const char* Text;
    TDesignColour::TKind Kind;
    std::uint32_t Value;
  } colours[] = {
      {"clBtnFace", TDesignColour::TKind::System, 15}, {"clred", TDesignColour::TKind::Rgb, 0xFF0000},
      {"$00FF8000", TDesignColour::TKind::Rgb, 0x0080FF}, {"-16777201", TDesignColour::TKind::System, 15},
      {"$FF000005", TDesignColour::TKind::System, 5},    {"clNone", TDesignColour::TKind::None, 0},
  };
  // Each text covers one accepted spelling. A case-insensitive name, a hex value whose low byte is
  // red ($00FF8000 gives RGB 0x0080FF), and a negative or $FF-prefixed system colour all decode to
  // the expected value.
  for (const auto& c : colours) {
    const auto colour = ParseDesignColour(c.Text);
    ASSERT_TRUE(colour) << c.Text;
    EXPECT_EQ(colour->Kind, c.Kind) << c.Text;
    EXPECT_EQ(colour->Kind == TDesignColour::TKind::System ? static_cast<std::uint32_t>(colour->System) : colour->Rgb,
              c.Value)
        << c.Text;
  }
  // An unknown name is rejected rather than guessed.
  EXPECT_FALSE(ParseDesignColour("blue"));

  const TDialogForm form = Make(
      "object F: TForm\n  Color = clWhite\n  Font.Height = -13\n  Font.Name = 'Verdana'\n"
      "  object pnl: TPanel\n    object lbl: TLabel\n    end\n    object bold: TLabel\n"
      "      Font.Style = [fsBold, fsUnderline]\n      ParentFont = False\n    end\n  end\n"
      "  object edt: TEdit\n  end\n  object own: TPanel\n    Color = clNavy\n  end\nend");
  // Indices follow the depth-first numbering: 0 F, 1 pnl, 2 lbl, 3 bold, 4 edt, 5 own. lbl
  // inherits the form's font through pnl, and Font.Height -13 becomes a pixel height of 13.
  const TDesignFont plain = ResolveFont(form, 2);
  EXPECT_EQ(plain.Name, "Verdana");
  EXPECT_EQ(plain.PixelHeight, 13);
  EXPECT_FALSE(plain.Bold);
  const TDesignFont bold = ResolveFont(form, 3);
  EXPECT_TRUE(bold.Bold && bold.Underline);
  EXPECT_EQ(bold.PixelHeight, 13);
  // lbl inherits clWhite through pnl, while edt yields clWindow instead of the form's colour, and
  // own keeps its explicit clNavy.
  EXPECT_EQ(ResolveColour(form, 2), "clWhite");
  EXPECT_EQ(ResolveColour(form, 4), "clWindow");
  EXPECT_EQ(ResolveColour(form, 5), "clNavy");
}

}  // namespace
}  // namespace setup
