/*
 * Derives page captions from positions and from file paths.
 */
#include "scrivet/shell/page_captions.h"

namespace scrivet {

std::string UntitledPageCaption(const std::vector<std::string>& captions) {
  size_t number = 1;
  for (size_t i = 1; i <= captions.size(); ++i) {
    // Later mismatches overwrite earlier ones: for {"ScrivetScript1", "a.qvs", "New Page"} number
    // becomes 2, then 3.
    if (captions[i - 1] != UntitledCaptionBase + std::to_string(i)) number = i;
  }
  return UntitledCaptionBase + std::to_string(number);
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace scrivet
