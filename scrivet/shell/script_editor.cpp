/*
 * A QPlainTextEdit with a child gutter that hands its sizing and painting back to the editor. Line
 * marks compare block revisions with a base taken at each load and save, while Changed follows the
 * undo history. Saving trims trailing blanks and asks a guard before overwriting a file that was
 * cut at a NUL byte. Dropped local files load through RunGuarded.
 */
#include "scrivet/shell/script_editor.h"

#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QUrl>

#include "scrivet/shell/application_errors.h"
#include "scrivet/shell/qt_text.h"
#include "scrivet/engine/file_util_lib.h"
#include "scrivet/engine/script_file.h"

namespace scrivet {
namespace {

class TGutter : public QWidget {
 public:
  explicit TGutter(TScriptEditor* editor) : QWidget(editor), FEditor(editor) {}
  QSize sizeHint() const override { return QSize(FEditor->GutterWidth(), 0); }

 protected:
  void paintEvent(QPaintEvent* event) override { FEditor->PaintGutter(event); }

 private:
  TScriptEditor* FEditor;
};

// Only local file URLs count; an empty result lets a drag or drop fall back to the default text
// handling.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

TScriptEditor::TScriptEditor(QWidget* parent) : QPlainTextEdit(parent), FGutter(new TGutter(this)) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  setFont(font);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab stops are four space widths apart in the fixed-pitch font.
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
  setAcceptDrops(true);
  setFrameShape(QFrame::NoFrame);
  // These connections keep the gutter width, its scrolling and the active-line highlight in step
  // with the text.
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateGutterWidth(); });
  connect(this, &QPlainTextEdit::updateRequest, this,
          [this](const QRect& rect, int dy) { UpdateGutter(rect, dy); });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { HighlightActiveLine(); });
  UpdateGutterWidth();
  HighlightActiveLine();
  MarkUnmodified();
}

std::vector<std::string> TScriptEditor::Lines() const {
  std::vector<std::string> lines;
  const QTextDocument* document = this->document();
  // An empty document still holds one empty block; it yields no lines rather than one empty line.
  if (document->blockCount() == 1 && document->firstBlock().text().isEmpty()) return lines;
  for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
    lines.push_back(ToCodePage(block.text()));
  }
  return lines;
}

void TScriptEditor::LoadFromFile(const std::string& path) {
  // If reading throws, the text and the cut-file record stay as they were.
  const TScriptFile script = LoadScriptFile(path);
  QStringList text;
  for (const std::string& line : script.Lines) text << FromCodePage(line);
  // setPlainText also clears the undo history, so Changed is false right after a load.
  setPlainText(text.join(QLatin1Char('\n')));
  FShortenedFile = script.CutAtNul ? path : std::string();
  MarkUnmodified();
}

bool TScriptEditor::Changed() const { return document()->availableUndoSteps() > 0; }

bool TScriptEditor::HasSelection() const { return textCursor().hasSelection(); }

bool TScriptEditor::SaveToFile(const std::string& path) {
  // Only a save over the very file that was cut asks the guard; a save to any other path needs no
  // guard.
  const bool overShortened = !FShortenedFile.empty() && SameFile(path, FShortenedFile);
  if (overShortened && !(FShortenedSaveGuard && FShortenedSaveGuard(path))) return false;
  TrimTrailingWhiteSpace();
  SaveScriptLines(path, Lines());
  // That file now holds the whole text, so later saves over it do not ask again.
  if (overShortened) FShortenedFile.clear();
  MarkUnmodified();
  return true;
}

void TScriptEditor::TrimTrailingWhiteSpace() {
  // An untouched page stays untouched: without undo history the trimming is not recorded either.
  const bool recordUndo = Changed();
  if (!recordUndo) document()->setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    int length = static_cast<int>(text.size());
    while (length > 0 && text.at(length - 1).unicode() <= 32) --length;
    if (length == text.size()) continue;
    cursor.setPosition(block.position() + length);
    cursor.setPosition(block.position() + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();
  if (!recordUndo) document()->setUndoRedoEnabled(true);
}

void TScriptEditor::LoadDroppedFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) LoadFromFile(path);
}

