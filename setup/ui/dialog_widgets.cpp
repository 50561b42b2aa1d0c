/*
 * Builds one Qt widget for each designed control and keeps it matching the form model.
 * MakeControlView picks a view class by control kind; each view creates its widget under the given
 * parent, names it after the control, and sends the user's input to the dialog through calls such
 * as Clicked, EditChanged, MemoChanged and Scrolled. Sync copies the model's properties into the
 * widget, with SyncCommon handling enabled, visible, font and colours, and Fit may adjust the
 * designed rectangle. Views keep only the control index and read the form through the window each
 * time, and the drawn controls paint straight from the form at paint time. Syncing() and FFilling
 * keep a view from reporting text or values that its own Sync set.
 */
#include "setup/ui/dialog_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <functional>

#include "setup/dialogs/dialog_transcript.h"
#include "setup/dialogs/edit_mask.h"
#include "setup/dialogs/form_style.h"
#include "setup/dialogs/pool_template.h"
#include "setup/dialogs/text_compare.h"
#include "setup/ui/dialog_style.h"
#include "setup/ui/dialog_window.h"

namespace setup {

// These accessors go through the window on each call, so a view always reads the dialog's current
// form.
TPoolTemplate& TControlView::Dialog() const { return FWindow.Dialog(); }
const TDialogForm& TControlView::Form() const { return FWindow.Dialog().Form(); }
const TDialogControl& TControlView::Model() const { return Form().Control(FControl); }
bool TControlView::Syncing() const { return FWindow.Syncing(); }

// A font colour of clWindowText or clBtnText keeps the palette's text colours; any other colour
// sets the window-text, text and button-text roles. With `background`, a kind whose default Color
// is clWindow, such as an edit, colours the Base role. Other kinds colour Window and fill their
// background only when their colour differs from their parent's, or when they have no parent, so a
// control with its parent's colour stays see-through.
void TControlView::SyncCommon(QWidget* widget, bool background) const {
  const TDialogForm& form = Form();
  widget->setEnabled(form.Bool(FControl, "Enabled", true));
  widget->setVisible(form.Bool(FControl, "Visible", true));
  const TDesignFont designFont = ResolveFont(form, FControl);
  const QFont font = FontOf(designFont, QApplication::font());
  // The font is set only when it changes, which avoids a font-change event and relayout on every
  // sync.
  if (widget->font() != font) widget->setFont(font);
  QPalette palette = widget->palette();
  const QPalette base = QApplication::palette();
  if (!SameTextIgnoringCase(designFont.Colour, "clWindowText") &&
      !SameTextIgnoringCase(designFont.Colour, "clBtnText")) {
    const QColor text = ColourOf(designFont.Colour, base, base.color(QPalette::WindowText));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
  }
  if (background) {
    const std::string own = ResolveColour(form, FControl);
    const int parent = Model().Parent;
    // A negative parent means the control sits directly on the form.
    const std::string inherited = parent >= 0 ? ResolveColour(form, parent) : std::string();
    const bool window = DefaultPropertyText(Model().Kind, "Color").value_or("") == "clWindow";
    const QColor colour = ColourOf(own, base, base.color(window ? QPalette::Base : QPalette::Window));
    if (window) {
      palette.setColor(QPalette::Base, colour);
    } else {
      palette.setColor(QPalette::Window, colour);
      widget->setAutoFillBackground(own != inherited || parent < 0);
    }
  }
  widget->setPalette(palette);
}

namespace {

// Accelerator marks shown the Qt way ("&" before the mnemonic, "&&" for "&").
QString CaptionText(const std::string& caption) { return DialogText(caption); }

// Tags 1 through 6 inclusive count, so tag 5 is true and 0 or 7 are false. Labels and images with
// such a tag get a hand cursor.
bool RoleTag(const TDialogForm& form, int control) {
  const std::int64_t tag = form.Tag(control);
  return tag >= 1 && tag <= 6;
}

// A label that reports clicks.
class TClickLabel : public QLabel {
public:
  using QLabel::QLabel;
  std::function<void()> Clicked;

protected:
  // The base handler runs first. A click counts only when the left button is released inside the
  // label, so dragging off cancels it.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Clicked) Clicked();
  }
};

// A widget painted by a function, reporting clicks.
class TPaintedWidget : public QWidget {
public:
  using QWidget::QWidget;
  std::function<void(QPainter&)> Paint;
  std::function<void()> Clicked;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (Paint) Paint(painter);
  }
  // Only the release is handled. A release inside the widget counts as a click.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Clicked) Clicked();
  }
};

// The top and left lines take the first colour and the bottom and right the second, so light then
// dark looks raised and dark then light looks sunken.
void DrawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
  painter.setPen(topLeft);
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.setPen(bottomRight);
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
}

