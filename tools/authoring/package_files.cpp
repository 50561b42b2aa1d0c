/*
 * Writes the package's files to disk: a zip of the support folder through libarchive, ELF images
 * cut at their image end with bytes appended, and a copy of the data folder. TreeEntries walks a
 * folder once, refuses anything but regular files and folders, and returns sorted relative paths.
 * Both the archive and the copy work from that list. Authoring errors are thrown as
 * EAuthoringError, while filesystem calls without an error code throw their own exceptions.
 */
#include "tools/authoring/package_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "setup/platform/elf_image.h"
#include "tools/authoring/authoring_error.h"
#include "tools/authoring/text_lines.h"

namespace fs = std::filesystem;

namespace setup::authoring {

namespace {

// The regular files and folders below "folder", relative and sorted; the folder "skipped" (when
// it lies below "folder") is left out with everything in it.
std::vector<fs::path> TreeEntries(const fs::path& folder, const std::string& skipped = std::string()) {
  std::error_code ignored;
  // The path is canonicalised so it can be matched with fs::equivalent; when canonicalising fails,
  // the result is empty and nothing is skipped.
  const fs::path skippedFolder = skipped.empty() ? fs::path() : fs::weakly_canonical(fs::absolute(skipped), ignored);
  std::vector<fs::path> entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    // symlink_status does not follow links, so a symbolic link is neither file nor folder and is
    // refused below.
    const fs::file_status status = it->symlink_status();
    if (!skippedFolder.empty() && fs::is_directory(status) &&
        fs::equivalent(it->path(), skippedFolder, ignored)) {
      // Stops the descent into the skipped folder, and continue keeps the folder itself out too;
      // with "Support = ." the earlier "package/" stays out of the zip.
      it.disable_recursion_pending();
      continue;
    }
    if (!fs::is_regular_file(status) && !fs::is_directory(status))
      throw EAuthoringError("Only files and folders can be packed: " + it->path().string());
    entries.push_back(fs::relative(it->path(), folder));
  }
  // Sorting gives a stable archive order and puts each folder before its contents: "texts" sorts
  // before "texts/readme.txt".
  std::sort(entries.begin(), entries.end());
  return entries;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // Opening, writing and flushing all count as failures, so a full disk is reported rather than
  // leaving a short file.
  if (!file || !file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush())
    throw EAuthoringError("Cannot write " + path);
}

}  // namespace

void WriteResourceArchive(const std::string& folder, const std::string& archivePath, const std::string& skipped) {
  std::vector<fs::path> entries;
  // A missing support folder still produces a valid, empty archive.
  if (fs::exists(folder)) entries = TreeEntries(folder, skipped);
  archive* writer = archive_write_new();
  auto fail = [&](const std::string& what) {
    // The libarchive reason is copied before the writer is freed, since freeing it ends the
    // string's lifetime.
    const std::string reason = archive_error_string(writer) != nullptr ? archive_error_string(writer) : "";
    archive_write_free(writer);
    throw EAuthoringError("Cannot write " + archivePath + ": " + what + (reason.empty() ? "" : " (" + reason + ")"));
  };
  if (archive_write_set_format_zip(writer) != ARCHIVE_OK) fail("zip format");
  if (archive_write_open_filename(writer, archivePath.c_str()) != ARCHIVE_OK) fail("open");
  for (const fs::path& relative : entries) {
    const fs::path full = fs::path(folder) / relative;
    struct stat info {};
    if (stat(full.c_str(), &info) != 0) fail(full.string());
    const bool isFolder = S_ISDIR(info.st_mode);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, (relative.generic_string() + (isFolder ? "/" : "")).c_str());
    archive_entry_set_filetype(entry, isFolder ? AE_IFDIR : AE_IFREG);
    // Folders get 0755; a file gets 0755 when any execute bit is set, else 0644.
    archive_entry_set_perm(entry, isFolder ? 0755 : (info.st_mode & 0111 ? 0755 : 0644));
    archive_entry_set_mtime(entry, info.st_mtime, 0);
    std::string bytes;
    // Folders carry no data, and empty files are written as a header only.
    if (!isFolder) {
      bytes = ReadWholeFile(full.string());
      archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    }
    const int header = archive_write_header(writer, entry);
    archive_entry_free(entry);
    if (header != ARCHIVE_OK) fail(relative.string());
    if (!bytes.empty() && archive_write_data(writer, bytes.data(), bytes.size()) < 0) fail(relative.string());
  }
  if (archive_write_close(writer) != ARCHIVE_OK) fail("close");
  archive_write_free(writer);
}

void WriteImageWithAppendix(const std::string& source, const std::string& target, const std::string& appended,
                            bool executable) {
  std::string bytes = ReadWholeFile(source);
  const std::optional<std::uint64_t> end = ElfImageEndOfBytes(bytes);
  if (!end) throw EAuthoringError(source + " is not an ELF file");
  // Cutting at the ELF image end drops any appendix the source already had: with an image end of
  // 1000 in a 1500-byte file, 1000 bytes are kept before the new bytes are added.
  bytes.resize(static_cast<std::size_t>(*end));
  bytes += appended;
  std::error_code ignored;
  // Unlinking first makes the write create a new file, so a hard link or a program still running
  // from the old file is left untouched.
  fs::remove(target, ignored);
  WriteFile(target, bytes);
  if (executable) fs::permissions(target, fs::perms(0755), ignored);
}

void CopyDataFolder(const std::string& source, const std::string& target) {
  // data/ exists in the package even when the project has no data folder.
  fs::create_directories(target);
  if (!fs::exists(source)) return;
  for (const fs::path& relative : TreeEntries(source)) {
    const fs::path from = fs::path(source) / relative;
    const fs::path to = fs::path(target) / relative;
    // Folders come before their files in the sorted list, so every target folder exists by the
    // time copy_file runs.
    if (fs::is_directory(from)) {
      fs::create_directories(to);
    } else {
      fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace setup::authoring
