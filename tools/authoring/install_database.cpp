/*
 * Turns a script's enabled deferred commands into an installation or patch database, checking them
 * first. ValidateDeferredCommands rejects bad parameters. CollectPackageFiles resolves each
 * Install Files source below the data folder into files with size, SHA-256 and library version.
 * WriteInstallDatabase and WritePatchDatabase feed product properties, summary values, action,
 * component and file rows to a TPackageWriter and commit only after every row was accepted. Action
 * sequence numbers come from the positions in the full command list, so a patch keeps the numbers
 * of the full build. WriteMarkerFiles leaves an empty file named after the revision code in the
 * data and media folders.
 */
#include "tools/authoring/install_database.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "setup/installer/file_hash.h"
#include "setup/installer/install_plan.h"
#include "setup/installer/package_schema.h"
#include "setup/platform/environment.h"
#include "tools/authoring/authoring_error.h"
#include "tools/authoring/text_lines.h"

namespace fs = std::filesystem;

namespace setup::authoring {

namespace {

using installer::TPackageWriter;

std::string Upper(std::string text) {
  // The cast to unsigned char keeps bytes above 127 out of toupper's undefined negative range.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Parameter(const TDeferredCommand& command, std::size_t k) {
  // Parameters are numbered from 1; a missing parameter and one written empty both give "", so the
  // checks treat them alike.
  return k >= 1 && k <= command.Parameters.size() ? command.Parameters[k - 1] : std::string();
}

// A "$" marks a variable reference such as $TARGETDIR$, whose value is only known at install time,
// so the checks below leave such values alone.
bool HasReference(const std::string& text) { return text.find('$') != std::string::npos; }

bool IsTruth(const std::string& text) {
  const std::string upper = Upper(text);
  // Accepts TRUE and FALSE in any case, plus 1, 0 and -1; IsTrue accepts the true subset of these.
  return upper == "TRUE" || upper == "FALSE" || upper == "1" || upper == "0" || upper == "-1";
}

bool IsTrue(const std::string& text) {
  const std::string upper = Upper(text);
  return upper == "TRUE" || upper == "1" || upper == "-1";
}

// A stable identity for a component of a product: the same project always gives the same one.
std::string ComponentId(const std::string& productCode, const std::string& component) {
  // Both parts are upper-cased before hashing, so product codes that differ only in letter case
  // give the same identity.
  const std::string digest = installer::Sha256Hex(Upper(productCode) + "\n" + Upper(component));
  // The first 32 hex digits of the digest supply the 128 bits of the GUID.
  std::string hex = Upper(digest.substr(0, 32));
  // Index 12 is the first digit of the third group, which holds the GUID version 4.
  hex[12] = '4';
  static const char Variant[] = "89AB";
  // The low two bits of digit 16 pick 8, 9, A or B, which sets the variant bits; for example "E"
  // (14 & 3 = 2) becomes "A".
  hex[16] = Variant[std::stoi(hex.substr(16, 1), nullptr, 16) & 3];
  return "{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
         "-" + hex.substr(20, 12) + "}";
}

// "1.2.3" of "libdemo.so.1.2.3"; empty for other names.
std::string LibraryVersion(const std::string& name) {
  // For "libdemo.so.1.2.3", `so` is 7 and the version is "1.2.3"; "libx.so" has no ".so." and
  // gives "".
  const std::size_t so = name.find(".so.");
  if (name.rfind("lib", 0) != 0 || so == std::string::npos) return {};
  const std::string version = name.substr(so + 4);
  // A suffix with anything besides digits and dots, such as "1.2-beta", gives no version.
  const bool numbers = !version.empty() && std::all_of(version.begin(), version.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
  });
  return numbers ? version : std::string();
}

void Check(const TStatus& status) {
  // Converts a failed writer status into the build's error type, carrying the status message.
  if (!status.Ok()) throw EAuthoringError(status.Message());
}

void WriteProductRows(TPackageWriter& writer, const TSetupProject& project, const std::string& packageCode) {
  Check(writer.SetProperty("ProductCode", project.FProductCode));
  Check(writer.SetProperty("ProductName", project.FTitle));
  Check(writer.SetProperty("ProductVersion", project.FVersion));
  Check(writer.SetProperty("Manufacturer", project.FPublisher));
  Check(writer.SetSummary(installer::kSummaryTemplate, "Intel;1033"));
  // The package code is the revision code for an install database and the patch code for a patch.
  Check(writer.SetSummary(installer::kSummaryPackageCode, packageCode));
  Check(writer.SetSummary(installer::kSummaryWordCount, "2"));
}

void WriteCommandRows(TPackageWriter& writer, const TSetupProject& project,
                      const std::vector<const TDeferredCommand*>& commands,
                      const std::vector<const TPackageFile*>& files,
                      const std::map<std::string, int>& sequence) {
  std::vector<std::string> components;
  // The project's declared components come first; components named only by commands are appended
  // after them, once each.
  for (const auto& [name, size] : project.FComponents) components.push_back(name);
  for (const TDeferredCommand* command : commands) {
    // Only Install Files names a component, in parameter 2; every other action row gets an empty
    // component.
    const std::string component = command->Name == "Install Files" ? Parameter(*command, 2) : std::string();
    if (!component.empty() && std::find(components.begin(), components.end(), component) == components.end())
      components.push_back(component);
    // Sequence numbers are looked up by header in a map built from the full command list; a
    // patch's commands are a subset of that list, so each one is found.
    Check(writer.AddAction(installer::TActionRow{command->Header, sequence.at(command->Header), command->Name,
                                                 component, command->MediaFolder, command->Parameters}));
  }
  for (const std::string& component : components)
    Check(writer.AddComponent(installer::TComponentRow{
        component, ComponentId(project.FProductCode, component), "TARGETDIR", 0, "", ""}));
  int number = 0;
  for (const TPackageFile* file : files) {
    char name[16];
    // File keys run F00001, F00002, … in the order of `files`, so a patch numbers only its own
    // files.
    std::snprintf(name, sizeof(name), "F%05d", ++number);
    Check(writer.AddFile(installer::TFileRow{name, file->Header, file->Component, file->Source, file->Target,
                                             file->Size, file->Sha256, file->Version}));
  }
}

std::map<std::string, int> Sequence(const std::vector<TDeferredCommand>& commands) {
  std::map<std::string, int> sequence;
  int next = 0;
  // Numbers run from 1 in list order; if a header occurs twice, the later position wins.
  for (const TDeferredCommand& command : commands) sequence[command.Header] = ++next;
  return sequence;
}

}  // namespace