// Labels and static texts (TLabel, TStaticText).
class TLabelView : public TControlView {
public:
  TLabelView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FLabel = new TClickLabel(parent);
    FLabel->setObjectName(DialogText(Model().Name));
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->Clicked = [this] { Dialog().Clicked(FControl); };
    // Only TLabel gets the hand cursor for a role tag; static texts never do.
    if (Model().Kind == TControlKind::Label && RoleTag(Form(), control)) FLabel->setCursor(Qt::PointingHandCursor);
  }
  QWidget* Widget() const override { return FLabel; }

  void Sync() override {
    const TDialogForm& form = Form();
    // A transparent label gets no background fill.
    SyncCommon(FLabel, !form.Bool(FControl, "Transparent", false));
    const std::string caption = form.Text(FControl, "Caption");
    const bool accelerators = form.Bool(FControl, "ShowAccelChar", true);
    // When FocusControl names a control with a widget, the "&" marks stay, so Qt underlines the
    // mnemonic and Alt+key focuses that widget. Without a buddy the marks are stripped. With
    // ShowAccelChar off the caption is shown as written.
    QWidget* buddy = FWindow.ControlWidget(form.Text(FControl, "FocusControl"));
    if (buddy && accelerators) {
      FLabel->setTextFormat(Qt::PlainText);
      FLabel->setText(CaptionText(caption));
      FLabel->setBuddy(buddy);
    } else {
      FLabel->setText(DialogText(accelerators ? StripAccelerators(caption) : caption));
    }
    const bool staticText = Model().Kind == TControlKind::StaticText;
    // A static text wraps whenever its caption holds a newline, even without WordWrap.
    FLabel->setWordWrap(form.Bool(FControl, "WordWrap", false) || (staticText && caption.find('\n') != std::string::npos));
    FLabel->setAlignment(AlignmentOf(form.Text(FControl, "Alignment"),
                                     staticText ? "tlTop" : form.Text(FControl, "Layout")));
    if (staticText) {
      const std::string border = form.Text(FControl, "BorderStyle");
      if (SameTextIgnoringCase(border, "sbsSingle")) {
        FLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
      } else if (SameTextIgnoringCase(border, "sbsSunken")) {
        FLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      } else {
        FLabel->setFrameStyle(QFrame::NoFrame);
      }
    }
  }

  // Auto-sized labels fit their text in this machine's fonts, so nothing is cut off: a label on
  // one line takes the width of its text (keeping the edge its alignment names), a wrapping one
  // the height of its wrapped text.
  QRect Fit(const QRect& rect) const override {
    if (!Form().Bool(FControl, "AutoSize", true)) return rect;
    const QFontMetrics metrics(FLabel->font());
    const int frame = FLabel->frameWidth() * 2;
    if (FLabel->wordWrap()) {
      // A wrapping label keeps its design width and takes the height of its wrapped text, but
      // never less than the design height.
      const int height = FLabel->heightForWidth(rect.width());
      return QRect(rect.left(), rect.top(), rect.width(), std::max(rect.height(), height));
    }
    const QStringList lines = FLabel->text().split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    // The width is the widest line plus the frame on both sides plus one pixel. Example: a
    // 60-pixel line without a frame gives 61; for a right-aligned label at left 100 and width 40,
    // right() is 139, so the new left is 140 − 61 = 79.
    width += frame + 1;
    // The height is one line spacing per line plus the frame, but at least the design height.
    const int height = std::max(rect.height(), static_cast<int>(lines.size()) * metrics.lineSpacing() + frame);
    const Qt::Alignment alignment = FLabel->alignment();
    int left = rect.left();
    if (alignment & Qt::AlignRight) left = rect.right() + 1 - width;
    if (alignment & Qt::AlignHCenter) left = rect.left() + (rect.width() - width) / 2;
    return QRect(left, rect.top(), std::max(width, rect.width()), height);
  }

private:
  TClickLabel* FLabel;
};

// TEdit and TMaskEdit.
class TEditView : public TControlView {
public:
  TEditView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FEdit = new QLineEdit(parent);
    FEdit->setObjectName(DialogText(Model().Name));
    // The designer's EditMask is translated to a Qt input mask. An empty translation leaves the
    // edit without a mask.
    const TEditMask mask = TranslateEditMask(Form().Text(control, "EditMask"));
    if (!mask.InputMask.empty()) FEdit->setInputMask(DialogText(mask.InputMask));
    // textEdited fires only for user edits and not for setText, so Sync never echoes its own text
    // back to the dialog.
    QObject::connect(FEdit, &QLineEdit::textEdited, FEdit, [this](const QString& typed) { Edited(typed); });
  }
  QWidget* Widget() const override { return FEdit; }

  void Sync() override {
    const TDialogForm& form = Form();
    SyncCommon(FEdit, true);
    const QString text = DialogText(form.Text(FControl, "Text"));
    // The text is replaced only when it differs, so the cursor and selection are not disturbed
    // while the user types.
    if (FEdit->text() != text) FEdit->setText(text);
    const std::int64_t maximum = form.Integer(FControl, "MaxLength", 0);
    // A MaxLength of 0, a negative one or one of 32767 and up gives 32767; a MaxLength of 3 gives
    // 3.
    FEdit->setMaxLength(maximum > 0 && maximum < 32767 ? static_cast<int>(maximum) : 32767);
    FEdit->setReadOnly(form.Bool(FControl, "ReadOnly", false));
    // Any non-empty PasswordChar hides the text. The character itself is not used.
    FEdit->setEchoMode(form.Text(FControl, "PasswordChar").empty() ? QLineEdit::Normal : QLineEdit::Password);
  }

private:
  // CharCase converts the typed text, and the cursor is put back because setText moves it to the
  // end. Without a mask the edit counts as filled once a positive MaxLength is reached: with
  // MaxLength 3, "abc" is filled. With a mask it counts as filled when Qt accepts the input and
  // the text holds no space.
  void Edited(const QString& typed) {
    QString text = typed;
    const std::string charCase = Form().Text(FControl, "CharCase");
    if (SameTextIgnoringCase(charCase, "ecUpperCase") || SameTextIgnoringCase(charCase, "ecLowerCase")) {
      text = SameTextIgnoringCase(charCase, "ecUpperCase") ? typed.toUpper() : typed.toLower();
      if (text != typed) {
        const int cursor = FEdit->cursorPosition();
        FEdit->setText(text);
        FEdit->setCursorPosition(cursor);
      }
    }
    const bool filled = FEdit->inputMask().isEmpty()
                            ? Form().Integer(FControl, "MaxLength", 0) > 0 && text.size() >= FEdit->maxLength()
                            : FEdit->hasAcceptableInput() && !text.contains(QLatin1Char(' '));
    Dialog().EditChanged(FControl, EngineText(text), filled);
  }

  QLineEdit* FEdit;
};

// Reports the scroll position of a watched text after each scroll, mouse-wheel turn and key (the
// text editors move their scroll bars without a signal when the keyboard scrolls them).
class TScrollWatch : public QObject {
public:
  // The watch is parented to the area, so it goes with it. It filters the viewport for wheel turns
  // and the area itself for keys.
  TScrollWatch(QAbstractScrollArea* area, std::function<void()> report) : QObject(area), FReport(std::move(report)) {
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FReport(); });
    QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { FReport(); });
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The report is queued to run after the event, so it reads the scroll bar once the wheel or
    // key has moved it. Returning false lets the event through.
    if (event->type() == QEvent::Wheel || event->type() == QEvent::KeyPress)
      QTimer::singleShot(0, this, [this] { FReport(); });
    return false;
  }

private:
  std::function<void()> FReport;
};

// The common part of TMemo and TRichEdit: read-only state, scroll bars, wrapping and the watch
// for the licence gate.
template <typename TEditor>
class TTextView : public TControlView {
public:
  TTextView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FEditor = new TEditor(parent);
    FEditor->setObjectName(DialogText(Model().Name));
    // The watch is owned by the editor through its QObject parent.
    new TScrollWatch(FEditor, [this] { ReportScroll(); });
    QObject::connect(FEditor, &TEditor::textChanged, FEditor, [this] {
      // Text set by Sync, whether while the window syncs or while FFilling is set, is not reported
      // as a user change.
      if (!Syncing() && !FFilling) Dialog().MemoChanged(FControl, EngineText(FEditor->toPlainText()));
    });
  }
  QWidget* Widget() const override { return FEditor; }

  void Shown() override {
    // Everything fits: the text is read to its end without a scroll.
    QTimer::singleShot(0, FEditor, [this] {
      if (FEditor->isVisible() && FEditor->verticalScrollBar()->maximum() == 0) ReportScroll();
    });
  }

