// The splash picture (`TSetupSplash`) and the "preparing" window (`TSetupInit`) that the bootstrap
// shows while it unpacks the setup and preloads its dialogs. Use on the QApplication's thread.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "setup/runtime/bootstrap.h"

class QLabel;
class QProgressBar;

namespace setup {

// Borderless window holding one picture at its own size.
class TSetupSplash : public QWidget {
public:
  TSetupSplash();
  // Loads the picture (any format Qt reads, whatever the file's extension); false when it cannot.
  bool LoadPicture(const QString& path);

private:
  QLabel* FImage;
};

// Fixed window without system buttons: an icon, a word-wrapped label and a progress bar.
class TSetupInit : public QDialog {
public:
  TSetupInit(const QString& caption, const QString& text);
  QProgressBar* ProgressBar() const { return FProgress; }
  QString Text() const;

private:
  QLabel* FLabel;
  QProgressBar* FProgress;
};

// Top-left corner of the preparing window below a splash: left at splash left + splash width / 2
// + 50, top at splash bottom + 25, pulled back so that it keeps 25 pixels from the right and 45
// from the bottom of the screen.
QPoint PreparingWindowPosition(const QRect& splash, const QSize& window, const QRect& screen);

class TQtSplashScreens : public ISplashScreens {
public:
  TQtSplashScreens() = default;
  ~TQtSplashScreens() override;

  // The picture is `picturePath`, or the first of the same name with ".png", ".jpg", ".jpeg" or
  // ".gif" instead of its extension that exists.
  void Show(const std::string& picturePath, const std::string& caption, const std::string& text) override;
  bool PreparingShown() const override;
  void SetProgress(int maximum, int position) override;
  void StepProgress() override;
  void Close() override;
  std::uintptr_t OwnerHandle() const override;

  // For tests: the windows while shown, else null.
  TSetupSplash* Splash() const { return FSplash; }
  TSetupInit* Preparing() const { return FInit; }

private:
  void Repaint();

  TSetupSplash* FSplash = nullptr;
  TSetupInit* FInit = nullptr;
};

}  // namespace setup
