/*
 * Shows the start-up windows: an optional frameless picture centred on the primary screen and a
 * fixed-size preparing dialog with a caption, wrapping text and a progress bar. Show first closes
 * whatever is up, builds the dialog, looks for the picture and places the dialog below and right
 * of the picture's centre, or centres it on the screen without a picture. Progress calls update
 * the bar and repaint both windows at once, processing events without user input so they draw
 * while the caller works. Close deletes both windows and the destructor calls it.
 */
#include "setup/ui/splash_screens.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace setup {

namespace {

QString FromText(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

QRect ScreenArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, a 1024x768 area is assumed.
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// When the exact file is missing, the same base name is tried with each picture extension in turn,
// e.g. "a/splash.bmp" then "a/splash.png", "a/splash.jpg", and so on.
QString FindPicture(const QString& path) {
  if (QFileInfo::exists(path)) return path;
  QFileInfo info(path);
  for (const char* extension : {".png", ".jpg", ".jpeg", ".gif"}) {
    QString candidate = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(extension);
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return {};
}

}  // namespace

TSetupSplash::TSetupSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  FImage = new QLabel(this);
  FImage->move(0, 0);
}

bool TSetupSplash::LoadPicture(const QString& path) {
  QImageReader reader(path);
  // The format is judged from the file's bytes, so a picture whose extension does not match its
  // content still loads.
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull()) return false;
  FImage->setPixmap(QPixmap::fromImage(image));
  FImage->resize(image.size());
  setFixedSize(image.size());
  return true;
}

TSetupInit::TSetupInit(const QString& caption, const QString& text)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(caption);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  FLabel = new QLabel(text, this);
  FLabel->setWordWrap(true);
  FLabel->setMinimumWidth(300);
  FProgress = new QProgressBar(this);
  FProgress->setTextVisible(false);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(FLabel, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FProgress);
  // The fixed-size constraint keeps the dialog at its layout's size hint.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TSetupInit::Text() const { return FLabel->text(); }

// Example: splash at (312,234) sized 400x300, window 340x200, screen 1024x768: left
// 312+200+50=562, top 234+300+25=559, limited to 768-200-45=523; the right limit 659 does not
// apply, giving (562,523).
QPoint PreparingWindowPosition(const QRect& splash, const QSize& window, const QRect& screen) {
  int left = splash.left() + splash.width() / 2 + 50;
  int top = splash.top() + splash.height() + 25;
  const int bottomLimit = screen.height() - window.height() - 45;
  const int rightLimit = screen.width() - window.width() - 25;
  if (top > bottomLimit) top = bottomLimit;
  if (left > rightLimit) left = rightLimit;
  return {left, top};
}

TQtSplashScreens::~TQtSplashScreens() { Close(); }

void TQtSplashScreens::Show(const std::string& picturePath, const std::string& caption, const std::string& text) {
  Close();
  const QRect screen = ScreenArea();
  FInit = new TSetupInit(FromText(caption), FromText(text));
  FInit->adjustSize();
  const QString picture = FindPicture(FromText(picturePath));
  if (!picture.isEmpty()) {
    FSplash = new TSetupSplash;
    if (FSplash->LoadPicture(picture)) {
      QRect area(QPoint(), FSplash->size());
      area.moveCenter(screen.center());
      FSplash->move(area.topLeft());
      FSplash->show();
      FInit->move(PreparingWindowPosition(area, FInit->frameGeometry().size(), screen));
    } else {
      // A picture that fails to load is dropped, and the dialog is then centred on its own.
      delete FSplash;
      FSplash = nullptr;
    }
  }
  if (!FSplash) {
    QRect area(QPoint(), FInit->frameGeometry().size());
    area.moveCenter(screen.center());
    FInit->move(area.topLeft());
  }
  FInit->show();
  Repaint();
}

bool TQtSplashScreens::PreparingShown() const { return FInit && FInit->isVisible(); }

void TQtSplashScreens::SetProgress(int maximum, int position) {
  if (!FInit) return;
  FInit->ProgressBar()->setRange(0, maximum);
  FInit->ProgressBar()->setValue(position);
  Repaint();
}

void TQtSplashScreens::StepProgress() {
  if (!FInit) return;
  // Steps by one; Qt ignores values beyond the bar's range.
  FInit->ProgressBar()->setValue(FInit->ProgressBar()->value() + 1);
  Repaint();
}

void TQtSplashScreens::Close() {
  if (FInit) {
    FInit->hide();
    delete FInit;
    FInit = nullptr;
  }
  if (FSplash) {
    FSplash->hide();
    delete FSplash;
    FSplash = nullptr;
  }
}

std::uintptr_t TQtSplashScreens::OwnerHandle() const {
  // The handle is 0 unless the preparing dialog is visible, so boxes then open without an owner.
  return PreparingShown() ? static_cast<std::uintptr_t>(FInit->winId()) : 0;
}

void TQtSplashScreens::Repaint() {
  if (FSplash) FSplash->repaint();
  if (FInit) FInit->repaint();
  // User input is excluded, so clicks are not handled while the screens only repaint.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace setup
