/*
 * Draws the program picture and the command icons with QPainter instead of loading image files.
 * Each paint function draws on a 32 by 32 grid. Draw scales that grid to the requested pixel size
 * on a transparent pixmap, and MakeIcon renders the same function at four sizes into one QIcon.
 * Two shared helpers draw a dog-eared page and rows of text lines used by several icons, and
 * CommandIcon picks the paint function for each command.
 */
#include "scrivet/shell/app_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {
namespace {

// Everything is drawn on a 32 x 32 grid and scaled.
using TPainterFn = void (*)(QPainter&);

QPixmap Draw(int size, TPainterFn paint) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Size 16 gives a scale of 0.5, so a 28-unit circle comes out 14 px wide; size 48 gives 1.5.
  painter.scale(size / 32.0, size / 32.0);
  paint(painter);
  return pixmap;
}

QIcon MakeIcon(TPainterFn paint) {
  QIcon icon;
  // QIcon chooses among these pixmaps when asked for a particular size.
  for (const int size : {16, 24, 32, 48}) icon.addPixmap(Draw(size, paint));
  return icon;
}

void Page(QPainter& p, const QRectF& r, const QColor& fill = Qt::white) {
  QPainterPath path;
  // The folded corner is 30% of the width: a 22-unit page loses a 6.6-unit corner.
  const qreal fold = r.width() * 0.3;
  path.moveTo(r.topLeft());
  path.lineTo(r.right() - fold, r.top());
  // The two points cut the top-right corner off along a diagonal.
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.bottomRight());
  path.lineTo(r.bottomLeft());
  path.closeSubpath();
  p.setPen(QPen(QColor(0x55, 0x66, 0x77), 1.5));
  p.setBrush(fill);
  p.drawPath(path);
}

void Lines(QPainter& p, qreal left, qreal top, qreal width, int count, qreal step = 4) {
  p.setPen(QPen(QColor(0x5A, 0x7A, 0xA8), 1.6, Qt::SolidLine, Qt::RoundCap));
  // Draws count lines, each step units below the last: PaintCopy's three lines fall at y 16, 20
  // and 24.
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(left, top + i * step), QPointF(left + width, top + i * step));
}

void PaintProgram(QPainter& p) {
  Page(p, QRectF(5, 2, 22, 28));
  Lines(p, 9, 8, 12, 2);
  p.setPen(QPen(QColor(0x1F, 0x5F, 0xB0), 3.2, Qt::SolidLine, Qt::RoundCap));
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(15);
  font.setBold(true);
  p.setFont(font);
  // The letter sits in the lower part of the page, below the two lines at y 8 and 12.
  p.drawText(QRectF(5, 13, 22, 17), Qt::AlignCenter, QStringLiteral("S"));
}

void PaintOpen(QPainter& p) {
  p.setPen(QPen(QColor(0x9A, 0x6B, 0x10), 1.5));
  p.setBrush(QColor(0xF2, 0xC9, 0x4C));
  p.drawRoundedRect(QRectF(3, 8, 26, 19), 2, 2);
  p.setBrush(QColor(0xF7, 0xDA, 0x7A));
  QPainterPath flap;
  flap.moveTo(3, 27);
  flap.lineTo(8, 14);
  flap.lineTo(30, 14);
  flap.lineTo(26, 27);
  flap.closeSubpath();
  p.drawPath(flap);
}

void PaintSave(QPainter& p) {
  p.setPen(QPen(QColor(0x1B, 0x3F, 0x7A), 1.5));
  p.setBrush(QColor(0x2E, 0x6B, 0xC6));
  p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9, 5, 14, 8));
  p.setBrush(QColor(0xDD, 0xE6, 0xF3));
  p.drawRect(QRectF(8, 18, 16, 10));
}

