#pragma once

// Finding the translation of a control's text in the translation lists of the script: the key
// list names the control, the dialog-file list (parallel to it) names its dialog file.

#include <optional>
#include <string>
#include <vector>

namespace setup {

// The translated text of the first line whose key is `control` and whose dialog file is
// `dialogFile`, each compared ignoring letter case and the dialog file with or without ".dfm" on
// either side; nothing when no line matches or the translation list is shorter.
std::optional<std::string> FindDialogTranslation(const std::vector<std::string>& keys,
                                                 const std::vector<std::string>& dialogFiles,
                                                 const std::vector<std::string>& translated,
                                                 const std::string& dialogFile, const std::string& control);

}  // namespace setup
