// scrivetsetup-build: compiles a readable setup project into a package folder.

#include <clocale>
#include <cstring>
#include <iostream>

#include "tools/authoring/authoring_error.h"
#include "tools/authoring/command_reference.h"
#include "tools/authoring/dialog_preview.h"
#include "tools/authoring/package_builder.h"
#include "tools/authoring/ui_bundle.h"

namespace {

// Printed to stdout for --help and to stderr after every argument error, which then ends with exit
// code 2.
const char* const Usage =
    "Usage: scrivetsetup-build [options] PROJECT-FILE\n"
    "       scrivetsetup-build --preview DIALOG.dfm --output FILE.png [PROJECT-FILE]\n"
    "Compiles a setup project into a package folder, or draws one dialog of it into a picture.\n"
    "  --engine PATH    the engine executable (default: scrivetsetup beside this program)\n"
    "  --library PATH   the archive library (default: wdm.lib beside the engine)\n"
    "  --output FOLDER  the package folder (default: package/ beside the project file)\n"
    "  --force          replace the package in a folder that is not empty\n"
    "  --bundle-ui      copy Qt (libraries and xcb platform plug-in) into the package, so that it shows\n"
    "                   its windows on a desktop without Qt\n"
    "  --patch-from OLD_PROJECT\n"
    "                   also write <base>.msp: the files and actions added or changed since OLD_PROJECT\n"
    "  --preview DIALOG.dfm  draw the dialog (with its rule file) as the setup shows it into the\n"
    "                   PNG file named by --output; the project, when given, supplies TITLE and VERSION\n"
    "  --command-reference  print the reference of every command (Markdown) and stop\n"
    "  --help           show this text\n";

}  // namespace

// Exit codes: 0 after a build, --help or --command-reference; 2 for wrong arguments; 1 when the
// build throws; the preview returns its own code.
int main(int argc, char** argv) {
  // Takes the locale from the environment instead of the default "C" locale.
  std::setlocale(LC_ALL, "");
  setup::authoring::TBuildOptions options;
  std::string preview;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Takes the next argument as the option's value; i is captured by reference, so "--output dir
    // x.project" stores "dir" and the loop goes on with "x.project". A missing value ends the
    // program with code 2.
    auto value = [&](std::string& target) {
      if (i + 1 >= argc) {
        std::cerr << "scrivetsetup-build: " << argument << " needs a value\n" << Usage;
        std::exit(2);
      }
      target = argv[++i];
    };
    if (argument == "--help") {
      std::cout << Usage;
      return 0;
    } else if (argument == "--command-reference") {
      std::cout << setup::authoring::CommandReference();
      return 0;
    } else if (argument == "--preview") {
      value(preview);
    } else if (argument == "--engine") {
      value(options.FEngine);
    } else if (argument == "--library") {
      value(options.FLibrary);
    } else if (argument == "--output") {
      value(options.FOutputFolder);
    } else if (argument == "--patch-from") {
      value(options.FPatchFrom);
    } else if (argument == "--bundle-ui") {
      options.FBundleUi = true;
      // The plug-in folder is looked up as soon as the option is read, not at build time.
      options.FQtPluginFolder = setup::authoring::QtPluginFolder();
    } else if (argument == "--force") {
      options.FForce = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      std::cerr << "scrivetsetup-build: unknown option " << argument << "\n" << Usage;
      return 2;
    } else if (options.FProjectFile.empty()) {
      options.FProjectFile = argument;
    } else {
      std::cerr << "scrivetsetup-build: only one project file can be built at a time\n" << Usage;
      return 2;
    }
  }
  // The preview reuses --output as the PNG path, and the project file may stay empty.
  if (!preview.empty()) {
    if (options.FOutputFolder.empty()) {
      std::cerr << "scrivetsetup-build: --preview needs --output FILE.png\n" << Usage;
      return 2;
    }
    return setup::authoring::PreviewDialog({preview, options.FOutputFolder, options.FProjectFile});
  }
  if (options.FProjectFile.empty()) {
    std::cerr << Usage;
    return 2;
  }
  try {
    const setup::authoring::TBuildReport report = setup::authoring::BuildPackage(options);
    for (const std::string& warning : report.FWarnings) std::cerr << "scrivetsetup-build: warning: " << warning << "\n";
    std::cout << "Built " << report.FExecutable << " (" << report.FCommandCount << " commands, revision "
              << report.FRevisionCode << ")\n";
    if (options.FBundleUi)
      std::cout << "Bundled Qt: " << report.FBundledFiles << " files, " << (report.FBundledBytes + 524288) / 1048576
                << " MB in " << report.FOutputFolder << "qt/\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "scrivetsetup-build: " << error.what() << "\n";
    return 1;
  }
}
