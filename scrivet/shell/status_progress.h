#pragma once
// TStatusProgress: the progress indicator in the first panel of the main window's status bar,
// showing "Processing Status: " and the position as a percentage of the range 0 to maximum. The
// bar is drawn as a light tint behind the text, so the text stays readable at every position.
#include <QProgressBar>
#include <QString>

#include "scrivet/platform/progress_indicator.h"

namespace scrivet {

// The percentage shown for a position in 0..maximum (0 when the range is empty), truncated.
int ProgressPercent(int position, int maximum);
// "Processing Status: N%".
QString ProgressText(int position, int maximum);

class TStatusProgress : public QProgressBar, public IProgressIndicator {
  Q_OBJECT

 public:
  // Minimum 0, maximum 100, position 0.
  explicit TStatusProgress(QWidget* parent = nullptr);

  void SetPosition(int position) override;
  void SetMaximum(int maximum) override;
  int Maximum() const override { return FMaximum; }
  int Position() const { return FPosition; }

  QString text() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Apply();

  int FPosition = 0;
  int FMaximum = 100;
};

}  // namespace scrivet
