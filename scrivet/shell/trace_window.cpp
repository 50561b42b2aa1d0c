#include "scrivet/shell/trace_window.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "scrivet/shell/qt_text.h"

namespace scrivet {

TTraceWindow::TTraceWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      FText(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("Debug Box"));
  // The program ends when the main window closes, whether the trace window shows or not.
  setAttribute(Qt::WA_QuitOnClose, false);
  FText->setReadOnly(true);
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FText->setUndoRedoEnabled(false);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(7);
  FText->setFont(font);
  FText->setTabStopDistance(FText->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FText);
}

void TTraceWindow::AppendLine(const std::string& line) {
  FText->appendPlainText(FromCodePage(line));
}

void TTraceWindow::ShowAt(int left, int top, int width, int height) {
  // Width and height are the outer size, as the trace module places the window by its edges.
  resize(width, height);
  move(left, top);
  show();
}

void TTraceWindow::HideView() { hide(); }

void TTraceWindow::ScreenSize(int& width, int& height) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen != nullptr ? screen->size() : QSize(1024, 768);
  width = size.width();
  height = size.height();
}

void TTraceWindow::SetCaption(const std::string& caption) {
  setWindowTitle(FromCodePage(caption));
}

}  // namespace scrivet
