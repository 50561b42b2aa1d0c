#pragma once

// The window interface in a package: the window module "scrivetsetup-ui.so" beside the engine and,
// with --bundle-ui, the Qt it needs, so that a package shows its windows where no Qt is installed.

#include <cstdint>
#include <string>
#include <vector>

namespace setup::authoring {

// Libraries every system that runs the engine has (the C and C++ run-times and the dynamic loader):
// never bundled, and the only ones the engine and wdm.lib may need.
bool IsBaseLibrary(const std::string& soname);

// Copies "scrivetsetup-ui.so" from beside `engine` into `outFolder` (with trailing "/"); false
// when the engine has none (a build without Qt). Throws EAuthoringError when the copy fails.
bool CopyWindowModule(const std::string& engine, const std::string& outFolder);

struct TUiBundle {
  std::vector<std::string> FFiles;  // paths below the package folder: "qt/lib/...", "qt/plugins/..."
  std::uintmax_t FBytes = 0;
};

// Copies Qt for the module `module` into `outFolder`qt/: the xcb platform plug-in from
// `pluginFolder` into qt/plugins/platforms/, and into qt/lib/ every library that the module and the
// plug-in load (as the dynamic loader resolves them, by their sonames) except the base libraries.
// The module finds qt/lib through its run path, and the engine adds qt/plugins to Qt's plug-in
// folders. Throws EAuthoringError when the plug-in or a library cannot be found or copied.
TUiBundle BundleQt(const std::string& module, const std::string& pluginFolder, const std::string& outFolder);

// The folder of Qt's plug-ins of this build of the command; empty in a build without Qt.
std::string QtPluginFolder();

}  // namespace setup::authoring