void TScriptEditor::MarkUnmodified() {
  // A line is marked once its block revision passes this base; the repaint clears the old marks.
  FBaseRevision = document()->revision();
  FGutter->update();
}

bool TScriptEditor::LineModified(int line) const {
  const QTextBlock block = document()->findBlockByNumber(line);
  return block.isValid() && block.revision() > FBaseRevision;
}

int TScriptEditor::GutterWidth() const {
  int digits = 1;
  // One digit per power of ten, with at least three: 1234 blocks give 4 digits, and 5 blocks give
  // 3.
  for (int count = qMax(1, blockCount()); count >= 10; count /= 10) ++digits;
  digits = qMax(digits, 3);
  // The 14 pixels hold the 4-pixel mark, the 4-pixel gap before it and 6 pixels of left margin.
  return 14 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void TScriptEditor::UpdateGutterWidth() { setViewportMargins(GutterWidth(), 0, 0, 0); }

void TScriptEditor::UpdateGutter(const QRect& rect, int dy) {
  // A scroll moves the gutter by the same amount; other updates repaint only its strip beside the
  // changed area.
  if (dy != 0) {
    FGutter->scroll(0, dy);
  } else {
    FGutter->update(0, rect.y(), FGutter->width(), rect.height());
  }
  if (rect.contains(viewport()->rect())) UpdateGutterWidth();
}

void TScriptEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  FGutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void TScriptEditor::PaintGutter(QPaintEvent* event) {
  QPainter painter(FGutter);
  const QPalette& colours = palette();
  painter.fillRect(event->rect(), colours.color(QPalette::Window));
  const int markWidth = 4;
  QTextBlock block = firstVisibleBlock();
  int number = block.blockNumber();
  // Block geometry is in document coordinates; the content offset turns it into viewport, and so
  // gutter, coordinates.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  int bottom = top + qRound(blockBoundingRect(block).height());
  const int current = textCursor().blockNumber();
  // Stops once a block starts below the area to repaint; blocks above it or hidden are skipped but
  // still advance top and number.
  while (block.isValid() && top <= event->rect().bottom()) {
    if (block.isVisible() && bottom >= event->rect().top()) {
      // The same test as LineModified, shown as a strip at the gutter's right edge.
      if (block.revision() > FBaseRevision) {
        painter.fillRect(FGutter->width() - markWidth, top, markWidth, bottom - top,
                         QColor(0xE0, 0xA0, 0x20));
      }
      QFont font = this->font();
      font.setBold(number == current);
      painter.setFont(font);
      painter.setPen(number == current ? colours.color(QPalette::WindowText)
                                       : colours.color(QPalette::PlaceholderText));
      // Numbers are 1-based and right-aligned 8 pixels short of the edge, so they clear the mark.
      painter.drawText(0, top, FGutter->width() - markWidth - 4, fontMetrics().height(),
                       Qt::AlignRight, QString::number(number + 1));
    }
    block = block.next();
    top = bottom;
    bottom = top + qRound(blockBoundingRect(block).height());
    ++number;
  }
}

void TScriptEditor::HighlightActiveLine() {
  QTextEdit::ExtraSelection line;
  line.format.setBackground(QColor(0xE8, 0xF0, 0xFC));
  line.format.setProperty(QTextFormat::FullWidthSelection, true);
  line.cursor = textCursor();
  // Only the cursor's line is highlighted, not its selection; the gutter repaint moves the bold
  // number along.
  line.cursor.clearSelection();
  setExtraSelections({line});
  FGutter->update();
}

void TScriptEditor::dragEnterEvent(QDragEnterEvent* event) {
  // Accepting local-file drags here is what lets them reach dropEvent.
  if (!LocalFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragEnterEvent(event);
}

void TScriptEditor::dragMoveEvent(QDragMoveEvent* event) {
  if (!LocalFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragMoveEvent(event);
}

void TScriptEditor::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = LocalFiles(event->mimeData());
  if (paths.empty()) {
    QPlainTextEdit::dropEvent(event);
    return;
  }
  event->acceptProposedAction();
  // RunGuarded hands a read error to the application's error handler; files loaded before the
  // failing one stay loaded.
  RunGuarded([&] { LoadDroppedFiles(paths); });
}

}  // namespace scrivet
