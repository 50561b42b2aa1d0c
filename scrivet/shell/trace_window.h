#pragma once
// TTraceWindow: the trace window on the screen. A separate top-level window that stays on top of
// other windows, with a sizeable border, a close button only, and a read-only text view in a small
// fixed font without word wrap. The trace module draws on it through ITraceView.
#include <QPlainTextEdit>
#include <QWidget>

#include "scrivet/trace/trace_view.h"

namespace scrivet {

class TTraceWindow : public QWidget, public ITraceView {
  Q_OBJECT

 public:
  TTraceWindow();

  void AppendLine(const std::string& line) override;
  void ShowAt(int left, int top, int width, int height) override;
  void HideView() override;
  void ScreenSize(int& width, int& height) const override;
  void SetCaption(const std::string& caption) override;

  QPlainTextEdit* TextView() const { return FText; }

 private:
  QPlainTextEdit* FText;
};

}  // namespace scrivet