protected:
  void SyncFrame() {
    const TDialogForm& form = Form();
    SyncCommon(FEditor, true);
    const bool readOnly = form.Bool(FControl, "ReadOnly", false);
    FEditor->setReadOnly(readOnly);
    // A read-only text is still read with the keyboard: arrows, Page Down, Ctrl+End move through it.
    if (readOnly) FEditor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const std::string bars = form.Text(FControl, "ScrollBars");
    const bool vertical = SameTextIgnoringCase(bars, "ssVertical") || SameTextIgnoringCase(bars, "ssBoth");
    const bool horizontal = SameTextIgnoringCase(bars, "ssHorizontal") || SameTextIgnoringCase(bars, "ssBoth");
    // Scroll bars the design does not ask for still appear when the text needs them.
    FEditor->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    FEditor->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // Unless WantTabs is set, Tab moves the focus instead of inserting a tab.
    FEditor->setTabChangesFocus(!form.Bool(FControl, "WantTabs", false));
  }

  // Joins Lines.Strings with "\n" and no trailing newline; an empty list gives an empty text.
  QString Joined() const {
    const std::vector<std::string> lines = Form().Strings(FControl, "Lines.Strings");
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += QLatin1Char('\n');
      text += DialogText(lines[i]);
    }
    return text;
  }

  // The range sent is maximum + page − 1, so the position plus a page reaches it only at the
  // bottom. Example: maximum 90 and page step 10 give range 99, and at value 90, 90 + 10 − 1 = 99.
  // The page is at least 1 so a zero page step cannot collapse the range.
  void ReportScroll() {
    const QScrollBar* bar = FEditor->verticalScrollBar();
    const std::int64_t page = std::max(1, bar->pageStep());
    Dialog().Scrolled(FControl, {bar->maximum() + page - 1, bar->value(), page});
  }

  TEditor* FEditor;
  bool FFilling = false;
};

class TMemoView : public TTextView<QPlainTextEdit> {
public:
  using TTextView::TTextView;
  void Sync() override {
    SyncFrame();
    FEditor->setLineWrapMode(Form().Bool(FControl, "WordWrap", true) ? QPlainTextEdit::WidgetWidth
                                                                     : QPlainTextEdit::NoWrap);
    const QString text = Joined();
    // The memo is refilled only when its text differs, so its scroll position is not reset on each
    // sync. FFilling blocks the MemoChanged report meanwhile.
    if (FEditor->toPlainText() != text) {
      FFilling = true;
      FEditor->setPlainText(text);
      FFilling = false;
    }
  }
};

class TRichEditView : public TTextView<QTextEdit> {
public:
  using TTextView::TTextView;
  void Sync() override {
    SyncFrame();
    // Pasted or dropped formatting arrives as plain text.
    FEditor->setAcceptRichText(false);
    FEditor->setLineWrapMode(Form().Bool(FControl, "WordWrap", true) ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    const bool rich = Model().HasRich;
    const QString text = rich ? DialogText(Model().Rich.PlainText()) : Joined();
    // When neither the mode nor the text has changed, the editor is left alone, so its formatting
    // and scroll position stay.
    if (rich == FShowsRich && FEditor->toPlainText() == text) return;
    FFilling = true;
    if (rich) {
      FillRich();
    } else {
      FEditor->setPlainText(text);
    }
    FFilling = false;
    FShowsRich = rich;
  }

private:
  // The first paragraph takes the document's existing empty block, and each later one starts a new
  // block. Sizes come in half points, so 24 gives 12 pt. The cursor goes back to the start so the
  // text shows from its top.
  void FillRich() {
    FEditor->clear();
    QTextCursor cursor(FEditor->document());
    const QFont base = FEditor->font();
    bool first = true;
    for (const TRichParagraph& paragraph : Model().Rich.Paragraphs) {
      QTextBlockFormat block;
      switch (paragraph.Alignment) {
        case TRichAlignment::Centre: block.setAlignment(Qt::AlignHCenter); break;
        case TRichAlignment::Right: block.setAlignment(Qt::AlignRight); break;
        case TRichAlignment::Justify: block.setAlignment(Qt::AlignJustify); break;
        case TRichAlignment::Left: block.setAlignment(Qt::AlignLeft); break;
      }
      if (first) {
        cursor.setBlockFormat(block);
      } else {
        cursor.insertBlock(block);
      }
      first = false;
      for (const TRichRun& run : paragraph.Runs) {
        QTextCharFormat format;
        format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.Italic);
        format.setFontUnderline(run.Underline);
        if (run.HalfPoints > 0) format.setFontPointSize(run.HalfPoints / 2.0);
        if (run.Colour) format.setForeground(QColor(QRgb(*run.Colour)));
        cursor.insertText(DialogText(run.Text), format);
      }
    }
    FEditor->moveCursor(QTextCursor::Start);
  }

  bool FShowsRich = false;
};

