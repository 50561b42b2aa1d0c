#pragma once

// The authoring command's work: reads a setup project and writes its package folder.

#include <cstdint>
#include <string>
#include <vector>

namespace setup::authoring {

struct TBuildOptions {
  std::string FProjectFile;
  std::string FEngine;        // engine executable; empty: "scrivetsetup" beside the running tool
  std::string FLibrary;       // archive library; empty: "wdm.lib" beside the engine
  std::string FOutputFolder;  // empty: "package/" in the project's folder
  bool FForce = false;        // replace the package in a folder that is not empty
  std::string FPatchFrom;     // a project of the earlier version: "<base>.msp" is written as well
  bool FBundleUi = false;     // copy Qt with the window module into the package (qt/)
  std::string FQtPluginFolder;  // Qt's plug-ins to bundle from (QtPluginFolder())
};

struct TBuildReport {
  std::string FOutputFolder;  // with trailing "/"
  std::string FExecutable;    // the engine with its payload
  int FCommandCount = 0;
  std::string FRevisionCode;
  std::vector<std::string> FWarnings;  // "<file>:<line>: <problem>" of what builds but may not work
  bool FWindowModule = false;          // "scrivetsetup-ui.so" is in the package
  std::uintmax_t FBundledBytes = 0;    // what FBundleUi added in qt/
  std::size_t FBundledFiles = 0;
};

// Checks the project, the script and every dialog it displays (description and rule file, with
// the engine's own reading of them), then writes into the output folder: "<base>" (the engine with the payload appended after its ELF
// image), "wdm.lib" (with the language file appended when the project names one), "<base>.res"
// (zip of the support folder), "<base>.msi" (the installation database), with FPatchFrom
// "<base>.msp" (what changed since that project) and "data/" (a copy of the project's data folder
// with the marker files), "scrivetsetup-ui.so" when the engine has the window module beside it and,
// with FBundleUi, Qt in "qt/" (see ui_bundle.h). Throws EAuthoringError; a folder that holds other files is refused
// unless FForce is set, and one whose "data/" would overlap the project's data folder always.
TBuildReport BuildPackage(const TBuildOptions& options);

// The folder of the running program, with trailing "/".
std::string ProgramFolder();

}  // namespace setup::authoring
