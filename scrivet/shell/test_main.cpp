// The shell's tests need a QApplication; they run on the offscreen platform and keep the user's
// configuration and data folders out of reach.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>

#include "scrivet/testing/temp_folder.h"
#include "scrivet/shell/application_errors.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  scrivet::TTempFolder home;
  qputenv("HOME", QByteArray::fromStdString(home.Path()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.Path() + "/config"));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.Path() + "/data"));
  scrivet::TScrivetApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
