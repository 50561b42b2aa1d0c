/*
 * Builds the fixed-size About box from hand-placed labels filled from the settings, the version
 * values, the computer name and the local address. It also watches keys across the whole
 * application so that words typed with Alt reach the code word machine. The event filter turns
 * each key press into the machine's key code plus a flag that tells whether only Alt was held. It
 * passes Alt releases on separately. The machine calls back CodeWordHit, which switches the trace
 * box, opens the data dialog or shows a test message. A release on the web-link label opens the
 * product page through the desktop services.
 */
#include "scrivet/shell/about_form.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QUrl>

#include "scrivet/engine/application_startup.h"
#include "scrivet/engine/version_information.h"
#include "scrivet/shell/about_data_form.h"
#include "scrivet/shell/app_icons.h"
#include "scrivet/shell/application_errors.h"
#include "scrivet/shell/network_identity.h"
#include "scrivet/shell/qt_text.h"
#include "scrivet/shell/screen_centre.h"
#include "scrivet/shell/window_buttons.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

TDataModule_Debug& Debug() { return DataModule_Debug(); }

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAlignment(alignment);
  return label;
}

}  // namespace

// Modifier keys give 0, so the filter drops them and pressing Alt alone never reaches the machine.
int CodeWordKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  switch (qtKey) {
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return 0;
    default:
      break;
  }
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    // A keypad digit gets its own code, so keypad 8 does not match the main keyboard's 8.
    return (modifiers & Qt::KeypadModifier) ? VirtualKeyNumpad0 + (qtKey - Qt::Key_0) : qtKey;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
  // Any other key matches no code word character.
  return qtKey < 0x100 ? qtKey : 0x100;
}

bool ShiftStateIsAlt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  // The keypad flag is masked off so Alt with a keypad digit still counts as only Alt; Alt with
  // Shift or Ctrl fails the equality.
  return (modifiers & ~Qt::KeypadModifier) == Qt::AltModifier && buttons == Qt::NoButton;
}