// TButton and TBitBtn.
class TButtonView : public TControlView {
public:
  TButtonView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FButton = new QPushButton(parent);
    FButton->setObjectName(DialogText(Model().Name));
    QObject::connect(FButton, &QPushButton::clicked, FButton, [this] { Dialog().Clicked(FControl); });
  }
  QWidget* Widget() const override { return FButton; }

  void Sync() override {
    const TDialogForm& form = Form();
    SyncCommon(FButton, false);
    std::string caption = form.Text(FControl, "Caption");
    // For a TBitBtn, Kind fills an empty caption and a missing glyph from the table. For example,
    // bkOK with no caption shows "OK" with the style's OK icon at 16×16. Glyph.Data with NumGlyphs
    // takes precedence.
    if (Model().Kind == TControlKind::BitBtn) {
      const std::string kind = form.Text(FControl, "Kind");
      QPixmap glyph = GlyphOf(form.Value(FControl, "Glyph.Data"),
                              static_cast<int>(form.Integer(FControl, "NumGlyphs", 1)));
      const struct {
        const char* Kind;
        const char* Caption;
        QStyle::StandardPixmap Icon;
      } kinds[] = {{"bkOK", "OK", QStyle::SP_DialogOkButton},        {"bkCancel", "Cancel", QStyle::SP_DialogCancelButton},
                   {"bkYes", "&Yes", QStyle::SP_DialogYesButton},     {"bkNo", "&No", QStyle::SP_DialogNoButton},
                   {"bkHelp", "&Help", QStyle::SP_DialogHelpButton},  {"bkClose", "&Close", QStyle::SP_DialogCloseButton},
                   {"bkAbort", "Abort", QStyle::SP_DialogAbortButton}, {"bkRetry", "&Retry", QStyle::SP_DialogRetryButton},
                   {"bkIgnore", "&Ignore", QStyle::SP_DialogIgnoreButton}, {"bkAll", "&All", QStyle::SP_DialogApplyButton}};
      for (const auto& k : kinds) {
        if (!SameTextIgnoringCase(kind, k.Kind)) continue;
        if (caption.empty()) caption = k.Caption;
        if (glyph.isNull()) glyph = FButton->style()->standardIcon(k.Icon).pixmap(16, 16);
      }
      // The icon is set even when the glyph is null, which clears any earlier icon.
      FButton->setIcon(QIcon(glyph));
      if (!glyph.isNull()) FButton->setIconSize(glyph.size());
    }
    FButton->setText(CaptionText(caption));
    // Default makes the button both default and auto-default, so Return presses it.
    FButton->setDefault(form.Bool(FControl, "Default", false));
    FButton->setAutoDefault(form.Bool(FControl, "Default", false));
  }

private:
  QPushButton* FButton;
};

// TSpeedButton.
class TSpeedButtonView : public TControlView {
public:
  TSpeedButtonView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FButton = new QToolButton(parent);
    FButton->setObjectName(DialogText(Model().Name));
    FButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QObject::connect(FButton, &QToolButton::clicked, FButton, [this] { Dialog().Clicked(FControl); });
  }
  QWidget* Widget() const override { return FButton; }
  void Sync() override {
    const TDialogForm& form = Form();
    SyncCommon(FButton, false);
    FButton->setText(CaptionText(form.Text(FControl, "Caption")));
    const QPixmap glyph = GlyphOf(form.Value(FControl, "Glyph.Data"), static_cast<int>(form.Integer(FControl, "NumGlyphs", 1)));
    FButton->setIcon(QIcon(glyph));
    if (!glyph.isNull()) FButton->setIconSize(glyph.size());
    // A speed button without text shows only its icon.
    FButton->setToolButtonStyle(FButton->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    FButton->setAutoRaise(form.Bool(FControl, "Flat", false));
    // A positive GroupIndex makes it a toggle, and Down gives its pressed state.
    FButton->setCheckable(form.Integer(FControl, "GroupIndex", 0) > 0);
    FButton->setChecked(form.Bool(FControl, "Down", false));
  }

private:
  QToolButton* FButton;
};

// TRzBmpButton: a picture button with images for its states and an optional caption.
class TBmpButtonView : public TControlView {
public:
  TBmpButtonView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FButton = new TPaintedWidget(parent);
    FButton->setObjectName(DialogText(Model().Name));
    FButton->setAttribute(Qt::WA_Hover);
    FButton->Clicked = [this] { Dialog().Clicked(FControl); };
    // The image follows the state: Disabled, Hot under the mouse (WA_Hover makes hover repaint it)
    // or Up. A missing state image falls back to Up, and a missing Up to a plain styled button
    // face. The caption is drawn on top with its mnemonic underlined.
    FButton->Paint = [this](QPainter& painter) {
      const TDialogForm& form = Form();
      const char* state = !FButton->isEnabled() ? "Bitmaps.Disabled"
                          : FButton->underMouse() ? "Bitmaps.Hot"
                                                  : "Bitmaps.Up";
      QPixmap image = GlyphOf(form.Value(FControl, state), 1);
      if (image.isNull()) image = GlyphOf(form.Value(FControl, "Bitmaps.Up"), 1);
      if (!image.isNull()) {
        painter.drawPixmap(0, 0, image);
      } else {
        QStyleOptionButton option;
        option.initFrom(FButton);
        option.state |= QStyle::State_Raised;
        FButton->style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, FButton);
      }
      painter.setPen(FButton->palette().color(FButton->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                              QPalette::ButtonText));
      painter.drawText(FButton->rect(), Qt::AlignCenter | Qt::TextShowMnemonic,
                       CaptionText(form.Text(FControl, "Caption")));
    };
  }
  QWidget* Widget() const override { return FButton; }
  void Sync() override {
    // Paint reads the form itself, so syncing only needs a repaint.
    SyncCommon(FButton, false);
    FButton->update();
  }

private:
  TPaintedWidget* FButton;
};

// TRzCheckBox and TRzRadioButton.
class TCheckView : public TControlView {
public:
  TCheckView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    if (Model().Kind == TControlKind::RadioButton) {
      auto* radio = new QRadioButton(parent);
      // A radio button reports only that it was clicked; a check box reports its new state.
      // clicked is not emitted by setChecked, so Sync does not trigger these reports.
      QObject::connect(radio, &QRadioButton::clicked, radio, [this] { Dialog().RadioButtonClicked(FControl); });
      FButton = radio;
    } else {
      auto* check = new QCheckBox(parent);
      QObject::connect(check, &QCheckBox::clicked, check,
                       [this](bool checked) { Dialog().CheckBoxClicked(FControl, checked); });
      FButton = check;
    }
    FButton->setObjectName(DialogText(Model().Name));
  }
  QWidget* Widget() const override { return FButton; }
  void Sync() override {
    const TDialogForm& form = Form();
    SyncCommon(FButton, false);
    FButton->setText(CaptionText(form.Text(FControl, "Caption")));
    FButton->setChecked(form.Bool(FControl, "Checked", false));
    if (auto* check = qobject_cast<QCheckBox*>(FButton)) {
      // The grayed state is applied after setChecked, so it wins.
      if (SameTextIgnoringCase(form.Text(FControl, "State"), "cbGrayed")) check->setCheckState(Qt::PartiallyChecked);
    }
    // taLeftJustify puts the caption left of the indicator by laying the button out right to left.
    FButton->setLayoutDirection(SameTextIgnoringCase(form.Text(FControl, "Alignment"), "taLeftJustify")
                                    ? Qt::RightToLeft
                                    : Qt::LeftToRight);
  }

private:
  QAbstractButton* FButton;
};

