// Starts the program as RunGui does (trace module, start-up module, main window with Qt's own
// message boxes), opens a script through "/script", runs Execute and saves a picture of the main
// window as <build>/scrivet_main_window.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStatusBar>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "scrivet/shell/gui_main.h"
#include "scrivet/shell/main_form.h"
#include "scrivet/shell/modal_answerer.h"
#include "scrivet/shell/trace_window.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

TEST(Smoke, OpensAScriptRunsItAndShowsTheWindow) {
  QTemporaryDir folder;
  const std::string root = folder.path().toStdString();
  WriteFile(root + "/big.txt", "one\r\ntwo\r\nthree\r\nfour\r\n");
  WriteFile(root + "/split.qvs",
            "Divide the sample file into two pieces\r\n"
            "FILEROWDIVIDE -f " + root + "/big.txt -c 2\r\n"
            "\r\n"
            "Notes are ignored, so a script can explain itself.\r\n");

  TTraceWindow traceWindow;
  std::unique_ptr<TForm_Main> form =
      StartProgram({std::string(SCRIVET_BIN_DIR) + "/scrivet", "/script", root + "/split.qvs"},
                   traceWindow);
  form->show();
  for (int i = 0; i < 20 && form->PageCount() == 0; ++i) QApplication::processEvents();
  ASSERT_EQ(form->PageCount(), 1);
  EXPECT_EQ(form->PageCaption(0), "split.qvs");
  EXPECT_EQ(form->windowTitle().toStdString(), "Scrivet");

  form->Ribbon()->CommandTabs()->setCurrentIndex(0);
  {
    TModalAnswerer answerer;
    form->Action(cmdExecute)->trigger();
    ASSERT_FALSE(answerer.Texts.empty());
    EXPECT_EQ(answerer.Texts.back(), "Process finished.");
  }
  EXPECT_TRUE(std::filesystem::exists(root + "/big1.txt"));
  EXPECT_TRUE(std::filesystem::exists(root + "/big2.txt"));
  EXPECT_EQ(form->Progress()->text().toStdString(), "Processing Status: 0%");

  form->Progress()->SetMaximum(4);
  form->Progress()->SetPosition(3);
  QApplication::processEvents();
  const QString picture = QStringLiteral(SCRIVET_BIN_DIR "/../scrivet_main_window.png");
  EXPECT_TRUE(form->grab().save(picture));
  form->Progress()->SetMaximum(0);
  form->Progress()->SetPosition(0);

  // Closing asks nothing: the page is unchanged.
  form->close();
  EXPECT_FALSE(form->isVisible());
  DataModule_Debug().cscDebugBox1().SetView(nullptr);
}

}  // namespace
}  // namespace scrivet