void ValidateDeferredCommands(const std::vector<TDeferredCommand>& commands) {
  for (const TDeferredCommand& command : commands) {
    // Every failure is prefixed with the command's script position and name, and the first one
    // ends the whole check.
    auto fail = [&](const std::string& problem) {
      throw EAuthoringError(command.Where + ": " + command.Name + ": " + problem);
    };
    // An empty and a missing parameter both count as absent.
    auto required = [&](std::size_t k, const char* what) {
      if (Parameter(command, k).empty())
        fail("parameter " + std::to_string(k) + " (" + what + ") is required");
    };
    // Empty values and variable references pass; any other value must be a truth word.
    auto truth = [&](std::size_t k, const char* what) {
      const std::string value = Parameter(command, k);
      if (!value.empty() && !HasReference(value) && !IsTruth(value))
        fail("parameter " + std::to_string(k) + " (" + what + ") must be TRUE or FALSE, not \"" + value +
             "\"");
    };
    const std::string& name = command.Name;
    // Command names not listed below pass unchecked, whatever their parameters are.
    if (name == "Install Files") {
      required(1, "source");
      required(3, "target folder");
    } else if (name == "Create Folder") {
      required(1, "folder");
    } else if (name == "Write Registry") {
      const std::string root = Parameter(command, 1);
      // Unless it is a reference, the root must be one digit from 0 to 4; for example "7" fails
      // and so does an empty root.
      if (!HasReference(root) && (root.size() != 1 || root[0] < '0' || root[0] > '4'))
        fail("parameter 1 (root) must be 0 to 4, not \"" + root + "\"");
      required(2, "key");
      // The type is compared upper-cased, so "reg_sz" passes; the "" entry lets the type be left
      // out, and the message quotes the value as written.
      const std::string type = Upper(Parameter(command, 5));
      static const char* const Types[] = {"",          "REG_SZ",    "REG_EXPAND_SZ", "REG_MULTI_SZ",
                                          "REG_DWORD", "REG_QWORD", "REG_BINARY",    "REG_NONE"};
      if (!HasReference(type) && std::find(std::begin(Types), std::end(Types), type) == std::end(Types))
        fail("parameter 5 (type) is no registry type: \"" + Parameter(command, 5) + "\"");
    } else if (name == "Create Shortcut" || name == "Advertised Shortcut") {
      required(1, "target");
      required(2, "name");
      required(3, "folder");
    } else if (name == "Create File Type") {
      required(1, "identifier");
      required(2, "extension");
    } else if (name == "Copy/Move Local Files") {
      required(1, "source");
      required(3, "target");
      const std::string how = Upper(Parameter(command, 2));
      // Besides COPY and MOVE (in any case), an empty value and a truth word are accepted.
      if (!HasReference(how) && !how.empty() && how != "COPY" && how != "MOVE" && !IsTruth(how))
        fail("parameter 2 must be COPY or MOVE, not \"" + Parameter(command, 2) + "\"");
    } else if (name == "Delete Files") {
      required(1, "path or mask");
      truth(3, "delete at installation");
      truth(4, "delete at removal");
      const std::string atInstall = Parameter(command, 3), atRemoval = Parameter(command, 4);
      // This fails only when both values are literal and neither is true; for example "FALSE",
      // "FALSE" fails, while "$DELETEIT$" with "" passes because the reference could be true.
      if (!HasReference(atInstall) && !HasReference(atRemoval) && !IsTrue(atInstall) && !IsTrue(atRemoval))
        fail("parameter 3 or parameter 4 must be TRUE: the files would never be deleted");
    } else if (name == "Edit INI File") {
      required(1, "file");
      required(4, "section");
      required(5, "key");
      truth(3, "remove at uninstallation");
    } else if (name == "Set Environment") {
      required(1, "name");
    } else if (name == "Control Service") {
      required(1, "service");
      required(2, "action");
    } else if (name == "Install Service") {
      required(1, "program");
      required(2, "service name");
    }
  }
}

