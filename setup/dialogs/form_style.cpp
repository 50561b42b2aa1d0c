/*
 * Turns the designer's colour texts into a colour kind with an RGB value or a system index, and
 * works out a control's font and background colour text by walking up the Parent chain of a
 * TDialogForm. ParseDesignColour tries three things in order: the two no-colour names, then the
 * named table, then a number. ResolveFont resolves the parent first, then lays the control's own
 * Font.* values over the result. ResolveColour stops at the first of these: a control with its own
 * Color, a kind that defaults to clWindow, a root control, or ParentColor False.
 */
#include "setup/dialogs/form_style.h"

#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/text_compare.h"

namespace setup {
namespace {

struct TNamedColour {
  const char* Name;
  bool System;
  std::uint32_t Value;  // RGB, or the system index
};

// Names are matched linearly and without regard to case. System entries hold platform indexes, and
// no entry uses 25. RGB entries are already in 0xRRGGBB order, so unlike numeric texts they are
// not byte-swapped.
constexpr TNamedColour kColours[] = {
    {"clScrollBar", true, 0},
    {"clBackground", true, 1},
    {"clActiveCaption", true, 2},
    {"clInactiveCaption", true, 3},
    {"clMenu", true, 4},
    {"clWindow", true, 5},
    {"clWindowFrame", true, 6},
    {"clMenuText", true, 7},
    {"clWindowText", true, 8},
    {"clCaptionText", true, 9},
    {"clActiveBorder", true, 10},
    {"clInactiveBorder", true, 11},
    {"clAppWorkSpace", true, 12},
    {"clHighlight", true, 13},
    {"clHighlightText", true, 14},
    {"clBtnFace", true, 15},
    {"clBtnShadow", true, 16},
    {"clGrayText", true, 17},
    {"clBtnText", true, 18},
    {"clInactiveCaptionText", true, 19},
    {"clBtnHighlight", true, 20},
    {"cl3DDkShadow", true, 21},
    {"cl3DLight", true, 22},
    {"clInfoText", true, 23},
    {"clInfoBk", true, 24},
    {"clHotLight", true, 26},
    {"clGradientActiveCaption", true, 27},
    {"clGradientInactiveCaption", true, 28},
    {"clMenuHighlight", true, 29},
    {"clMenuBar", true, 30},
    {"clBlack", false, 0x000000},
    {"clMaroon", false, 0x800000},
    {"clGreen", false, 0x008000},
    {"clOlive", false, 0x808000},
    {"clNavy", false, 0x000080},
    {"clPurple", false, 0x800080},
    {"clTeal", false, 0x008080},
    {"clGray", false, 0x808080},
    {"clSilver", false, 0xC0C0C0},
    {"clRed", false, 0xFF0000},
    {"clLime", false, 0x00FF00},
    {"clYellow", false, 0xFFFF00},
    {"clBlue", false, 0x0000FF},
    {"clFuchsia", false, 0xFF00FF},
    {"clAqua", false, 0x00FFFF},
    {"clLtGray", false, 0xC0C0C0},
    {"clDkGray", false, 0x808080},
    {"clWhite", false, 0xFFFFFF},
    {"clMoneyGreen", false, 0xC0DCC0},
    {"clSkyBlue", false, 0xA6CAF0},
    {"clCream", false, 0xFFFBF0},
    {"clMedGray", false, 0xA0A0A4},
};

// A control that sets any Font.* property itself gets its own font even when ParentFont is True.
bool HasFontProperty(const TDialogForm& form, int control) {
  for (const TFormProperty& property : form.Control(control).Properties) {
    if (StartsWithIgnoringCase(property.Name, "Font.")) return true;
  }
  return false;
}

}  // namespace

// The None names are checked first. An unknown name falls through to FormInteger and yields
// nothing unless it parses as a number.
std::optional<TDesignColour> ParseDesignColour(const std::string& text) {
  if (SameTextIgnoringCase(text, "clNone") || SameTextIgnoringCase(text, "clDefault")) {
    TDesignColour colour;
    colour.Kind = TDesignColour::TKind::None;
    return colour;
  }
  for (const TNamedColour& named : kColours) {
    if (!SameTextIgnoringCase(text, named.Name)) continue;
    TDesignColour colour;
    colour.Kind = named.System ? TDesignColour::TKind::System : TDesignColour::TKind::Rgb;
    if (named.System) {
      colour.System = static_cast<int>(named.Value);
    } else {
      colour.Rgb = named.Value;
    }
    return colour;
  }
  // The 64-bit value is cut to 32 bits, so negatives wrap. For example, -16777201 becomes
  // 0xFF00000F, and the high-byte test below gives system index 15.
  const std::optional<std::int64_t> number = FormInteger(text);
  if (!number) return std::nullopt;
  const auto value = static_cast<std::uint32_t>(*number);
  // Kind stays at its default Rgb for ordinary numbers. For example, $00FF8000 moves low byte 0x00
  // to red, keeps 0x80 as green and moves 0xFF to blue, giving Rgb 0x0080FF.
  TDesignColour colour;
  if ((value & 0xFF000000u) == 0xFF000000u) {
    colour.Kind = TDesignColour::TKind::System;
    colour.System = static_cast<int>(value & 0xFF);
  } else if (value == 0x1FFFFFFFu || value == 0x20000000u) {
    colour.Kind = TDesignColour::TKind::None;
  } else {
    // The designer's $00BBGGRR.
    colour.Rgb = ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
  }
  return colour;
}

// The recursion starts from the TDesignFont defaults at the root, and each level overrides what it
// sets. A root control always applies its own properties. A child with ParentFont True and no
// Font.* property returns its parent's font unchanged.
TDesignFont ResolveFont(const TDialogForm& form, int control) {
  TDesignFont font;
  const int parent = form.Control(control).Parent;
  if (parent >= 0) {
    font = ResolveFont(form, parent);
    if (form.Bool(control, "ParentFont", true) && !HasFontProperty(form, control)) return font;
  }
  if (const TFormValue* name = form.Value(control, "Font.Name")) font.Name = FormValueText(*name);
  // The sign picks the field: negative gives PixelHeight, positive gives CellHeight, and zero
  // leaves both 0. An unparsable height counts as -11, which gives PixelHeight 11. PointSize is
  // cleared so an inherited size does not beat this height.
  if (const TFormValue* height = form.Value(control, "Font.Height")) {
    const std::int64_t value = FormInteger(FormValueText(*height)).value_or(-11);
    font.PixelHeight = value < 0 ? static_cast<int>(-value) : 0;
    font.CellHeight = value > 0 ? static_cast<int>(value) : 0;
    font.PointSize = 0;
  }
  // Font.Size is read after Font.Height, so when both are set the size wins and the heights are
  // cleared. An unparsable size counts as 8.
  if (const TFormValue* size = form.Value(control, "Font.Size")) {
    font.PointSize = static_cast<int>(FormInteger(FormValueText(*size)).value_or(8));
    font.PixelHeight = 0;
    font.CellHeight = 0;
  }
  if (const TFormValue* style = form.Value(control, "Font.Style")) {
    // A Font.Style replaces the inherited flags entirely, so an empty set clears all four.
    font.Bold = font.Italic = font.Underline = font.StrikeOut = false;
    for (const std::string& name : style->Names) {
      if (SameTextIgnoringCase(name, "fsBold")) font.Bold = true;
      if (SameTextIgnoringCase(name, "fsItalic")) font.Italic = true;
      if (SameTextIgnoringCase(name, "fsUnderline")) font.Underline = true;
      if (SameTextIgnoringCase(name, "fsStrikeOut")) font.StrikeOut = true;
    }
  }
  if (const TFormValue* colour = form.Value(control, "Font.Color")) font.Colour = FormValueText(*colour);
  return font;
}

// The fallback is the kind's default Color text, or clBtnFace when the kind has none. A kind
// defaulting to clWindow never inherits, even with ParentColor True.
std::string ResolveColour(const TDialogForm& form, int control) {
  if (const TFormValue* colour = form.Value(control, "Color")) return FormValueText(*colour);
  const int parent = form.Control(control).Parent;
  const std::string fallback = DefaultPropertyText(form.Control(control).Kind, "Color").value_or("clBtnFace");
  if (parent < 0 || fallback == "clWindow") return fallback;
  if (!form.Bool(control, "ParentColor", true)) return fallback;
  return ResolveColour(form, parent);
}

}  // namespace setup
