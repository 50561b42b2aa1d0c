#pragma once

// The designer's texts, colours, fonts, alignments and pictures as Qt values, for the dialog view.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <string>

#include "setup/dialogs/form_style.h"

namespace setup {

class TDialogForm;
struct TFormValue;

// 8-bit texts of the engine (process code page) and back; CR LF and CR become "\n".
QString DialogText(const std::string& text);
std::string EngineText(const QString& text);

// A designer's colour text as a colour of `palette`; `fallback` for clNone and for texts that
// are no colour.
QColor ColourOf(const std::string& text, const QPalette& palette, const QColor& fallback);
// The designer's font over `base` (whose family stands in for fonts the machine lacks).
QFont FontOf(const TDesignFont& font, const QFont& base);

// "taLeftJustify", "taRightJustify", "taCenter" with "tlTop", "tlCenter", "tlBottom".
Qt::Alignment AlignmentOf(const std::string& alignment, const std::string& layout);

// The graphic of Picture.Data; a null pixmap when there is none or Qt cannot read it. With
// `transparent` the colour of the bottom-left pixel of a bitmap becomes transparent.
QPixmap PictureOf(const TFormValue* data, bool transparent);
// A glyph (Glyph.Data, Bitmaps.*): its bottom-left pixel's colour is transparent; with
// `count` > 1 the bitmap holds that many images side by side and the first is taken.
QPixmap GlyphOf(const TFormValue* data, int count);

}  // namespace setup