std::vector<TPackageFile> CollectPackageFiles(const std::vector<TDeferredCommand>& commands,
                                              const std::string& dataFolder) {
  std::vector<TPackageFile> files;
  const fs::path data = fs::path(dataFolder);
  for (const TDeferredCommand& command : commands) {
    if (command.Name != "Install Files") continue;
    // An empty media folder means the data folder itself.
    const std::string media =
        installer::SafeRelativePath(command.MediaFolder.empty() ? "." : command.MediaFolder);
    const std::string source = installer::SafeRelativePath(Parameter(command, 1));
    // An empty result for a media folder that was given (other than ".") means SafeRelativePath
    // refused it, as it does for "../x".
    if ((media.empty() && !command.MediaFolder.empty() && command.MediaFolder != ".") || source.empty())
      throw EAuthoringError(command.Where + ": Install Files: the source \"" + Parameter(command, 1) +
                            "\" must lie below the data folder");
    const fs::path base = media.empty() ? data : data / media;
    // The part after the last "/" of the source; only this part may hold wildcards.
    const std::string last =
        source.substr(source.find_last_of('/') == std::string::npos ? 0 : source.find_last_of('/') + 1);
    const bool mask = last.find_first_of("*?") != std::string::npos;
    // For a mask the search starts at the folder that holds the mask; otherwise the source itself
    // is the root.
    const fs::path root = mask ? (base / source).parent_path() : base / source;
    std::vector<std::pair<fs::path, std::string>> found;  // full path, target
    // The error_code overloads make a missing path yield no entries instead of throwing, and the
    // empty result is reported below.
    std::error_code error;
    // A plain file source gives one entry whose target is its own name; a folder gives every
    // regular file at any depth below it, with its target relative to the folder.
    if (!mask && fs::is_regular_file(root, error)) {
      found.emplace_back(root, root.filename().string());
    } else if (fs::is_directory(root, error)) {
      for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file()) continue;
        // With "*.txt" in docs, guide.txt and sub/notes.txt match, while sub/image.png does not.
        if (mask && !installer::TPlanner::MatchesMask(it->path().filename().string(), last)) continue;
        found.emplace_back(it->path(), fs::relative(it->path(), root).generic_string());
      }
    }
    if (found.empty())
      throw EAuthoringError(command.Where + ": Install Files: nothing in " + base.string() + " matches \"" +
                            Parameter(command, 1) + "\"");
    // Sorting by target makes the order of files, and so their F numbers, independent of directory
    // iteration order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [path, target] : found) {
      const std::string bytes = ReadWholeFile(path.string());
      // The component is parameter 2, and the source is relative to the data folder, so it
      // includes the media folder, as in "bin/app.sh".
      files.push_back(TPackageFile{command.Header, Parameter(command, 2),
                                   fs::relative(path, data).generic_string(), target, bytes.size(),
                                   installer::Sha256Hex(bytes), LibraryVersion(path.filename().string())});
    }
  }
  return files;
}