// TGroupBox.
class TGroupBoxView : public TControlView {
public:
  TGroupBoxView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FBox = new QGroupBox(parent);
    FBox->setObjectName(DialogText(Model().Name));
  }
  QWidget* Widget() const override { return FBox; }
  void Sync() override {
    SyncCommon(FBox, true);
    FBox->setTitle(CaptionText(Form().Text(FControl, "Caption")));
  }

private:
  QGroupBox* FBox;
};

// TPanel: bevels, border and a caption.
class TPanelView : public TControlView {
public:
  TPanelView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FPanel = new TPaintedWidget(parent);
    FPanel->setObjectName(DialogText(Model().Name));
    FPanel->Paint = [this](QPainter& painter) { PaintPanel(painter); };
  }
  QWidget* Widget() const override { return FPanel; }
  void Sync() override {
    SyncCommon(FPanel, true);
    FPanel->update();
  }

private:
  // A single border takes the outer pixel ring. The outer bevel, then the inner one, each take
  // BevelWidth rings, one pixel each. Example: a single border, width 2, raised outer and lowered
  // inner leave 1 + 2 + 2 = 5 pixels each side before the caption area.
  void PaintPanel(QPainter& painter) {
    const TDialogForm& form = Form();
    const QPalette palette = FPanel->palette();
    QRect rect = FPanel->rect().adjusted(0, 0, -1, -1);
    // BevelWidth is at least 1.
    const int width = static_cast<int>(std::max<std::int64_t>(1, form.Integer(FControl, "BevelWidth", 1)));
    if (SameTextIgnoringCase(form.Text(FControl, "BorderStyle"), "bsSingle")) {
      painter.setPen(palette.color(QPalette::Shadow));
      painter.drawRect(rect);
      rect.adjust(1, 1, -1, -1);
    }
    auto bevel = [&](const std::string& kind) {
      if (SameTextIgnoringCase(kind, "bvNone") || SameTextIgnoringCase(kind, "bvSpace")) return;
      const bool raised = !SameTextIgnoringCase(kind, "bvLowered");
      for (int i = 0; i < width; ++i) {
        DrawEdge(painter, rect, palette.color(raised ? QPalette::Light : QPalette::Dark),
                 palette.color(raised ? QPalette::Dark : QPalette::Light));
        rect.adjust(1, 1, -1, -1);
      }
    };
    const TFormValue* outer = form.Value(FControl, "BevelOuter");
    // An absent BevelOuter means a raised bevel, while an explicit bvNone draws none.
    bevel(outer ? FormValueText(*outer) : "bvRaised");
    bevel(form.Text(FControl, "BevelInner"));
    const std::string caption = form.Text(FControl, "Caption");
    if (caption.empty()) return;
    const TFormValue* alignment = form.Value(FControl, "Alignment");
    painter.setPen(palette.color(FPanel->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(FPanel->font());
    // The caption is centred unless Alignment is given, wraps at words and loses its accelerator
    // marks.
    painter.drawText(rect, AlignmentOf(alignment ? FormValueText(*alignment) : "taCenter", "tlCenter") | Qt::TextWordWrap,
                     DialogText(StripAccelerators(caption)));
  }

  TPaintedWidget* FPanel;
};

// TBevel.
class TBevelView : public TControlView {
public:
  TBevelView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FBevel = new TPaintedWidget(parent);
    FBevel->setObjectName(DialogText(Model().Name));
    // The bevel lets mouse events through to whatever lies under it.
    FBevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FBevel->Paint = [this](QPainter& painter) {
      const TDialogForm& form = Form();
      const QPalette palette = FBevel->palette();
      // Any Style other than bsRaised draws lowered.
      const bool raised = SameTextIgnoringCase(form.Text(FControl, "Style"), "bsRaised");
      const QColor first = palette.color(raised ? QPalette::Light : QPalette::Dark);
      const QColor second = palette.color(raised ? QPalette::Dark : QPalette::Light);
      const TFormValue* shapeValue = form.Value(FControl, "Shape");
      const std::string shape = shapeValue ? FormValueText(*shapeValue) : "bsBox";
      const QRect r = FBevel->rect().adjusted(0, 0, -1, -1);
      // Each line is drawn twice, in the first colour and then one pixel further along the offset
      // in the second, giving a two-tone groove or ridge.
      auto line = [&](QPoint a, QPoint b, QPoint offset) {
        painter.setPen(first);
        painter.drawLine(a, b);
        painter.setPen(second);
        painter.drawLine(a + offset, b + offset);
      };
      if (SameTextIgnoringCase(shape, "bsBox")) {
        DrawEdge(painter, r, first, second);
      } else if (SameTextIgnoringCase(shape, "bsFrame")) {
        // bsFrame draws two rectangles one pixel apart, one in each colour.
        DrawEdge(painter, r.adjusted(0, 0, -1, -1), first, first);
        DrawEdge(painter, r.adjusted(1, 1, 0, 0), second, second);
      } else if (SameTextIgnoringCase(shape, "bsTopLine")) {
        line(r.topLeft(), r.topRight(), QPoint(0, 1));
      } else if (SameTextIgnoringCase(shape, "bsBottomLine")) {
        // The bottom and right lines are drawn one pixel in, so their offset second line stays
        // inside the widget.
        line(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), QPoint(0, 1));
      } else if (SameTextIgnoringCase(shape, "bsLeftLine")) {
        line(r.topLeft(), r.bottomLeft(), QPoint(1, 0));
      } else if (SameTextIgnoringCase(shape, "bsRightLine")) {
        line(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), QPoint(1, 0));
      }
    };
  }
  QWidget* Widget() const override { return FBevel; }
  void Sync() override {
    SyncCommon(FBevel, false);
    FBevel->update();
  }

private:
  TPaintedWidget* FBevel;
};

