#include "archive/test_archives.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace wdm_test {

void WriteTestArchive(const std::string& path, const std::string& format,
                      const std::vector<TTestEntry>& entries, const std::string& password) {
  archive* writer = archive_write_new();
  auto check = [&](int result, const char* what) {
    if (result != ARCHIVE_OK) {
      const std::string error = std::string(what) + ": " + (archive_error_string(writer) ? archive_error_string(writer) : "?");
      archive_write_free(writer);
      throw std::runtime_error(error);
    }
  };
  if (format == "zip") {
    check(archive_write_set_format_zip(writer), "format");
    if (!password.empty()) {
      check(archive_write_set_options(writer, "zip:encryption=zipcrypt"), "encryption");
      check(archive_write_set_passphrase(writer, password.c_str()), "passphrase");
    }
  } else {
    check(archive_write_set_format_pax_restricted(writer), "format");
  }
  check(archive_write_open_filename(writer, path.c_str()), "open");
  for (const TTestEntry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.Name.c_str());
    archive_entry_set_mtime(entry, 1700000000, 0);
    switch (item.Kind) {
      case TTestEntry::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.Content.size()));
        break;
      case TTestEntry::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case TTestEntry::SymbolicLink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_perm(entry, 0777);
        archive_entry_set_symlink(entry, item.Link.c_str());
        break;
      case TTestEntry::HardLink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_hardlink(entry, item.Link.c_str());
        archive_entry_set_size(entry, 0);
        break;
    }
    const int result = archive_write_header(writer, entry);
    archive_entry_free(entry);
    check(result, "header");
    if (item.Kind == TTestEntry::File && !item.Content.empty() &&
        archive_write_data(writer, item.Content.data(), item.Content.size()) < 0)
      check(ARCHIVE_FATAL, "data");
  }
  check(archive_write_close(writer), "close");
  archive_write_free(writer);
}

TTempFolder::TTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wdmtest.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern + "/";
}

TTempFolder::~TTempFolder() {
  std::error_code error;
  std::filesystem::remove_all(FPath, error);
}

std::string ReadFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace wdm_test
