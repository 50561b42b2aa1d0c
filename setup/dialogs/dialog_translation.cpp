/*
 * Finds a control's translated text in the script's parallel key, dialog-file and translation
 * lists, comparing dialog files with any ".dfm" removed.
 */
#include "setup/dialogs/dialog_translation.h"

#include "setup/dialogs/text_compare.h"

namespace setup {
namespace {

// Drops a final ".dfm" in any letter case: "Welcome.DFM" gives "Welcome".
std::string WithoutDfm(const std::string& file) {
  return EndsWithIgnoringCase(file, ".dfm") ? file.substr(0, file.size() - 4) : file;
}

}  // namespace

std::optional<std::string> FindDialogTranslation(const std::vector<std::string>& keys,
                                                 const std::vector<std::string>& dialogFiles,
                                                 const std::vector<std::string>& translated,
                                                 const std::string& dialogFile, const std::string& control) {
  const std::string wanted = WithoutDfm(dialogFile);
  for (std::size_t i = 0; i < keys.size() && i < dialogFiles.size(); ++i) {
    if (!SameTextIgnoringCase(keys[i], control) || !SameTextIgnoringCase(WithoutDfm(dialogFiles[i]), wanted)) continue;
    // The first matching line decides; when the translation list is too short for it, later lines
    // are not searched.
    if (i >= translated.size()) return std::nullopt;
    return translated[i];
  }
  return std::nullopt;
}

}  // namespace setup
