/*
 * Turns dialog-description values into Qt values: design colours into QColor through the current
 * palette, design fonts into QFont, alignment names into Qt::Alignment, embedded picture and glyph
 * bytes into QPixmap, and text between the engine's local 8-bit form with CRLF line ends and
 * QString. Both picture paths go through FromImageBytes, which can build a mask from a key colour
 * for bitmaps without alpha.
 */
#include "setup/ui/dialog_style.h"

#include <QBitmap>
#include <QFontDatabase>
#include <QImage>

#include "setup/dialogs/binary_properties.h"
#include "setup/dialogs/dialog_form.h"
#include "setup/dialogs/text_compare.h"

namespace setup {
namespace {

// Maps a system colour index onto a role of the given palette, so previews follow the active
// style; the named constants and the bare numbers must all differ, or the switch would not
// compile.
QColor SystemColour(int index, const QPalette& palette) {
  switch (index) {
    case kColourWindow: return palette.color(QPalette::Base);
    case kColourWindowText: return palette.color(QPalette::Text);
    case kColourHighlight: return palette.color(QPalette::Highlight);
    case kColourHighlightText: return palette.color(QPalette::HighlightedText);
    case kColourButtonFace: return palette.color(QPalette::Window);
    case kColourButtonShadow: return palette.color(QPalette::Dark);
    // Gray text is taken from the Disabled colour group, where the palette keeps dimmed text.
    case kColourGrayText: return palette.color(QPalette::Disabled, QPalette::Text);
    case kColourButtonText: return palette.color(QPalette::ButtonText);
    case kColourButtonHighlight: return palette.color(QPalette::Light);
    case kColourInfoText: return palette.color(QPalette::ToolTipText);
    case kColourInfoBackground: return palette.color(QPalette::ToolTipBase);
    // The only fixed colour; it does not depend on the palette.
    case 1: return QColor(0x3A, 0x6E, 0xA5);   // desktop
    case 2: return palette.color(QPalette::Highlight);  // active caption
    case 3: return palette.color(QPalette::Mid);        // inactive caption
    case 4: return palette.color(QPalette::Window);     // menu
    case 6: return palette.color(QPalette::Shadow);     // window frame
    case 7: return palette.color(QPalette::WindowText); // menu text
    case 9: return palette.color(QPalette::HighlightedText);
    case 12: return palette.color(QPalette::Mid);
    case 19: return palette.color(QPalette::Light);
    case 21: return palette.color(QPalette::Shadow);
    case 22: return palette.color(QPalette::Midlight);
    case 26: return palette.color(QPalette::Link);
    case 29: return palette.color(QPalette::Highlight);
    // Any index not listed, a negative one included, gets the Window role.
    default: return palette.color(QPalette::Window);
  }
}

QPixmap FromImageBytes(const std::string& bytes, bool transparent) {
  QImage image;
  // loadFromData detects the format from the bytes themselves; data it cannot decode gives a null
  // pixmap.
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) return QPixmap();
  // Keying applies only to images that have no alpha channel of their own; the height check keeps
  // pixelColor inside the image.
  if (transparent && !image.hasAlphaChannel() && image.height() > 0) {
    // The bottom-left pixel supplies the key colour from which the mask is built.
    const QColor key = image.pixelColor(0, image.height() - 1);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(key.rgb(), Qt::MaskInColor)));
    return pixmap;
  }
  return QPixmap::fromImage(image);
}

}  // namespace

QString DialogText(const std::string& text) {
  // The explicit length keeps embedded NUL bytes, which a C-string conversion would cut off.
  QString result = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
  // CRLF is replaced before lone CR, so "a\r\nb\rc" becomes "a\nb\nc" rather than gaining an extra
  // line.
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

std::string EngineText(const QString& text) {
  QString lines = text;
  // Paragraph and line separators that Qt editors produce are first made "\n", so the next step
  // turns every line end into CRLF; "a\nb" becomes "a\r\nb".
  lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
  lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const QByteArray bytes = lines.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QColor ColourOf(const std::string& text, const QPalette& palette, const QColor& fallback) {
  const std::optional<TDesignColour> colour = ParseDesignColour(text);
  // Text that cannot be parsed gets the caller's fallback.
  if (!colour) return fallback;
  switch (colour->Kind) {
    case TDesignColour::TKind::Rgb: return QColor(QRgb(colour->Rgb));
    case TDesignColour::TKind::System: return SystemColour(colour->System, palette);
    case TDesignColour::TKind::None: return fallback;
  }
  // This is reached only for a Kind outside the listed enumerators.
  return fallback;
}

QFont FontOf(const TDesignFont& font, const QFont& base) {
  QFont result = base;
  const QString family = DialogText(font.Name);
  // An unknown family keeps the base font's family instead of letting Qt pick a substitute.
  if (QFontDatabase::hasFamily(family)) result.setFamily(family);
  // Pixel height wins over cell height, which wins over point size; a cell height of 20 gives 16
  // pixels, and 1 gives max(1, 0) = 1. With none set, the base size stays.
  if (font.PixelHeight > 0) {
    result.setPixelSize(font.PixelHeight);
  } else if (font.CellHeight > 0) {
    result.setPixelSize(std::max(1, font.CellHeight * 4 / 5));
  } else if (font.PointSize > 0) {
    result.setPointSize(font.PointSize);
  }
  // The style flags always come from `font`, so a false value clears a flag set on `base`.
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  result.setUnderline(font.Underline);
  result.setStrikeOut(font.StrikeOut);
  return result;
}

Qt::Alignment AlignmentOf(const std::string& alignment, const std::string& layout) {
  Qt::Alignment result = Qt::AlignLeft;
  // Names are matched ignoring case, and unknown names keep the defaults, left and top; "taCenter"
  // with "tlBottom" gives AlignHCenter | AlignBottom.
  if (SameTextIgnoringCase(alignment, "taRightJustify")) result = Qt::AlignRight;
  if (SameTextIgnoringCase(alignment, "taCenter")) result = Qt::AlignHCenter;
  if (SameTextIgnoringCase(layout, "tlCenter")) return result | Qt::AlignVCenter;
  if (SameTextIgnoringCase(layout, "tlBottom")) return result | Qt::AlignBottom;
  return result | Qt::AlignTop;
}

QPixmap PictureOf(const TFormValue* data, bool transparent) {
  // A missing or non-binary value gives a null pixmap, as does data that cannot be unwrapped.
  if (!data || data->Kind != TFormValueKind::Binary) return QPixmap();
  const std::optional<TPictureData> picture = UnwrapPictureData(data->Bytes);
  if (!picture) return QPixmap();
  // Only pictures of class TBitmap are keyed, and only when the caller asks for transparency.
  return FromImageBytes(picture->Image, transparent && SameTextIgnoringCase(picture->ClassName, "TBitmap"));
}

QPixmap GlyphOf(const TFormValue* data, int count) {
  if (!data || data->Kind != TFormValueKind::Binary) return QPixmap();
  const std::optional<std::string> bitmap = UnwrapGlyphData(data->Bytes);
  if (!bitmap) return QPixmap();
  // Glyph bitmaps are always keyed.
  QPixmap pixmap = FromImageBytes(*bitmap, true);
  // The bitmap holds `count` images side by side, and only the first is kept; a width of 64 with a
  // count of 4 keeps the left 16 columns. A count of 1 or less keeps the whole bitmap.
  if (count > 1 && !pixmap.isNull()) pixmap = pixmap.copy(0, 0, pixmap.width() / count, pixmap.height());
  return pixmap;
}

}  // namespace setup