TForm_About::TForm_About(const TMainFormSettings& settings, IMessageBox& messages,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FSettings(settings),
      FMessages(messages),
      FCodeWords([this](TCodeWord word) { CodeWordHit(word); }) {
  // The machine's callback captures this, so hits are handled by the box that owns the machine.
  FormCreate();
}

// Removes the application-wide filter installed in FormCreate along with the box.
TForm_About::~TForm_About() { qApp->removeEventFilter(this); }

void TForm_About::FormCreate() {
  Debug().TraceBegin("TForm_About.FormCreate");
  setObjectName(QStringLiteral("Form_About"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(422, 262);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setLineWidth(2);
  panel->setGeometry(11, 11, 400, 200);

  // The version values are read again: the box shows the program file as it is now.
  FileVersionInformation(ProgramFilePath(std::string()));

  auto* picture = new QLabel(panel);
  picture->setPixmap(ProgramPicture(64));
  picture->setGeometry(12, 12, 64, 64);

  FProductName = MakeLabel(panel, QString::fromStdString(FSettings.ApplicationName),
                           QRect(90, 12, 296, 40));
  QFont productFont = FProductName->font();
  productFont.setPointSize(20);
  productFont.setBold(true);
  FProductName->setFont(productFont);
  FProductName->setStyleSheet(QStringLiteral("color: #5a6878;"));
  // A white shadow offset 1.5 px with no blur gives the grey-blue name a raised edge.
  auto* emboss = new QGraphicsDropShadowEffect(FProductName);
  emboss->setColor(Qt::white);
  emboss->setOffset(1.5, 1.5);
  emboss->setBlurRadius(0);
  FProductName->setGraphicsEffect(emboss);

  FVersion = MakeLabel(panel, QStringLiteral("Version ") + FromCodePage(VersionValues.FileVersion),
                       QRect(90, 56, 296, 18));
  FComputer = MakeLabel(panel, QStringLiteral("Computer Name ") + FromCodePage(ComputerName()),
                        QRect(90, 74, 296, 18));
  FAddress = MakeLabel(panel, QStringLiteral("IP Address ") + FromCodePage(LocalIpAddress()),
                       QRect(90, 92, 296, 18));
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  FLegal = MakeLabel(panel, FromCodePage(VersionValues.LegalCopyright), QRect(12, 118, 376, 18),
                     right);
  FCompany = MakeLabel(panel, QString::fromLatin1(CompanyDisplayName), QRect(12, 136, 376, 18),
                       right);
  FRights = MakeLabel(panel, QStringLiteral("All Rights Reserved"), QRect(12, 154, 376, 18), right);

  // The web link, its right edge on the right edge of the rights line.
  FWebLink = new QLabel(QString::fromLatin1(ProductWebPage), panel);
  FWebLink->setCursor(Qt::PointingHandCursor);
  FWebLink->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  FWebLink->setToolTip(QStringLiteral("Launch the Corvale PC Services web site"));
  FWebLink->adjustSize();
  const QRect rights = FRights->geometry();
  // rights.right() is the last pixel column, 12 + 376 - 1 = 387, so the link's right edge lands on
  // 387 whatever its width.
  FWebLink->move(rights.right() - FWebLink->width() + 1, 174);
  // Lets eventFilter see the link's mouse release and treat it as a click.
  FWebLink->installEventFilter(this);

  FOk = new QPushButton(QStringLiteral("OK"), this);
  // (422 - 84) / 2 = 169 centres OK in the fixed width.
  FOk->setGeometry((422 - 84) / 2, 224, 84, 26);
  FOk->setDefault(true);
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  FOk->setFocus();

  // The box sees keys before its controls, so that code words typed with Alt reach it.
  qApp->installEventFilter(this);
  // Alt+key reaches the box as a key press through the shortcut override below; no hidden
  // accelerator buttons are needed to catch it.
  FCodeWords.Reset();
  Debug().TraceEnd();
}

void TForm_About::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A title and nothing else on the frame: no minimise, maximise or close button.
  ApplyWindowButtons(*this);
  // Centred on the screen, not over the main window.
  if (!FShown) MoveToScreenCentre(*this);
  // Centring happens only on the first show; the window buttons are applied again on every show.
  FShown = true;
}

void TForm_About::done(int result) {
  Debug().TraceBegin("TForm_About.FormClose");
  Debug().TraceEnd();
  QDialog::done(result);
}

bool TForm_About::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FWebLink && event->type() == QEvent::MouseButtonRelease) {
    RunGuarded([this] { fcLabel_WebPageClick(); });
    // Returning true consumes the release so it goes no further.
    return true;
  }
  // A key goes to the focused control first and then, when ignored, to its parents; the box takes
  // it once, at its first receiver.
  QWidget* focus = QApplication::focusWidget();
  // When no control of this box has focus, the box itself counts as the first receiver.
  QWidget* firstReceiver = focus != nullptr && focus->window() == this ? focus : this;
  if (watched != firstReceiver) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // Alt+key would otherwise be taken as a shortcut and never arrive as a key press.
      auto* key = static_cast<QKeyEvent*>(event);
      // Accepting the override makes Qt deliver the key as an ordinary KeyPress; other
      // combinations keep their shortcut handling.
      if (ShiftStateIsAlt(key->modifiers(), QApplication::mouseButtons())) event->accept();
      break;
    }
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const int code = CodeWordKey(key->key(), key->modifiers());
      // A code of 0 is a modifier key and is skipped. Keys pressed with Shift still go on, flagged
      // as not only Alt.
      if (code != 0) {
        const bool onlyAlt = ShiftStateIsAlt(key->modifiers(), QApplication::mouseButtons());
        RunGuarded([&] { FormKeyDown(code, onlyAlt); });
      }
      break;
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Only the release of Alt matters to the machine; letter releases are ignored.
      if (key->key() == Qt::Key_Alt) FormKeyUp(true);
      break;
    }
    default:
      break;
  }
  // Key events are not consumed here and go on to their receivers as usual.
  return QDialog::eventFilter(watched, event);
}

void TForm_About::FormKeyDown(int virtualKey, bool onlyAlt) {
  Debug().TraceBegin("TForm_About.FormKeyDown");
  FCodeWords.KeyDown(virtualKey, onlyAlt);
  Debug().TraceEnd();
}

void TForm_About::FormKeyUp(bool altReleased) {
  Debug().TraceBegin("TForm_About.FormKeyUp");
  if (altReleased) FCodeWords.AltReleased();
  Debug().TraceEnd();
}

void TForm_About::CodeWordHit(TCodeWord word) {
  switch (word) {
    case cwTraceWindow: {
      TcscDebugBox& box = Debug().cscDebugBox1();
      // Each hit flips the trace box's visibility, so the same word shows it and then hides it.
      box.SetVisible(!box.Visible());
      break;
    }
    case cwDataFolder:
      EasterEggActivity_DataDialog();
      break;
    case cwTestMessage:
      FMessages.Show(TMessageKind::Information, TCodeWordMachine::Words()[cwTestMessage] + " hit");
      break;
  }
}

void TForm_About::EasterEggActivity_DataDialog() {
  Debug().TraceBegin("TForm_About.EasterEggActivity_DataDialog");
  // Tests set OnDataDialog to count calls instead of blocking in a modal dialog.
  if (OnDataDialog) {
    OnDataDialog();
  } else {
    // A stack dialog: exec blocks until it closes, and it is destroyed at the end of this block.
    TForm_AboutData dialog(FSettings.ApplicationPath, FSettings.CommonDataPath, this);
    dialog.exec();
  }
  Debug().TraceEnd();
}

void TForm_About::fcLabel_WebPageClick() {
  Debug().TraceBegin("TForm_About.fcLabel_WebPageClick");
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(ProductWebPage)));
  Debug().TraceEnd();
}

}  // namespace scrivet
