/*
 * Draws one dialog into a PNG file with Qt. It optionally reads the project file for the TITLE,
 * VERSION, COMPANY and STARTMENU variables and the code page. It then starts an offscreen
 * QApplication and passes the drawing to RenderDialogPreview. Any message it returns becomes exit
 * code 1.
 */
#include <QApplication>

#include <iostream>
#include <map>

#include "setup/platform/environment.h"
#include "setup/ui/dialog_preview.h"
#include "tools/authoring/dialog_preview.h"
#include "tools/authoring/setup_project.h"

namespace setup::authoring {

int PreviewDialog(const TPreviewOptions& options) {
  std::map<std::string, std::string> variables;
  // This code page is used unless a project file names its own.
  std::string codePage = "65001";
  try {
    if (!options.FProjectFile.empty()) {
      const TSetupProject project = ReadSetupProject(options.FProjectFile);
      // STARTMENU takes the project title, just as TITLE does.
      variables = {{"TITLE", project.FTitle},
                   {"VERSION", project.FVersion},
                   {"COMPANY", project.FPublisher},
                   {"STARTMENU", project.FTitle}};
      codePage = project.FCodePage;
    }
  } catch (const std::exception& error) {
    // A project file that cannot be read gives exit code 1 before any Qt object exists.
    std::cerr << "scrivetsetup-build: " << error.what() << "\n";
    return 1;
  }
  // The picture is drawn without a screen, whether or not the author's desktop has one.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv, so both stay alive in this scope until
  // `application` is destroyed; the name is a writable array because argv is a char**.
  int argc = 1;
  char name[] = "scrivetsetup-build";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  const std::unique_ptr<IEnvironment> environment = CreateSystemEnvironment();
  const std::string problem = RenderDialogPreview(*environment, options.FDialog, options.FOutput, variables, codePage);
  if (!problem.empty()) {
    std::cerr << "scrivetsetup-build: " << problem << "\n";
    return 1;
  }
  std::cout << "Wrote " << options.FOutput << "\n";
  return 0;
}

}  // namespace setup::authoring