// TShape.
class TShapeView : public TControlView {
public:
  TShapeView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FShape = new TPaintedWidget(parent);
    FShape->setObjectName(DialogText(Model().Name));
    FShape->Clicked = [this] { Dialog().Clicked(FControl); };
    FShape->Paint = [this](QPainter& painter) {
      const TDialogForm& form = Form();
      const QPalette base = QApplication::palette();
      painter.setRenderHint(QPainter::Antialiasing);
      const TFormValue* brushColour = form.Value(FControl, "Brush.Color");
      const TFormValue* penColour = form.Value(FControl, "Pen.Color");
      // Without Brush.Color or Pen.Color the shape is white with a black outline.
      QBrush brush(ColourOf(brushColour ? FormValueText(*brushColour) : "clWhite", base, Qt::white));
      if (SameTextIgnoringCase(form.Text(FControl, "Brush.Style"), "bsClear")) brush = Qt::NoBrush;
      QPen pen(ColourOf(penColour ? FormValueText(*penColour) : "clBlack", base, Qt::black));
      pen.setWidth(static_cast<int>(std::max<std::int64_t>(1, form.Integer(FControl, "Pen.Width", 1))));
      if (SameTextIgnoringCase(form.Text(FControl, "Pen.Style"), "psClear")) pen = Qt::NoPen;
      if (SameTextIgnoringCase(form.Text(FControl, "Pen.Style"), "psDash")) pen.setStyle(Qt::DashLine);
      if (SameTextIgnoringCase(form.Text(FControl, "Pen.Style"), "psDot")) pen.setStyle(Qt::DotLine);
      painter.setBrush(brush);
      painter.setPen(pen);
      const TFormValue* shapeValue = form.Value(FControl, "Shape");
      const std::string shape = shapeValue ? FormValueText(*shapeValue) : "stRectangle";
      // The rectangle is inset by half the pen width so a thick outline is not clipped. Example: a
      // 4-pixel pen on 32×32 gives a 27×27 rectangle from (2,2).
      const int half = pen.width() / 2;
      QRectF r = QRectF(FShape->rect()).adjusted(half, half, -half - 1, -half - 1);
      if (SameTextIgnoringCase(shape, "stSquare") || SameTextIgnoringCase(shape, "stRoundSquare") ||
          SameTextIgnoringCase(shape, "stCircle")) {
        // Square shapes and the circle use the largest square centred in the rectangle.
        const qreal side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
      }
      if (SameTextIgnoringCase(shape, "stEllipse") || SameTextIgnoringCase(shape, "stCircle")) {
        painter.drawEllipse(r);
      } else if (SameTextIgnoringCase(shape, "stRoundRect") || SameTextIgnoringCase(shape, "stRoundSquare")) {
        // Rounded corners have a radius of a quarter of the shorter side.
        const qreal radius = std::min(r.width(), r.height()) / 4;
        painter.drawRoundedRect(r, radius, radius);
      } else {
        painter.drawRect(r);
      }
    };
  }
  QWidget* Widget() const override { return FShape; }
  void Sync() override {
    SyncCommon(FShape, false);
    FShape->update();
  }

private:
  TPaintedWidget* FShape;
};

// TImage.
class TImageView : public TControlView {
public:
  TImageView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FImage = new TPaintedWidget(parent);
    FImage->setObjectName(DialogText(Model().Name));
    FImage->Clicked = [this] { Dialog().Clicked(FControl); };
    if (RoleTag(Form(), control)) FImage->setCursor(Qt::PointingHandCursor);
    // The picture is decoded once, here. Sync only repaints it.
    FPicture = PictureOf(Form().Value(control, "Picture.Data"), Form().Bool(control, "Transparent", false));
    FImage->Paint = [this](QPainter& painter) {
      if (FPicture.isNull()) return;
      const TDialogForm& form = Form();
      const QRect area = FImage->rect();
      QSize size = FPicture.size();
      const bool stretch = form.Bool(FControl, "Stretch", false);
      const bool proportional = form.Bool(FControl, "Proportional", false);
      // Stretch fills the area; Proportional alone only shrinks a picture that is too big; both
      // together scale it to fit, keeping its aspect, and centre it. Example: a 100×50 picture in
      // a 40×40 area with Proportional alone is drawn at 40×20 at (0,0), or at (0,10) with Center.
      if (stretch) {
        size = area.size();
      } else if (proportional && (size.width() > area.width() || size.height() > area.height())) {
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
      }
      if (stretch && proportional) size = FPicture.size().scaled(area.size(), Qt::KeepAspectRatio);
      QPoint at(0, 0);
      if (form.Bool(FControl, "Center", false) || (stretch && proportional)) {
        at = QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
      }
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawPixmap(QRect(at, size), FPicture);
    };
  }
  QWidget* Widget() const override { return FImage; }
  void Sync() override {
    SyncCommon(FImage, false);
    FImage->update();
  }
  QRect Fit(const QRect& rect) const override {
    // With AutoSize, which is off by default, the control takes the picture's size at its design
    // corner.
    if (!Form().Bool(FControl, "AutoSize", false) || FPicture.isNull()) return rect;
    return QRect(rect.topLeft(), FPicture.size());
  }

private:
  TPaintedWidget* FImage;
  QPixmap FPicture;
};

// TGauge: a 64-bit progress display with its own kinds and colours.
class TGaugeView : public TControlView {
public:
  TGaugeView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FGauge = new TPaintedWidget(parent);
    FGauge->setObjectName(DialogText(Model().Name));
    FGauge->Paint = [this](QPainter& painter) { PaintGauge(painter); };
  }
  QWidget* Widget() const override { return FGauge; }
  void Sync() override {
    SyncCommon(FGauge, false);
    FGauge->update();
  }

