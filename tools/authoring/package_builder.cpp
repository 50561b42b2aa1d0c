/*
 * Turns a project file into a package folder in two stages. CompileProject reads the project,
 * parses and checks its script, compiles it into script lists, then gathers the enabled deferred
 * commands and the files they install. BuildPackage runs that compile, also on an older project
 * when a patch is asked for, checks the dialogs, engine and library, and guards the output folder.
 * It then writes the executable with its payload, the library with the language file, the window
 * module, optional Qt, the resource zip, the databases, and finally the data copy with its marker
 * files. All project and script checks run before the output folder is touched.
 */
#include "tools/authoring/package_builder.h"

#include <filesystem>

#include "setup/script/command_schema.h"
#include "tools/authoring/authoring_error.h"
#include "tools/authoring/dialog_checks.h"
#include "tools/authoring/fresh_identity.h"
#include "tools/authoring/install_database.h"
#include "tools/authoring/package_files.h"
#include "tools/authoring/payload_writer.h"
#include "tools/authoring/script_compiler.h"
#include "tools/authoring/script_source.h"
#include "tools/authoring/setup_project.h"
#include "tools/authoring/source_checks.h"
#include "tools/authoring/text_lines.h"
#include "tools/authoring/ui_bundle.h"

namespace fs = std::filesystem;

namespace setup::authoring {

// Reads the /proc/self/exe link, so "/usr/bin/scrivetsetup-build" gives "/usr/bin/"; when the link
// cannot be read, the current folder "./" is used instead.
std::string ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  return self.parent_path().string() + "/";
}

namespace {

// Whether one folder is the other or lies inside it, after resolving links and "..".
bool Overlap(const fs::path& first, const fs::path& second) {
  // weakly_canonical also resolves paths that do not exist yet; "/x/p/" keeps an empty filename,
  // so parent_path turns it into "/x/p" for the comparison below.
  const auto resolved = [](const fs::path& folder) {
    fs::path path = fs::weakly_canonical(fs::absolute(folder));
    return path.has_filename() ? path : path.parent_path();  // no trailing "/"
  };
  const fs::path a = resolved(first);
  const fs::path b = resolved(second);
  const auto within = [](const fs::path& inner, const fs::path& outer) {
    // "/x/p/data" relative to "/x/p" is "data" (inside); relative to "/x/q" it is "../p/data"
    // (outside); equal paths give "." and count as inside.
    const fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
  };
  // Checked both ways, so an output folder around the data folder is refused just like one inside
  // it.
  return within(a, b) || within(b, a);
}

// A project compiled as far as its installation database needs: its enabled deferred commands
// (with the headers and media folders the build gave them) and the files they install.
struct TCompiledProject {
  TSetupProject Project;
  std::vector<TSourceCommand> Commands;
  TScriptLists Lists;
  std::vector<TDeferredCommand> Deferred;
  std::vector<TPackageFile> Files;
};

// Each step throws on the first error it finds. The identities generator is passed in so that an
// old and a new project compiled for a patch draw from the same one.
TCompiledProject CompileProject(const std::string& projectFile, TFreshIdentity& identities) {
  TCompiledProject compiled;
  compiled.Project = ReadSetupProject(projectFile);
  const std::string scriptFile = compiled.Project.Resolve(compiled.Project.FScript);
  const std::string scriptName = fs::path(scriptFile).filename().string();
  compiled.Commands = ParseScriptSource(ReadWholeFile(scriptFile), scriptName);
  CheckScriptSource(compiled.Commands, compiled.Project, scriptName);
  compiled.Lists = CompileScript(compiled.Project, compiled.Commands, compiled.Project.FScript, identities);
  ValidateCompiledScript(compiled.Lists, compiled.Commands, scriptName);
  const TScriptLists& lists = compiled.Lists;
  // FCommandHeaders holds pairs of header and decimal command index: {"H0","0","H1","2"} gives
  // (H0, command 0) and (H1, command 2). Testing h + 1 ignores an odd last element.
  for (std::size_t h = 0; h + 1 < lists.FCommandHeaders.size(); h += 2) {
    // The same index selects the source command and its media folder; stoul throws on text that is
    // not a number.
    const std::size_t index = std::stoul(lists.FCommandHeaders[h + 1]);
    const TSourceCommand& command = compiled.Commands[index];
    const TCommandSchema* schema = FindCommandSchema(command.FName);
    // Disabled commands, names without a schema and schemas without the Deferred flag never reach
    // the installation database.
    if (command.FDisabled || schema == nullptr || !schema->Has(Deferred)) continue;
    compiled.Deferred.push_back(TDeferredCommand{lists.FCommandHeaders[h], command.FName, command.FParameters,
                                                 lists.FMediaFolders[index],
                                                 scriptName + ":" + std::to_string(command.FLine + 1)});
  }
  ValidateDeferredCommands(compiled.Deferred);
  compiled.Files = CollectPackageFiles(compiled.Deferred, compiled.Project.Resolve(compiled.Project.FDataFolder));
  return compiled;
}

}  // namespace

