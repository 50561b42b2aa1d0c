#include "scrivet/shell/status_progress.h"

#include <QPainter>

namespace scrivet {

int ProgressPercent(int position, int maximum) {
  if (maximum <= 0) return 0;
  const long long clamped = std::max(0, std::min(position, maximum));
  return static_cast<int>(clamped * 100 / maximum);
}

QString ProgressText(int position, int maximum) {
  return QStringLiteral("Processing Status: %1%").arg(ProgressPercent(position, maximum));
}

TStatusProgress::TStatusProgress(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
  // Small enough that the widest text, "Processing Status: 100%", fits the 130-pixel panel.
  QFont small = font();
  small.setPixelSize(10);
  setFont(small);
  setMaximumHeight(18);
  Apply();
}

void TStatusProgress::SetPosition(int position) {
  FPosition = position;
  Apply();
}

void TStatusProgress::SetMaximum(int maximum) {
  FMaximum = maximum;
  Apply();
}

QString TStatusProgress::text() const { return ProgressText(FPosition, FMaximum); }

void TStatusProgress::paintEvent(QPaintEvent* event) {
  (void)event;
  // The style's own bar draws the text half on the saturated chunk and half beside it, which
  // leaves it hard to read; a light tint with the text on top reads at every position.
  QPainter painter(this);
  const QPalette& colours = palette();
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(rect(), colours.color(QPalette::Base));
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  QRect filled = inner;
  filled.setWidth(inner.width() * ProgressPercent(FPosition, FMaximum) / 100);
  QColor tint = colours.color(QPalette::Highlight);
  tint.setAlpha(80);
  painter.fillRect(filled, tint);
  painter.setPen(colours.color(QPalette::Mid));
  painter.drawRect(frame);
  painter.setPen(colours.color(QPalette::Text));
  painter.setFont(font());
  painter.drawText(inner, Qt::AlignCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, inner.width()));
}

void TStatusProgress::Apply() {
  // An empty range would make Qt draw a busy bar; show an empty bar instead.
  const int maximum = FMaximum > 0 ? FMaximum : 1;
  setRange(0, maximum);
  setValue(std::max(0, std::min(FPosition, maximum)));
  update();
}

}  // namespace scrivet
