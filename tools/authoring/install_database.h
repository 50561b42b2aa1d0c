#pragma once

// The installation database of a package (`<base>.msi`) and its patch (`<base>.msp`): properties,
// summary information, one Component row per component, one Action row per enabled deferred
// command and one File row per file an "Install Files" command installs, with its size and
// SHA-256; and the marker files that tell a complete data folder.

#include <string>
#include <vector>

#include "tools/authoring/setup_project.h"

namespace setup::authoring {

// An enabled deferred command of the script, as the build numbered it.
struct TDeferredCommand {
  std::string Header;
  std::string Name;
  std::vector<std::string> Parameters;  // as written, parameter 1 first
  std::string MediaFolder;              // below the data folder; empty: the data folder itself
  std::string Where;                    // "<script file>:<line>" for messages
};

// One file an "Install Files" command brings: where it is below the data folder and where it goes
// below the command's target folder.
struct TPackageFile {
  std::string Header;
  std::string Component;
  std::string Source;  // relative to the data folder, "/"-separated
  std::string Target;  // relative to the target folder
  std::uint64_t Size = 0;
  std::string Sha256;
  std::string Version;  // the trailing numbers of a "lib*.so.X.Y.Z" name, else empty
};

// Checks the parameters of every deferred command against the parameter dictionary; throws
// EAuthoringError "<where>: <command>: <problem>" at the first one that is wrong.
void ValidateDeferredCommands(const std::vector<TDeferredCommand>& commands);

// The files of every "Install Files" command, found in `dataFolder`: P1 names a file, a folder
// (every file below it) or a mask in its last part (the matching files at any depth below that
// folder), relative to the command's media folder; Target keeps the path below the folder.
// Throws EAuthoringError when P1 matches nothing or leaves the media folder.
std::vector<TPackageFile> CollectPackageFiles(const std::vector<TDeferredCommand>& commands,
                                              const std::string& dataFolder);

// Writes the database at `path` (replacing it). `revisionCode` is the package code.
void WriteInstallDatabase(const TSetupProject& project, const std::vector<TDeferredCommand>& commands,
                          const std::vector<TPackageFile>& files, const std::string& revisionCode,
                          const std::string& path);

// Writes the patch database at `path`: the product's properties with `patchCode` as its package
// code, the commands of `newCommands` that are new or changed against `oldCommands`, every
// "Install Files" command that brings a new or changed file, and those files.
void WritePatchDatabase(const TSetupProject& project, const std::vector<TDeferredCommand>& oldCommands,
                        const std::vector<TPackageFile>& oldFiles,
                        const std::vector<TDeferredCommand>& newCommands,
                        const std::vector<TPackageFile>& newFiles, const std::string& patchCode,
                        const std::string& path);

// Writes the empty marker file named `revisionCode` into the data folder and into every media
// folder of the commands that exists below it.
void WriteMarkerFiles(const std::string& dataFolder, const std::vector<TDeferredCommand>& commands,
                      const std::string& revisionCode);

}  // namespace setup::authoring
