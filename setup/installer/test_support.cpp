/*
 * Builds test packages and captures state for the installer service tests. TPackageFixture
 * collects rows through its Add methods. Write turns them into data files on disk and a database
 * made through TPackageWriter, throwing std::runtime_error at the first failed step.
 * FolderSnapshot and RegistrySnapshot turn a folder tree or both registry hives into plain maps
 * and lines that tests compare before and after a run. TMessageLog records what a handler receives
 * and scripts its answers by kind and count.
 */
#include "setup/installer/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "setup/installer/file_hash.h"
#include "setup/testing/file_helpers.h"

namespace fs = std::filesystem;

namespace setup::installer::testing {

void TPackageFixture::AddInstallFiles(const std::string& header, const std::string& component,
                                      const std::string& targetFolder) {
  AddAction(header, "Install Files", component, {"*.*", component, targetFolder});
}

void TPackageFixture::AddAction(const std::string& header, const std::string& command,
                                const std::string& component, std::vector<std::string> parameters) {
  TActionRow row;
  row.Header = header;
  // Sequence numbers follow the order of the Add calls and start at 1, so the third action added
  // gets 3.
  row.Sequence = static_cast<std::int64_t>(Actions.size() + 1);
  row.Command = command;
  row.Component = component;
  row.Parameters = std::move(parameters);
  Actions.push_back(std::move(row));
}

void TPackageFixture::AddFile(const std::string& header, const std::string& component,
                              const std::string& target, const std::string& bytes) {
  Files.push_back(TFile{header, component, target, bytes, "", false});
}

void TPackageFixture::Write(const std::string& path, const std::string& dataFolder) const {
  std::unique_ptr<TPackageWriter> writer;
  // Each writer step returns a status, and a failure becomes an exception carrying the writer's
  // message. Write therefore stops at the first step that fails.
  auto check = [](const TStatus& status) {
    if (!status.Ok()) throw std::runtime_error(status.Message());
  };
  fs::create_directories(fs::path(path).parent_path());
  check(TPackageWriter::Create(*CreateSystemEnvironment(), path, writer));
  check(writer->SetProperty("ProductCode", ProductCode));
  check(writer->SetProperty("ProductName", ProductName));
  check(writer->SetProperty("ProductVersion", Version));
  check(writer->SetProperty("Manufacturer", "Fixture Maker"));
  for (const auto& [name, value] : Properties) check(writer->SetProperty(name, value));
  check(writer->SetSummary(kSummaryTemplate, "Intel;1033"));
  check(writer->SetSummary(kSummaryPackageCode, PackageCode));
  check(writer->SetSummary(kSummaryWordCount, "2"));
  for (const TActionRow& action : Actions) {
    check(writer->AddAction(action));
    check(writer->AddComponent(
        TComponentRow{action.Component, "{00000000-0000-4000-8000-000000000001}", "TARGETDIR", 0, "", ""}));
  }
  int number = 0;
  for (const TFile& file : Files) {
    // The row's source is the relative path "<header>/<target>", and the bytes are written to that
    // same path below dataFolder, so row and file agree. A slash is added only when dataFolder
    // lacks a trailing one.
    const std::string source = file.Action + "/" + file.Target;
    const std::string full = dataFolder + (dataFolder.back() == '/' ? "" : "/") + source;
    setup::testing::WriteBytes(full, file.Bytes);
    if (file.Executable) ::chmod(full.c_str(), 0755);
    // File keys run F1, F2 and so on, in Files order. Size and SHA-256 hex come from the same
    // bytes that were written.
    check(writer->AddFile(TFileRow{"F" + std::to_string(++number), file.Action, file.Component, source,
                                   file.Target, file.Bytes.size(), Sha256Hex(file.Bytes), file.Version}));
  }
  check(writer->Commit());
}

std::map<std::string, std::string> FolderSnapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  // A missing folder gives an empty map instead of an iterator error. symlink_status counts a
  // dangling link at `folder` as present.
  if (!fs::exists(fs::symlink_status(folder))) return entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), folder).string();
    // lstat describes a link itself, not its target, so links are listed as links.
    struct stat info {};
    ::lstat(it->path().c_str(), &info);
    // Only the permission and special bits are kept, printed in decimal: a 0644 file gives "420".
    const std::string mode = std::to_string(info.st_mode & 07777);
    if (S_ISLNK(info.st_mode))
      entries[relative] = "link " + fs::read_symlink(it->path()).string();
    else if (S_ISDIR(info.st_mode))
      entries[relative] = "folder " + mode;
    else
      entries[relative] = "file " + mode + " " + setup::testing::ReadBytes(it->path().string());
  }
  return entries;
}

namespace {

// Walks depth first: the key's line, then its values indented by two blanks with the numeric type,
// then each subkey. The root key "" prints as the hive name with a trailing backslash.
void DumpKey(IRegistry& registry, THive hive, const std::string& key, std::vector<std::string>& lines) {
  lines.push_back(HiveName(hive) + "\\" + key);
  for (const TRegValue& value : registry.ListValues(hive, key))
    lines.push_back("  " + value.Name + " " + std::to_string(static_cast<int>(value.Type)) + " " +
                    value.Data);
  for (const std::string& sub : registry.ListSubKeys(hive, key))
    DumpKey(registry, hive, key.empty() ? sub : key + "\\" + sub, lines);
}

}  // namespace

std::vector<std::string> RegistrySnapshot(IRegistry& registry) {
  std::vector<std::string> lines;
  DumpKey(registry, THive::LocalMachine, "", lines);
  DumpKey(registry, THive::CurrentUser, "", lines);
  return lines;
}

TMessageHandler TMessageLog::Handler() {
  // The handler captures this log, so the log must outlive every copy of the handler.
  return [this](std::uint32_t type, const std::string& text) {
    const TMessageKind kind = MessageKindOf(type);
    Messages.emplace_back(kind, text);
    // Counts are kept per kind and start at 1. An Answers entry {kind, 2} answers only the second
    // message of that kind.
    const int count = ++Counts[kind];
    auto it = Answers.find({kind, count});
    return it == Answers.end() ? kAnswerOk : it->second;
  };
}

std::vector<std::string> TMessageLog::TextsOf(TMessageKind kind) const {
  std::vector<std::string> texts;
  for (const auto& [k, text] : Messages) {
    if (k == kind) texts.push_back(text);
  }
  return texts;
}

}  // namespace setup::installer::testing
