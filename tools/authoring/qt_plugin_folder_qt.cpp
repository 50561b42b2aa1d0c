/*
 * Returns Qt's configured plugins folder as a standard string.
 */
#include <QLibraryInfo>

#include "tools/authoring/ui_bundle.h"

namespace setup::authoring {

std::string QtPluginFolder() { return QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString(); }

}  // namespace setup::authoring