private:
  void PaintGauge(QPainter& painter) {
    const TDialogForm& form = Form();
    const QPalette base = QApplication::palette();
    const std::int64_t minimum = form.Integer(FControl, "MinValue", 0);
    const std::int64_t maximum = form.Integer(FControl, "MaxValue", 100);
    // The position is clamped into the range, and a maximum below the minimum collapses the range
    // to the minimum. Example: range 0 to 100 and Progress 40 give a fraction of 0.4.
    const std::int64_t position = std::clamp(form.Integer(FControl, "Progress", 0), minimum, std::max(minimum, maximum));
    const double fraction = maximum > minimum ? static_cast<double>(position - minimum) / static_cast<double>(maximum - minimum) : 0.0;
    const QColor fore = ColourOf(form.Text(FControl, "ForeColor"), base, Qt::black);
    const QColor back = ColourOf(form.Text(FControl, "BackColor"), base, Qt::white);
    const std::string kind = form.Text(FControl, "Kind");
    QRect r = FGauge->rect().adjusted(0, 0, -1, -1);
    painter.setRenderHint(QPainter::Antialiasing, SameTextIgnoringCase(kind, "gkPie") || SameTextIgnoringCase(kind, "gkNeedle"));
    if (SameTextIgnoringCase(kind, "gkPie") || SameTextIgnoringCase(kind, "gkNeedle")) {
      painter.setPen(Qt::black);
      painter.setBrush(back);
      painter.drawEllipse(r);
      if (SameTextIgnoringCase(kind, "gkPie")) {
        painter.setBrush(fore);
        // The pie starts at twelve o'clock and runs clockwise, with the span in sixteenths of a
        // degree: a fraction of 0.4 gives −2304, which is 144°.
        painter.drawPie(r, 90 * 16, -static_cast<int>(fraction * 360 * 16));
      } else {
        // The needle sweeps the upper half: it points left at 0, straight up at 0.5 and right at
        // 1.
        const double angle = 3.14159265358979 * (1.0 - fraction);
        const QPointF centre = QRectF(r).center();
        painter.setPen(QPen(fore, 2));
        painter.drawLine(centre, centre + QPointF(std::cos(angle) * r.width() / 2, -std::sin(angle) * r.height() / 2));
      }
    } else if (!SameTextIgnoringCase(kind, "gkText")) {
      painter.fillRect(r, back);
      const bool vertical = SameTextIgnoringCase(kind, "gkVerticalBar");
      QRect done = r;
      if (vertical) {
        // A vertical bar fills from the bottom up; a horizontal bar fills from the left.
        done.setTop(r.bottom() - static_cast<int>(fraction * r.height()));
      } else {
        done.setWidth(static_cast<int>(fraction * r.width()));
      }
      painter.fillRect(done, fore);
      painter.setPen(Qt::black);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(r);
    }
    if (form.Bool(FControl, "ShowText", true)) {
      painter.setPen(SameTextIgnoringCase(kind, "gkText") ? fore : QColor(Qt::black));
      painter.setFont(FGauge->font());
      // The percentage is truncated, so 0.999 shows 99%.
      painter.drawText(FGauge->rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(static_cast<int>(fraction * 100)));
    }
  }

  TPaintedWidget* FGauge;
};

// TProgressBar.
class TProgressBarView : public TControlView {
public:
  TProgressBarView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FBar = new QProgressBar(parent);
    FBar->setObjectName(DialogText(Model().Name));
    FBar->setTextVisible(false);
  }
  QWidget* Widget() const override { return FBar; }
  void Sync() override {
    const TDialogForm& form = Form();
    SyncCommon(FBar, false);
    FBar->setOrientation(SameTextIgnoringCase(form.Text(FControl, "Orientation"), "pbVertical") ? Qt::Vertical
                                                                                               : Qt::Horizontal);
    // A marquee model or the pbstMarquee style gives an endless busy bar (range 0 to 0), and the
    // range and position are then left alone.
    if (Model().Marquee || SameTextIgnoringCase(form.Text(FControl, "Style"), "pbstMarquee")) {
      FBar->setRange(0, 0);
      return;
    }
    // The 64-bit design values are clamped to the int range instead of wrapping, and the position
    // is then kept within the bar's range.
    const auto clamp32 = [](std::int64_t value) {
      return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    };
    FBar->setRange(clamp32(form.Integer(FControl, "Min", 0)), clamp32(form.Integer(FControl, "Max", 100)));
    FBar->setValue(std::clamp(clamp32(form.Integer(FControl, "Position", 0)), FBar->minimum(), FBar->maximum()));
  }

private:
  QProgressBar* FBar;
};

// TTrackBar.
class TTrackBarView : public TControlView {
public:
  TTrackBarView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FSlider = new QSlider(parent);
    FSlider->setObjectName(DialogText(Model().Name));
    // valueChanged also fires for the setValue in Sync. Syncing() keeps those from being reported.
    QObject::connect(FSlider, &QSlider::valueChanged, FSlider, [this](int value) {
      if (!Syncing()) Dialog().TrackBarChanged(FControl, value);
    });
  }
  QWidget* Widget() const override { return FSlider; }
  void Sync() override {
    const TDialogForm& form = Form();
    SyncCommon(FSlider, false);
    FSlider->setOrientation(SameTextIgnoringCase(form.Text(FControl, "Orientation"), "trVertical") ? Qt::Vertical
                                                                                                 : Qt::Horizontal);
    FSlider->setRange(static_cast<int>(form.Integer(FControl, "Min", 0)), static_cast<int>(form.Integer(FControl, "Max", 10)));
    FSlider->setValue(static_cast<int>(form.Integer(FControl, "Position", 0)));
    FSlider->setTickInterval(static_cast<int>(form.Integer(FControl, "Frequency", 1)));
    FSlider->setPageStep(static_cast<int>(std::max<std::int64_t>(1, form.Integer(FControl, "PageSize", 2))));
    const std::string marks = form.Text(FControl, "TickMarks");
    QSlider::TickPosition ticks = QSlider::TicksBelow;
    if (SameTextIgnoringCase(marks, "tmTopLeft")) ticks = QSlider::TicksAbove;
    if (SameTextIgnoringCase(marks, "tmBoth")) ticks = QSlider::TicksBothSides;
    // tsNone turns the ticks off whatever TickMarks says.
    if (SameTextIgnoringCase(form.Text(FControl, "TickStyle"), "tsNone")) ticks = QSlider::NoTicks;
    FSlider->setTickPosition(ticks);
  }

private:
  QSlider* FSlider;
};

// TUpDown: a pair of arrows that steps its position and writes it into its associate.
class TUpDownView : public TControlView {
public:
  // The orientation is read only here. A horizontal pair puts the left (down) arrow first.
  // Auto-repeat turns a held arrow into repeated clicks.
  TUpDownView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FBox = new QWidget(parent);
    FBox->setObjectName(DialogText(Model().Name));
    const bool horizontal = SameTextIgnoringCase(Form().Text(control, "Orientation"), "udHorizontal");
    auto* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(FBox)) : new QVBoxLayout(FBox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(FBox);
    auto* down = new QToolButton(FBox);
    up->setObjectName(QStringLiteral("up"));
    down->setObjectName(QStringLiteral("down"));
    up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    up->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    down->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    layout->addWidget(horizontal ? down : up);
    layout->addWidget(horizontal ? up : down);
    QObject::connect(up, &QToolButton::clicked, FBox, [this] { Step(+1); });
    QObject::connect(down, &QToolButton::clicked, FBox, [this] { Step(-1); });
  }
  QWidget* Widget() const override { return FBox; }
  void Sync() override { SyncCommon(FBox, false); }