void WriteInstallDatabase(const TSetupProject& project, const std::vector<TDeferredCommand>& commands,
                          const std::vector<TPackageFile>& files, const std::string& revisionCode,
                          const std::string& path) {
  std::unique_ptr<TPackageWriter> writer;
  // Each writer call goes through Check, so a failure throws before the writer is used further or
  // committed.
  Check(TPackageWriter::Create(*CreateSystemEnvironment(), path, writer));
  WriteProductRows(*writer, project, revisionCode);
  std::vector<const TDeferredCommand*> allCommands;
  // The rows are written through pointers to the caller's elements, which stay valid because the
  // vectors are not changed here.
  for (const TDeferredCommand& command : commands) allCommands.push_back(&command);
  std::vector<const TPackageFile*> allFiles;
  for (const TPackageFile& file : files) allFiles.push_back(&file);
  WriteCommandRows(*writer, project, allCommands, allFiles, Sequence(commands));
  Check(writer->Commit());
}

void WritePatchDatabase(const TSetupProject& project, const std::vector<TDeferredCommand>& oldCommands,
                        const std::vector<TPackageFile>& oldFiles,
                        const std::vector<TDeferredCommand>& newCommands,
                        const std::vector<TPackageFile>& newFiles, const std::string& patchCode,
                        const std::string& path) {
  // Where is left out of the comparison, so a command that only moved to another script line is
  // not treated as changed.
  auto sameCommand = [](const TDeferredCommand& a, const TDeferredCommand& b) {
    return a.Header == b.Header && a.Name == b.Name && a.Parameters == b.Parameters &&
           a.MediaFolder == b.MediaFolder;
  };
  std::vector<const TPackageFile*> files;
  for (const TPackageFile& file : newFiles) {
    // A file counts as unchanged only with the same header, target and hash; a file that moved to
    // another command counts as new.
    const bool unchanged = std::any_of(oldFiles.begin(), oldFiles.end(), [&](const TPackageFile& old) {
      return old.Header == file.Header && old.Target == file.Target && old.Sha256 == file.Sha256;
    });
    if (!unchanged) files.push_back(&file);
  }
  std::vector<const TDeferredCommand*> commands;
  for (const TDeferredCommand& command : newCommands) {
    const bool changed = std::none_of(oldCommands.begin(), oldCommands.end(),
                                      [&](const TDeferredCommand& old) { return sameCommand(old, command); });
    // An unchanged Install Files command still goes into the patch when one of its files changed,
    // so every file row has its action.
    const bool bringsFiles = std::any_of(
        files.begin(), files.end(), [&](const TPackageFile* file) { return file->Header == command.Header; });
    if (changed || bringsFiles) commands.push_back(&command);
  }
  // Every changed file pulls in its command, so an empty command list means that neither commands
  // nor files differ.
  if (commands.empty())
    throw EAuthoringError("The two versions of the project do not differ: there is nothing to patch");
  std::unique_ptr<TPackageWriter> writer;
  Check(TPackageWriter::Create(*CreateSystemEnvironment(), path, writer));
  WriteProductRows(*writer, project, patchCode);
  // The patch code is written both as the PatchCode property and, above, as the summary's package
  // code.
  Check(writer->SetProperty("PatchCode", patchCode));
  // Numbering over newCommands keeps each action's position in the full build; in the test the new
  // fourth command gets 4 even though it is the patch's third action.
  WriteCommandRows(*writer, project, commands, files, Sequence(newCommands));
  Check(writer->Commit());
}

void WriteMarkerFiles(const std::string& dataFolder, const std::vector<TDeferredCommand>& commands,
                      const std::string& revisionCode) {
  // The data folder always gets a marker, and a media folder only when it exists; a media folder
  // that several commands share is listed again and its marker simply rewritten.
  std::vector<fs::path> folders{fs::path(dataFolder)};
  for (const TDeferredCommand& command : commands) {
    const std::string media = installer::SafeRelativePath(command.MediaFolder);
    if (!media.empty() && fs::is_directory(fs::path(dataFolder) / media))
      folders.push_back(fs::path(dataFolder) / media);
  }
  for (const fs::path& folder : folders) {
    // Creates the data folder if it is missing; media folders reach this point only when they
    // already exist.
    fs::create_directories(folder);
    // Nothing is written, so the marker is an empty file, and truncation empties an old one.
    std::ofstream marker(folder / revisionCode, std::ios::binary | std::ios::trunc);
    if (!marker) throw EAuthoringError("Cannot write the marker file " + (folder / revisionCode).string());
  }
}

}  // namespace setup::authoring
