#pragma once

// The files of a package besides the payload: the resource archive, the installation database,
// engine and library images with their appended parts, and the data folder.

#include <string>

#include "tools/authoring/setup_project.h"

namespace setup::authoring {

// Writes a zip archive of every file below "folder" (entry names relative, "/"-separated, in
// sorted order; folders as their own entries). A missing folder gives an empty archive. Symbolic
// links and special files are refused with EAuthoringError. The folder "skipped" (the package
// being written, when it lies inside "folder") is left out with everything in it.
void WriteResourceArchive(const std::string& folder, const std::string& archivePath,
                          const std::string& skipped = std::string());

// Copies the ELF image of "source" (the bytes up to its image end, so anything appended earlier
// is dropped) to "target" and appends "appended". Throws EAuthoringError when the source cannot
// be read or is no ELF file.
void WriteImageWithAppendix(const std::string& source, const std::string& target, const std::string& appended,
                            bool executable);

// Copies the folder tree (regular files and folders). A missing source gives an empty target.
void CopyDataFolder(const std::string& source, const std::string& target);

}  // namespace setup::authoring
