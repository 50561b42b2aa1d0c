/*
 * Builds archive fixtures for tests in three ways. WriteTestArchive drives libarchive's writer for
 * zip or pax archives holding files, folders and both kinds of links. WriteStoredZip lays out a
 * stored zip byte by byte, so its headers can state any unpacked size. Small helpers give a
 * self-removing temp folder, whole-file reading and an lstat-based existence check. Both writers
 * throw std::runtime_error when a step fails.
 */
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
  // Any result but ARCHIVE_OK, warnings included, throws. The error text is copied before the
  // writer is freed.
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
    // Any format name other than "zip" gives a pax archive.
    check(archive_write_set_format_pax_restricted(writer), "format");
  }
  check(archive_write_open_filename(writer, path.c_str()), "open");
  for (const TTestEntry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.Name.c_str());
    // A fixed modification time keeps each written archive identical from run to run.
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
      // A hard link is written as a regular-file header naming its target, with no data of its
      // own.
      case TTestEntry::HardLink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_hardlink(entry, item.Link.c_str());
        archive_entry_set_size(entry, 0);
        break;
    }
    const int result = archive_write_header(writer, entry);
    // The entry is freed before the check so that it does not leak when check throws.
    archive_entry_free(entry);
    check(result, "header");
    // Empty files skip the data call; only a negative byte count is a failure.
    if (item.Kind == TTestEntry::File && !item.Content.empty() &&
        archive_write_data(writer, item.Content.data(), item.Content.size()) < 0)
      check(ARCHIVE_FATAL, "data");
  }
  check(archive_write_close(writer), "close");
  archive_write_free(writer);
}

namespace {

std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : data) {
    crc ^= byte;
    // Bit by bit, with no table: 0 - (crc & 1) is all ones when the low bit is set and 0
    // otherwise, so the constant is XORed in only then.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void Put(std::string& out, std::uint64_t value, int width) {
  // Appends the low width bytes of value, least significant first: Put(out, 0x0102, 2) adds 0x02
  // then 0x01.
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

void WriteStoredZip(const std::string& path, const std::vector<TStoredEntry>& entries) {
  std::string file, central;
  for (const TStoredEntry& item : entries) {
    // Sizes from 0xFFFFFFFF up do not fit the 4-byte field. That field then holds 0xFFFFFFFF, and
    // the extra field carries the real 8-byte size: a DeclaredSize of 5 GiB gives a 12-byte extra
    // (2-byte tag, 2-byte length 8, 8-byte size).
    const bool zip64 = item.DeclaredSize >= 0xFFFFFFFFull;
    std::string extra;
    if (zip64) {
      Put(extra, 0x0001, 2);
      Put(extra, 8, 2);
      Put(extra, item.DeclaredSize, 8);
    }
    // Writes the central (isCentral) or local form of one header into out. Both share every field
    // up to the name, and the central form adds the trailing fields, offset among them.
    auto header = [&](std::string& out, bool isCentral, std::uint64_t offset) {
      Put(out, isCentral ? 0x02014b50 : 0x04034b50, 4);
      if (isCentral) Put(out, 0x0300 | 45, 2);  // made on Unix
      Put(out, zip64 ? 45 : 20, 2);
      Put(out, 0, 2);                             // flags
      Put(out, 0, 2);                             // stored
      Put(out, 0, 4);                             // time and date
      Put(out, Crc32(item.Data), 4);
      // The compressed size is the real data length, while the unpacked size below is whatever was
      // declared.
      Put(out, item.Data.size(), 4);
      Put(out, zip64 ? 0xFFFFFFFFull : item.DeclaredSize, 4);
      Put(out, item.Name.size(), 2);
      Put(out, extra.size(), 2);
      if (isCentral) {
        Put(out, 0, 2);                      // comment
        Put(out, 0, 2);                      // disk
        Put(out, 0, 2);                      // internal attributes
        Put(out, (0100644u << 16), 4);       // external attributes: a file, rw-r--r--
        Put(out, offset, 4);
      }
      out += item.Name;
      out += extra;
    };
    // Called before the local header is appended, so file.size() is exactly where that local
    // header will start.
    header(central, true, file.size());
    header(file, false, 0);
    file += item.Data;
  }
  // The central directory follows all local headers and data. The end record after it gives the
  // entry count twice, the directory's size and its start.
  const std::uint64_t centralAt = file.size();
  file += central;
  Put(file, 0x06054b50, 4);
  Put(file, 0, 4);
  Put(file, entries.size(), 2);
  Put(file, entries.size(), 2);
  Put(file, central.size(), 4);
  Put(file, centralAt, 4);
  Put(file, 0, 2);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(file.data(), static_cast<std::streamsize>(file.size()))) throw std::runtime_error("cannot write " + path);
}

TTempFolder::TTempFolder() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X characters in place,
  // which is why pattern is used after the call.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wdmtest.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern + "/";
}

TTempFolder::~TTempFolder() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(FPath, error);
}

std::string ReadFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing file yields an empty string rather than an error.
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling link still counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace wdm_test