// Everything that can be checked happens before create_directories: the compile, the dialogs, the
// old project, the engine, the library and the output folder.
TBuildReport BuildPackage(const TBuildOptions& options) {
  TFreshIdentity identities;
  const TCompiledProject compiled = CompileProject(options.FProjectFile, identities);
  const TSetupProject& project = compiled.Project;
  const TScriptLists& lists = compiled.Lists;
  // Dialog problems are only warnings; they reach the caller only if the whole build succeeds.
  std::vector<std::string> warnings =
      CheckDialogs(compiled.Commands, project, fs::path(project.Resolve(project.FScript)).filename().string());
  TCompiledProject old;
  if (!options.FPatchFrom.empty()) {
    // The old project is compiled just as fully, with the shared generator, and must have the same
    // product code.
    old = CompileProject(options.FPatchFrom, identities);
    if (old.Project.FProductCode != project.FProductCode)
      throw EAuthoringError("The project " + options.FPatchFrom + " is of another product (" +
                            old.Project.FProductCode + "): a patch needs two versions of one product");
  }
  const std::string payload = WritePayload(lists, "UTF-8");

  const std::string engine = options.FEngine.empty() ? ProgramFolder() + "scrivetsetup" : options.FEngine;
  const std::string library =
      options.FLibrary.empty() ? fs::path(engine).parent_path().string() + "/wdm.lib" : options.FLibrary;
  if (!fs::exists(engine)) throw EAuthoringError("The engine " + engine + " does not exist; name it with --engine");
  if (!fs::exists(library))
    throw EAuthoringError("The archive library " + library + " does not exist; name it with --library");
  std::string languageFile;
  // Without a language file this stays empty, and wdm.lib is written with nothing appended.
  if (!project.FLanguageFile.empty()) languageFile = ReadWholeFile(project.Resolve(project.FLanguageFile));

  TBuildReport report;
  report.FOutputFolder = (options.FOutputFolder.empty() ? project.FFolder + "package" : options.FOutputFolder);
  // Later paths are built by concatenation, as out + "data", so the trailing "/" is needed; the
  // string is never empty here, because the default path always ends in "package".
  if (report.FOutputFolder.back() != '/') report.FOutputFolder += '/';
  const std::string& out = report.FOutputFolder;
  // The package's data folder is emptied and filled from the project's: the two must not overlap,
  // or the project's own installation data would be deleted or copied into itself.
  const std::string dataFolder = project.Resolve(project.FDataFolder);
  // Only checked when the project has a data folder; without one there is nothing to damage.
  if (fs::exists(dataFolder) && Overlap(dataFolder, out + "data"))
    throw EAuthoringError("The output folder " + out + " would hold its data/ in the project's data folder " +
                          dataFolder + "; choose another --output");
  if (fs::exists(out) && !fs::is_empty(out)) {
    if (!options.FForce)
      throw EAuthoringError("The output folder " + out + " is not empty; use --force to replace the package in it");
    // --force removes only data/ and qt/ wholesale; the other package files are overwritten by the
    // writes below.
    fs::remove_all(out + "data");
    fs::remove_all(out + "qt");
  }
  fs::create_directories(out);

  report.FExecutable = out + project.FBaseName;
  // true makes the result executable; the library copy below stays non-executable.
  WriteImageWithAppendix(engine, report.FExecutable, payload, true);
  WriteImageWithAppendix(library, out + "wdm.lib", languageFile, false);
  report.FWindowModule = CopyWindowModule(engine, out);
  if (options.FBundleUi) {
    // Bundles Qt for the window module expected beside the engine.
    const TUiBundle bundle =
        BundleQt(fs::path(engine).parent_path().string() + "/scrivetsetup-ui.so", options.FQtPluginFolder, out);
    report.FBundledBytes = bundle.FBytes;
    report.FBundledFiles = bundle.FFiles.size();
  }
  // A support folder around the output folder (Support = .) must not pack the package into itself.
  WriteResourceArchive(project.Resolve(project.FSupportFolder), out + project.FBaseName + ".res", out);
  WriteInstallDatabase(project, compiled.Deferred, compiled.Files, lists.FRevisionCode, out + project.FBaseName + ".msi");
  if (!options.FPatchFrom.empty())
    WritePatchDatabase(project, old.Deferred, old.Files, compiled.Deferred, compiled.Files, identities.NewGuid(),
                       out + project.FBaseName + ".msp");
  // The data is copied only after data/ was removed above, and the marker files are then written
  // into that fresh copy.
  CopyDataFolder(dataFolder, out + "data");
  WriteMarkerFiles(out + "data", compiled.Deferred, lists.FRevisionCode);
  report.FCommandCount = lists.CommandCount();
  report.FRevisionCode = lists.FRevisionCode;
  report.FWarnings = std::move(warnings);
  return report;
}

}  // namespace setup::authoring