void PaintSaveAs(QPainter& p) {
  PaintSave(p);
  p.setPen(QPen(QColor(0xC0, 0x50, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
  // A diagonal stroke over the lower right of the disk sets Save As apart from Save.
  p.drawLine(QPointF(18, 28), QPointF(29, 17));
}

void PaintExecute(QPainter& p) {
  p.setPen(QPen(QColor(0x1E, 0x7A, 0x2E), 1.5));
  p.setBrush(QColor(0x3C, 0xB0, 0x4A));
  p.drawEllipse(QRectF(2, 2, 28, 28));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  QPolygonF play;
  play << QPointF(12, 9) << QPointF(24, 16) << QPointF(12, 23);
  p.drawPolygon(play);
}

void PaintCut(QPainter& p) {
  p.setPen(QPen(QColor(0x44, 0x4E, 0x5A), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9, 3), QPointF(20, 21));
  p.drawLine(QPointF(23, 3), QPointF(12, 21));
  p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 2.2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(5, 20, 8, 8));
  p.drawEllipse(QRectF(19, 20, 8, 8));
}

void PaintCopy(QPainter& p) {
  // A tinted page behind and a white page overlapping it in front.
  Page(p, QRectF(4, 3, 16, 20), QColor(0xEE, 0xF2, 0xF8));
  Page(p, QRectF(12, 9, 16, 20));
  Lines(p, 15, 16, 8, 3);
}

void PaintPaste(QPainter& p) {
  p.setPen(QPen(QColor(0x6B, 0x45, 0x1E), 1.5));
  p.setBrush(QColor(0xC8, 0x8E, 0x4A));
  p.drawRoundedRect(QRectF(4, 5, 20, 24), 2, 2);
  p.setBrush(QColor(0xB0, 0xB8, 0xC0));
  p.drawRoundedRect(QRectF(9, 2, 10, 6), 1.5, 1.5);
  Page(p, QRectF(14, 12, 15, 18));
  Lines(p, 17, 19, 7, 3);
}

void PaintAbout(QPainter& p) {
  p.setPen(QPen(QColor(0x1B, 0x4F, 0x9A), 1.5));
  p.setBrush(QColor(0x3A, 0x7B, 0xD5));
  p.drawEllipse(QRectF(2, 2, 28, 28));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The dot and the rounded bar below it form an "i" on the disk.
  p.drawEllipse(QRectF(14, 7, 4, 4));
  p.drawRoundedRect(QRectF(14, 13, 4, 12), 1.5, 1.5);
}

void PaintCommands(QPainter& p) {
  Page(p, QRectF(5, 2, 22, 28));
  p.setPen(QPen(QColor(0x3C, 0xB0, 0x4A), 2.2, Qt::SolidLine, Qt::RoundCap));
  // Bullets at y 10, 15, 20 and 25 line up with the four lines drawn 5 units apart from y 10.
  for (int i = 0; i < 4; ++i) p.drawPoint(QPointF(10, 10 + i * 5));
  Lines(p, 13, 10, 9, 4, 5);
}

void PaintContents(QPainter& p) {
  p.setPen(QPen(QColor(0x1B, 0x3F, 0x7A), 1.5));
  p.setBrush(QColor(0x2E, 0x6B, 0xC6));
  p.drawRoundedRect(QRectF(5, 3, 22, 26), 2, 2);
  p.setBrush(Qt::white);
  // A white band along the bottom of the cover.
  p.drawRect(QRectF(7, 25, 20, 4));
  p.setPen(Qt::white);
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(16);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRectF(5, 3, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
}

void PaintExit(QPainter& p) {
  p.setPen(QPen(QColor(0x8A, 0x1C, 0x1C), 1.5));
  p.setBrush(QColor(0xD6, 0x45, 0x45));
  p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(11, 11), QPointF(21, 21));
  p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

}  // namespace

// One pixmap at the exact size, unlike the multi-size icons; the About box asks for 64.
QPixmap ProgramPicture(int size) { return Draw(size, PaintProgram); }

QIcon ProgramIcon() { return MakeIcon(PaintProgram); }

QIcon CommandIcon(TCommand command) {
  switch (command) {
    case cmdExecute: return MakeIcon(PaintExecute);
    case cmdOpen: return MakeIcon(PaintOpen);
    case cmdSave: return MakeIcon(PaintSave);
    case cmdSaveAs: return MakeIcon(PaintSaveAs);
    case cmdContents: return MakeIcon(PaintContents);
    case cmdHelpCommands: return MakeIcon(PaintCommands);
    case cmdAbout: return MakeIcon(PaintAbout);
    case cmdCut: return MakeIcon(PaintCut);
    case cmdCopy: return MakeIcon(PaintCopy);
    case cmdPaste: return MakeIcon(PaintPaste);
    case cmdExit: return MakeIcon(PaintExit);
    // cmdCount is not a command; it and any value not listed return an empty icon.
    case cmdCount: break;
  }
  return QIcon();
}

}  // namespace scrivet
