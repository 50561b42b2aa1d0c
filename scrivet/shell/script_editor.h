#pragma once
// TScriptEditor: the text editor of one script page. A plain-text editor without word wrap, with a
// gutter of line numbers that marks lines modified since the last load or save, a highlighted
// active line, and files dropped on it loaded into it. Its undo history decides whether the page
// counts as changed.
#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "scrivet/shell/page_questions.h"

namespace scrivet {

class TScriptEditor : public QPlainTextEdit, public IScriptDocument {
  Q_OBJECT

 public:
  explicit TScriptEditor(QWidget* parent = nullptr);

  // The script lines in the process code page. An empty editor has no lines.
  std::vector<std::string> Lines() const;
  // Replaces the text with the file's lines and empties the undo history. Raises EInOutError when
  // the file cannot be read; the editor keeps its text then.
  void LoadFromFile(const std::string& path);
  // True when the file last loaded held a NUL byte, so that the text is only its part before it.
  bool CutAtNul() const { return !FShortenedFile.empty(); }
  // Asked before the text of a file cut at a NUL byte is saved over that file; saving goes on only
  // when it returns true. Without a guard such a save is refused.
  void SetShortenedSaveGuard(std::function<bool(const std::string& path)> guard) { FShortenedSaveGuard = std::move(guard); }

  // IScriptDocument. SaveToFile first removes trailing white space from every line on screen, then
  // writes the lines; lines written count as unmodified in the gutter afterwards.
  bool Changed() const override;
  std::string FilePath() const override { return FFilePath; }
  bool SaveToFile(const std::string& path) override;

  // The page's file path store (the editor's hint text).
  void SetFilePath(const std::string& path) { FFilePath = path; }
  bool HasSelection() const;

  // Loads dropped files one after the other (the last one stays); caption and file path stay.
  void LoadDroppedFiles(const std::vector<std::string>& paths);

  // Gutter support.
  int GutterWidth() const;
  void PaintGutter(QPaintEvent* event);
  // True when the line (0-based) changed since the last load or save.
  bool LineModified(int line) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void UpdateGutterWidth();
  void UpdateGutter(const QRect& rect, int dy);
  void HighlightActiveLine();
  void TrimTrailingWhiteSpace();
  void MarkUnmodified();

  QWidget* FGutter;
  std::string FFilePath;
  std::string FShortenedFile;  // the file loaded when it was cut at a NUL byte
  std::function<bool(const std::string&)> FShortenedSaveGuard;
  int FBaseRevision = 0;
};

}  // namespace scrivet
