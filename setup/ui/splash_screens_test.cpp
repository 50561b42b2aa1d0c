/*
 * Checks the placement arithmetic of the preparing window and drives TQtSplashScreens with real Qt
 * widgets on the offscreen platform, so no display is needed. App() builds one QApplication on
 * first use, and every test shares it. The fixture calls App() in SetUp so the application exists
 * before any widget is made, as Qt requires. Each fixture test gets its own temporary folder and
 * either writes a picture there or leaves it empty. It then checks what Show, SetProgress,
 * StepProgress and Close leave behind, through the Splash and Preparing accessors.
 */
#include "setup/ui/splash_screens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProgressBar>

#include "setup/testing/temp_folder.h"

namespace setup {
namespace {

// The Qt application of this test program, on the offscreen platform unless one was chosen.
QApplication& App() {
  // An application that already exists is reused, so a second call never builds a second
  // QApplication.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // argc and argv are static because QApplication keeps references to them for its whole life. The
  // static app itself is built on the first call only.
  static int argc = 1;
  static char name[] = "splash_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

TEST(PreparingWindowPositionTest, BelowTheSplashAndInsideTheScreen) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize window(400, 120);
  // Plenty of room: left = 700 + 500 / 2 + 50, top = 300 + 400 + 25.
  EXPECT_EQ(PreparingWindowPosition(QRect(700, 300, 500, 400), window, screen), QPoint(1000, 725));
  // Pulled back from the bottom (1080 - 120 - 45) and the right (1920 - 400 - 25).
  EXPECT_EQ(PreparingWindowPosition(QRect(1400, 600, 600, 400), window, screen), QPoint(1495, 915));
}

class SplashScreensTest : public ::testing::Test {
protected:
  void SetUp() override { App(); }
  testing::TTempFolder FTemp;
  // This is initialised after FTemp because members are initialised in declaration order. Swapping
  // the two declarations would read the path of a folder that has not been built yet.
  QString FFolder = QString::fromStdString(FTemp.Path());
};

TEST_F(SplashScreensTest, PictureInAnyFormatSizesTheSplash) {
  QImage picture(320, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  // A PNG saved under the name setup.bmp is still read.
  ASSERT_TRUE(picture.save(FFolder + "/setup.bmp", "PNG"));
  TQtSplashScreens screens;
  screens.Show((FFolder + "/setup.bmp").toStdString(), "Wendmoor Wizard", "Preparing. Please wait.");
  ASSERT_NE(screens.Splash(), nullptr);
  EXPECT_EQ(screens.Splash()->size(), QSize(320, 200));
  EXPECT_TRUE(screens.Splash()->isVisible());
  ASSERT_TRUE(screens.PreparingShown());
  EXPECT_EQ(screens.Preparing()->windowTitle(), "Wendmoor Wizard");
  EXPECT_EQ(screens.Preparing()->Text(), "Preparing. Please wait.");
  // The owner handle is nonzero only while the windows are shown; after Close it is 0 again.
  EXPECT_NE(screens.OwnerHandle(), 0u);

  // Position 1 of a maximum of 3, plus one step, gives value 2. So StepProgress adds one to the
  // current value.
  screens.SetProgress(3, 1);
  screens.StepProgress();
  EXPECT_EQ(screens.Preparing()->ProgressBar()->maximum(), 3);
  EXPECT_EQ(screens.Preparing()->ProgressBar()->value(), 2);
  screens.Close();
  EXPECT_EQ(screens.Splash(), nullptr);
  EXPECT_FALSE(screens.PreparingShown());
  EXPECT_EQ(screens.OwnerHandle(), 0u);
}

TEST_F(SplashScreensTest, WithoutAPictureOnlyThePreparingWindowShows) {
  TQtSplashScreens screens;
  // Nothing has been written to the folder yet, so neither this name nor any .png, .jpg, .jpeg or
  // .gif sibling exists.
  screens.Show((FFolder + "/setup.bmp").toStdString(), "Caption", "Text");
  EXPECT_EQ(screens.Splash(), nullptr);
  EXPECT_TRUE(screens.PreparingShown());
  // An unreadable picture counts as none.
  QFile file(FFolder + "/setup.bmp");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  screens.Show((FFolder + "/setup.bmp").toStdString(), "Caption", "Text");
  EXPECT_EQ(screens.Splash(), nullptr);
  EXPECT_TRUE(screens.PreparingShown());
}

}  // namespace
}  // namespace setup
