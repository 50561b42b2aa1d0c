// The engine and its archive library start on a minimal system: at load time they need only the
// C and C++ run-time libraries and the dynamic loader. The window module, loaded by the engine for
// windowed runs, finds every engine function it calls among the engine's exported symbols, and a
// package built with --bundle-ui carries everything Qt needs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "setup/testing/temp_folder.h"

namespace {

const std::string kBin = SCRIVET_BIN_DIR;

// The standard output of a shell command; fails the test when the command fails.
std::string Output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return "";
  }
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return output;
}

// The libraries a file names in its dynamic section ("Shared library: [libc.so.6]").
std::set<std::string> NeededLibraries(const std::string& file) {
  std::set<std::string> needed;
  std::istringstream lines(Output("readelf -d '" + file + "'"));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    const std::size_t open = line.find('[');
    const std::size_t close = line.find(']', open);
    if (open != std::string::npos && close != std::string::npos) needed.insert(line.substr(open + 1, close - open - 1));
  }
  return needed;
}

// The dynamic symbols of a file, defined ones or undefined ones, without version.
std::set<std::string> DynamicSymbols(const std::string& file, bool defined) {
  std::set<std::string> symbols;
  std::istringstream lines(Output("nm -D " + std::string(defined ? "--defined-only" : "--undefined-only") + " '" +
                                  file + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::string name = line.substr(line.find_last_of(' ') + 1);
    name = name.substr(0, name.find('@'));
    symbols.insert(name);
  }
  return symbols;
}

const std::set<std::string> kBase = {"libc.so.6",       "libm.so.6",  "libstdc++.so.6", "libgcc_s.so.1",
                                     "ld-linux-x86-64.so.2", "libpthread.so.0", "libdl.so.2", "librt.so.1"};

// A sanitizer build of the test suite links the sanitizers' run-time libraries into everything;
// a product build never does.
bool IsSanitizerRuntime(const std::string& library) {
  for (const char* prefix : {"libasan.so", "libubsan.so", "libtsan.so"}) {
    if (library.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(EngineDependenciesTest, EngineAndArchiveLibraryNeedOnlyTheBaseLibraries) {
  for (const std::string program : {"scrivetsetup", "wdm.lib"}) {
    const std::set<std::string> needed = NeededLibraries(kBin + "/" + program);
    EXPECT_TRUE(needed.count("libc.so.6")) << program << ": readelf found no dynamic section";
    for (const std::string& library : needed) {
      EXPECT_TRUE(kBase.count(library) || IsSanitizerRuntime(library)) << program << " needs " << library;
    }
  }
}

TEST(EngineDependenciesTest, WindowModuleFindsEveryEngineFunctionItCalls) {
  const std::string module = kBin + "/scrivetsetup-ui.so";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "this build has no window module";
  const std::set<std::string> exported = DynamicSymbols(kBin + "/scrivetsetup", true);
  int calls = 0;
  for (const std::string& symbol : DynamicSymbols(module, false)) {
    if (symbol.rfind("_Z", 0) != 0 || symbol.find("5setup") == std::string::npos) continue;
    ++calls;
    EXPECT_TRUE(exported.count(symbol)) << "the engine does not export " << Output("c++filt '" + symbol + "'");
  }
  EXPECT_GT(calls, 0) << "the module calls no engine function: it cannot be the windowed run";
}

// A package with its own Qt holds every library that the module and the xcb plug-in need, and
// each of those finds what it needs in turn among the bundle and the base libraries.
TEST(EngineDependenciesTest, BundledQtIsComplete) {
  if (!std::filesystem::exists(kBin + "/scrivetsetup-ui.so")) GTEST_SKIP() << "this build has no window module";
  setup::testing::TTempFolder folder;
  const std::string package = folder.Path() + "package/";
  const std::string report = Output("'" + kBin + "/scrivetsetup-build' '" + SCRIVET_SOURCE_DIR +
                                    "/examples/setup/minimal/setup.project' --output '" + package + "' --bundle-ui");
  EXPECT_NE(report.find("Bundled Qt: "), std::string::npos) << report;
  std::set<std::string> bundled;
  for (const auto& entry : std::filesystem::directory_iterator(package + "qt/lib"))
    bundled.insert(entry.path().filename().string());
  for (const std::string library : {"libQt6Widgets.so.6", "libQt6Gui.so.6", "libQt6Core.so.6", "libQt6XcbQpa.so.6"})
    EXPECT_TRUE(bundled.count(library)) << library << " is not bundled";
  std::set<std::string> files = {package + "scrivetsetup-ui.so", package + "qt/plugins/platforms/libqxcb.so"};
  for (const std::string& library : bundled) {
    EXPECT_FALSE(kBase.count(library)) << library << " is a base library and must not be bundled";
    files.insert(package + "qt/lib/" + library);
  }
  for (const std::string& file : files) {
    for (const std::string& library : NeededLibraries(file))
      EXPECT_TRUE(bundled.count(library) || kBase.count(library)) << file << " needs " << library;
  }
}

}  // namespace
