/*
 * Answers --preview in a build without a window layer by printing the reason and returning exit
 * code 2.
 */
#include <iostream>

#include "tools/authoring/dialog_preview.h"

namespace setup::authoring {

int PreviewDialog(const TPreviewOptions&) {
  std::cerr << "scrivetsetup-build: this build has no window layer; --preview needs the build with Qt\n";
  return 2;
}

}  // namespace setup::authoring
