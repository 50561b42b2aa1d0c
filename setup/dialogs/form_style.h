#pragma once

// Colours and fonts as the description gives them, resolved for one control: the designer's
// colour texts ("clBtnFace", "$00FF8000", "-16777201"), the parent chain of ParentFont and
// ParentColor, and the font properties.

#include <cstdint>
#include <optional>
#include <string>

namespace setup {

class TDialogForm;

struct TDesignColour {
  enum class TKind { Rgb, System, None };
  TKind Kind = TKind::Rgb;
  std::uint32_t Rgb = 0;  // 0xRRGGBB for Rgb
  int System = 0;         // the platform's colour index for System (clBtnFace is 15, clWindow 5, ...)
};

// Nothing for a text that is no colour.
std::optional<TDesignColour> ParseDesignColour(const std::string& text);

// System colour indexes the view maps to its palette.
inline constexpr int kColourWindow = 5;
inline constexpr int kColourWindowText = 8;
inline constexpr int kColourHighlight = 13;
inline constexpr int kColourHighlightText = 14;
inline constexpr int kColourButtonFace = 15;
inline constexpr int kColourButtonShadow = 16;
inline constexpr int kColourGrayText = 17;
inline constexpr int kColourButtonText = 18;
inline constexpr int kColourButtonHighlight = 20;
inline constexpr int kColourInfoText = 23;
inline constexpr int kColourInfoBackground = 24;

struct TDesignFont {
  std::string Name = "Tahoma";
  int PixelHeight = 11;  // the character height in pixels (designer's negative Font.Height)
  int CellHeight = 0;    // a positive Font.Height: the cell height in pixels
  int PointSize = 0;     // Font.Size when the description gives it instead of a height
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::string Colour = "clWindowText";
};

// The font of a control: its own Font.* properties over the parent's font when it has any (or
// ParentFont is False), else the parent's; the form's font over the designer's default.
TDesignFont ResolveFont(const TDialogForm& form, int control);
// The colour text of a control's background: its own Color when set, the window colour for the
// kinds that default to it, else the parent's.
std::string ResolveColour(const TDialogForm& form, int control);

}  // namespace setup