private:
  // Adds Increment in the arrow's direction. A step beyond a bound stops at that bound, or with
  // Wrap jumps to the other one. Example: range 0 to 100, position 100, up gives 100, or 0 with
  // Wrap. Example: position 5 and increment 1, up gives 6. The dialog is told the new position.
  void Step(int direction) {
    const TDialogForm& form = Form();
    const std::int64_t minimum = form.Integer(FControl, "Min", 0);
    const std::int64_t maximum = form.Integer(FControl, "Max", 100);
    std::int64_t position = form.Integer(FControl, "Position", 0) + direction * form.Integer(FControl, "Increment", 1);
    if (position > maximum) position = form.Bool(FControl, "Wrap", false) ? minimum : maximum;
    if (position < minimum) position = form.Bool(FControl, "Wrap", false) ? maximum : minimum;
    Dialog().UpDownChanged(FControl, position);
  }

  QWidget* FBox;
};

// TAnimate: a movie file Qt can play (relative names are in the support folder); the built-in
// animations do not exist here.
class TAnimateView : public TControlView {
public:
  TAnimateView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FLabel = new QLabel(parent);
    FLabel->setObjectName(DialogText(Model().Name));
    FLabel->setAlignment(Qt::AlignCenter);
    std::string file = Form().Text(control, "FileName");
    // A name not starting with '/' is taken as relative to the support folder.
    if (!file.empty() && file.front() != '/') file = window.SupportFolder() + file;
    if (!file.empty() && QFileInfo::exists(DialogText(file))) {
      FMovie = new QMovie(DialogText(file), QByteArray(), FLabel);
      // The movie belongs to the label. A file Qt cannot play leaves the label empty.
      if (FMovie->isValid()) FLabel->setMovie(FMovie);
    }
  }
  QWidget* Widget() const override { return FLabel; }
  void Sync() override {
    SyncCommon(FLabel, false);
    if (!FMovie || !FMovie->isValid()) return;
    const bool active = Form().Bool(FControl, "Active", false);
    // Active starts or stops the movie, and only on a change of state.
    if (active && FMovie->state() != QMovie::Running) FMovie->start();
    if (!active && FMovie->state() == QMovie::Running) FMovie->stop();
  }

private:
  QLabel* FLabel;
  QMovie* FMovie = nullptr;
};

// TFlashFrame: no player on this platform; the frame says so (or asks for a movie file).
class TFlashFrameView : public TControlView {
public:
  TFlashFrameView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FLabel = new QLabel(parent);
    FLabel->setObjectName(DialogText(Model().Name));
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
    FLabel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  }
  QWidget* Widget() const override { return FLabel; }
  void Sync() override {
    SyncCommon(FLabel, false);
    FLabel->setText(DialogText(Model().Notice));
  }

private:
  QLabel* FLabel;
};

// TVistaGlass (no glass frame here) and TRzFormShape (its picture shapes the window).
class TInvisibleView : public TControlView {
public:
  TInvisibleView(TDialogWindow& window, int control, QWidget* parent) : TControlView(window, control) {
    FWidget = new QWidget(parent);
    FWidget->setObjectName(DialogText(Model().Name));
    FWidget->hide();
    // Only TRzFormShape shapes the window. Its picture is read with transparency, and a resulting
    // mask clips the whole dialog window.
    if (Model().Kind == TControlKind::FormShape) {
      const QPixmap picture = PictureOf(Form().Value(control, "Picture.Data"), true);
      if (!picture.isNull() && !picture.mask().isNull()) window.setMask(picture.mask());
    }
  }
  QWidget* Widget() const override { return FWidget; }
  // The placeholder widget stays hidden after every sync.
  void Sync() override { FWidget->hide(); }

private:
  QWidget* FWidget;
};

}  // namespace

// List-like kinds are built by MakeListView and file and shell kinds by MakeFileView. The form
// itself, inert components and TFormDesigner get no view (nullptr), so they have no widget.
std::unique_ptr<TControlView> MakeControlView(TDialogWindow& window, int control, QWidget* parent) {
  switch (window.Dialog().Form().Control(control).Kind) {
    case TControlKind::Label:
    case TControlKind::StaticText: return std::make_unique<TLabelView>(window, control, parent);
    case TControlKind::Edit:
    case TControlKind::MaskEdit: return std::make_unique<TEditView>(window, control, parent);
    case TControlKind::Memo: return std::make_unique<TMemoView>(window, control, parent);
    case TControlKind::RichEdit: return std::make_unique<TRichEditView>(window, control, parent);
    case TControlKind::Button:
    case TControlKind::BitBtn: return std::make_unique<TButtonView>(window, control, parent);
    case TControlKind::SpeedButton: return std::make_unique<TSpeedButtonView>(window, control, parent);
    case TControlKind::BmpButton: return std::make_unique<TBmpButtonView>(window, control, parent);
    case TControlKind::CheckBox:
    case TControlKind::RadioButton: return std::make_unique<TCheckView>(window, control, parent);
    case TControlKind::GroupBox: return std::make_unique<TGroupBoxView>(window, control, parent);
    case TControlKind::Panel: return std::make_unique<TPanelView>(window, control, parent);
    case TControlKind::Bevel: return std::make_unique<TBevelView>(window, control, parent);
    case TControlKind::Shape: return std::make_unique<TShapeView>(window, control, parent);
    case TControlKind::Image: return std::make_unique<TImageView>(window, control, parent);
    case TControlKind::Gauge: return std::make_unique<TGaugeView>(window, control, parent);
    case TControlKind::ProgressBar: return std::make_unique<TProgressBarView>(window, control, parent);
    case TControlKind::TrackBar: return std::make_unique<TTrackBarView>(window, control, parent);
    case TControlKind::UpDown: return std::make_unique<TUpDownView>(window, control, parent);
    case TControlKind::Animate: return std::make_unique<TAnimateView>(window, control, parent);
    case TControlKind::FlashFrame: return std::make_unique<TFlashFrameView>(window, control, parent);
    case TControlKind::VistaGlass:
    case TControlKind::FormShape: return std::make_unique<TInvisibleView>(window, control, parent);
    case TControlKind::ListBox:
    case TControlKind::CheckListBox:
    case TControlKind::ComboBox:
    case TControlKind::TreeView:
    case TControlKind::PageControl:
    case TControlKind::TabSheet:
    case TControlKind::HtmlViewer: return MakeListView(window, control, parent);
    case TControlKind::FileListBox:
    case TControlKind::DirectoryListBox:
    case TControlKind::DriveComboBox:
    case TControlKind::FilterComboBox:
    case TControlKind::ShellTree:
    case TControlKind::ShellList:
    case TControlKind::ShellCombo: return MakeFileView(window, control, parent);
    case TControlKind::Form:
    case TControlKind::Inert:
    case TControlKind::FormDesigner: break;
  }
  return nullptr;
}

}  // namespace setup
