#pragma once

// scrivetsetup-build --preview: a picture of one dialog as the setup will show it.

#include <string>

namespace setup::authoring {

struct TPreviewOptions {
  std::string FDialog;       // the .dfm file (its rule file beside it)
  std::string FOutput;       // the PNG file to write
  std::string FProjectFile;  // optional: TITLE, VERSION, COMPANY, STARTMENU and the code page from it
};

// Writes the picture and reports on the streams; returns the command's exit code: 0, 1 for a
// dialog that cannot be read or drawn (the message names file and line), 2 when this build of the
// command has no window layer.
int PreviewDialog(const TPreviewOptions& options);

}  // namespace setup::authoring
