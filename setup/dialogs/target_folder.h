#pragma once

// The target folder as dialogs handle it: the deepest folder of TARGETDIR that exists, the part
// of TARGETDIR below it, and the text a browse for the target folder puts into the target edits.
// Paths use "/"; folders end with "/".

#include <string>

namespace setup {

class IDialogFiles;

std::string FolderPath(const std::string& path);
// The folder above `folder` ("/opt/Maker/" for "/opt/Maker/Product/"); the root is its own parent.
std::string ParentFolder(const std::string& folder);

// Walks up from `folder` parent by parent until a folder exists or the parent is the folder
// itself, and returns that folder with a trailing "/"; empty for an empty folder.
std::string DeepestExistingAncestor(const std::string& folder, const IDialogFiles& files);

// The part of `target` below `ancestor` ("Maker/Product/" for "/opt/Maker/Product/" below
// "/opt/"); empty when `target` does not begin with it.
std::string SubFolderBelow(const std::string& target, const std::string& ancestor);

// The text of ApplyTargetFolder: `targetText` when it is not empty, else `folder`; then, when
// `folder` is not empty and the text does not begin with it (ignoring letter case), `folder`
// with a trailing "/" followed by `subFolder`.
std::string TargetFolderText(const std::string& targetText, const std::string& subFolder,
                             const std::string& folder);

}  // namespace setup
