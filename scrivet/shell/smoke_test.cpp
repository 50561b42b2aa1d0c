// Starts the program as RunGui does (trace module, start-up module, main window with Qt's own
// message boxes), opens a script through "/script", runs Execute and saves two pictures of the main
// window: <build>/scrivet_main_window_run_end.png while the closing box is open (full bar) and
// <build>/scrivet_main_window.png after the run (indicator back at 0).
#include <gtest/gtest.h>

#include <QApplication>
#include <QStatusBar>
#include <filesystem>
#include <fstream>

#include "scrivet/testing/file_helpers.h"
#include "scrivet/testing/temp_folder.h"
#include "scrivet/shell/gui_main.h"
#include "scrivet/shell/main_form.h"
#include "scrivet/shell/modal_answerer.h"
#include "scrivet/shell/trace_window.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

TEST(Smoke, OpensAScriptRunsItAndShowsTheWindow) {
  TTempFolder folder;
  const std::string root = folder.Path();
  WriteBytes(root + "/big.txt", "one\r\ntwo\r\nthree\r\nfour\r\n");
  WriteBytes(root + "/split.qvs",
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
    // While the closing box is open the bar is full; a picture of that moment shows the panel.
    TModalAnswerer answerer;
    std::string progressAtClosingBox;
    answerer.WhileOpen = [&] {
      progressAtClosingBox = form->Progress()->text().toStdString();
      form->grab().save(QStringLiteral(SCRIVET_BIN_DIR "/../scrivet_main_window_run_end.png"));
    };
    form->Action(cmdExecute)->trigger();
    ASSERT_FALSE(answerer.Texts.empty());
    EXPECT_EQ(answerer.Texts.back(), "Process finished.");
    EXPECT_EQ(progressAtClosingBox, "Processing Status: 100%");
  }
  EXPECT_TRUE(std::filesystem::exists(root + "/big1.txt"));
  EXPECT_TRUE(std::filesystem::exists(root + "/big2.txt"));
  // Once the box is closed the indicator is back at 0, and the picture shows it so.
  EXPECT_EQ(form->Progress()->text().toStdString(), "Processing Status: 0%");
  QApplication::processEvents();
  EXPECT_TRUE(form->grab().save(QStringLiteral(SCRIVET_BIN_DIR "/../scrivet_main_window.png")));

  // Closing asks nothing: the page is unchanged.
  form->close();
  EXPECT_FALSE(form->isVisible());
  DataModule_Debug().cscDebugBox1().SetView(nullptr);
}

}  // namespace
}  // namespace scrivet
