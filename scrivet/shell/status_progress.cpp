#include "scrivet/shell/status_progress.h"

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
  QFont small = font();
  small.setPixelSize(11);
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

void TStatusProgress::Apply() {
  // An empty range would make Qt draw a busy bar; show an empty bar instead.
  const int maximum = FMaximum > 0 ? FMaximum : 1;
  setRange(0, maximum);
  setValue(std::max(0, std::min(FPosition, maximum)));
  update();
}

}  // namespace scrivet
