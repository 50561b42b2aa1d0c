/*
 * Copies the window module from beside the engine and builds a Qt bundle in the output folder.
 * BundleQt first copies the xcb plug-in, then runs ldd on the module and on the plug-in. It merges
 * their soname-to-path maps and copies every library that is not on the base list. Each copy
 * records the file's path relative to the output folder and adds the source's size to the bundle
 * totals.
 */
#include "tools/authoring/ui_bundle.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "tools/authoring/authoring_error.h"

namespace fs = std::filesystem;

namespace setup::authoring {

namespace {

const char* const ModuleName = "scrivetsetup-ui.so";

// Removing the target first lets copy_file replace an existing file. Errors from creating folders,
// removing and setting permissions are ignored; only a failed copy throws.
void CopyFile(const fs::path& source, const fs::path& target) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  fs::remove(target, error);
  if (!fs::copy_file(source, target, error) || error)
    throw EAuthoringError("Cannot copy " + source.string() + " to " + target.string() + ": " + error.message());
  fs::permissions(target, fs::perms(0755), error);
}

// Wraps the text in single quotes for the shell; each quote inside becomes '\'' so it closes,
// escapes and reopens. For example, a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The libraries `file` loads, directly and through others, by soname, as ldd resolves them.
std::map<std::string, std::string> LoadedLibraries(const std::string& file) {
  // The command runs through the shell with stderr merged into the output. On a nonzero exit
  // status, the thrown message carries ldd's own text.
  FILE* pipe = ::popen(("ldd " + Quoted(file) + " 2>&1").c_str(), "r");
  if (pipe == nullptr) throw EAuthoringError("Cannot run ldd on " + file);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (status != 0) throw EAuthoringError("ldd cannot read " + file + ": " + output);
  std::map<std::string, std::string> libraries;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    // A line such as "\tlibfoo.so.1 => /usr/lib/libfoo.so.1 (address)" gives the key libfoo.so.1
    // and the value /usr/lib/libfoo.so.1. The name runs from the first non-blank character up to
    // the arrow, and the path is cut at " (".
    const std::size_t arrow = line.find(" => ");
    if (arrow == std::string::npos) continue;  // the vDSO and the dynamic loader
    const std::size_t nameStart = line.find_first_not_of(" \t");
    const std::string soname = line.substr(nameStart, arrow - nameStart);
    const std::string rest = line.substr(arrow + 4);
    // Any unresolved dependency stops the bundle instead of being skipped.
    if (rest.rfind("not found", 0) == 0)
      throw EAuthoringError(file + " needs " + soname + ", which is not installed");
    libraries[soname] = rest.substr(0, rest.find(" ("));
  }
  return libraries;
}

}  // namespace

// Matching is by exact soname, so a different version suffix of the same library is not treated as
// base.
bool IsBaseLibrary(const std::string& soname) {
  static const std::set<std::string> Base = {
      "libc.so.6",       "libm.so.6",      "libstdc++.so.6", "libgcc_s.so.1", "ld-linux-x86-64.so.2",
      "libpthread.so.0", "libdl.so.2",     "librt.so.1",     "libmvec.so.1",  "libresolv.so.2",
      "libutil.so.1",    "libanl.so.1",    "linux-vdso.so.1"};
  return Base.count(soname) > 0;
}

bool CopyWindowModule(const std::string& engine, const std::string& outFolder) {
  const fs::path module = fs::path(engine).parent_path() / ModuleName;
  if (!fs::exists(module)) return false;
  CopyFile(module, fs::path(outFolder) / ModuleName);
  return true;
}

// The plug-in path checked here is relative when pluginFolder is empty; the error message then
// shows that relative path.
TUiBundle BundleQt(const std::string& module, const std::string& pluginFolder, const std::string& outFolder) {
  if (!fs::exists(module))
    throw EAuthoringError("The window module " + module + " does not exist: this engine was built without Qt");
  const fs::path plugin = fs::path(pluginFolder) / "platforms" / "libqxcb.so";
  if (pluginFolder.empty() || !fs::exists(plugin))
    throw EAuthoringError("Qt's xcb platform plug-in " + plugin.string() + " does not exist");
  TUiBundle bundle;
  const auto copy = [&](const fs::path& source, const std::string& relative) {
    CopyFile(source, fs::path(outFolder) / relative);
    bundle.FFiles.push_back(relative);
    bundle.FBytes += fs::file_size(source);
  };
  copy(plugin, "qt/plugins/platforms/libqxcb.so");
  std::map<std::string, std::string> libraries = LoadedLibraries(module);
  // emplace keeps the module's path when the plug-in needs the same soname, so each soname is
  // copied once. The map's order makes the copies follow sorted soname order.
  for (const auto& [soname, path] : LoadedLibraries(plugin.string())) libraries.emplace(soname, path);
  for (const auto& [soname, path] : libraries) {
    if (!IsBaseLibrary(soname)) copy(path, "qt/lib/" + soname);
  }
  return bundle;
}

}  // namespace setup::authoring
