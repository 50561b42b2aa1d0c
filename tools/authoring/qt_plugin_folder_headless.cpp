/*
 * Builds without Qt report no plugin folder, so the result is empty.
 */
#include "tools/authoring/ui_bundle.h"

namespace setup::authoring {

std::string QtPluginFolder() { return {}; }

}  // namespace setup::authoring
