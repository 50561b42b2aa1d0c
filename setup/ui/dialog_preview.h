#pragma once

// A picture of one dialog description as a setup would show it, for authors: the description and
// its rule file are loaded and checked as at preload, bound with the given variables and drawn
// without a screen. Needs a QApplication (the offscreen platform is enough).

#include <map>
#include <string>

namespace setup {

class IEnvironment;

// Writes the picture of `formPath` (its rule file beside it) to `outputPath` (PNG). Empty on
// success, else the problem, e.g. "Welcome.dfm:12: Expected "=" after the property name Caption"
// or "Cannot write /tmp/x.png".
std::string RenderDialogPreview(IEnvironment& environment, const std::string& formPath, const std::string& outputPath,
                                const std::map<std::string, std::string>& variables, const std::string& codePage);

}  // namespace setup
