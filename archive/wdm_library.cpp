// The archive library "wdm.lib" on libarchive: reads every format libarchive reads (zip, including
// encrypted zip, 7z, tar with its compressions, cpio, ar, iso9660, cab, lha, rar, warc, ...).

#include <archive.h>
#include <archive_entry.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "archive/entry_path.h"
#include "archive/wdm_api.h"

// The record is compared with the 48-byte layout the engine reads only on 64-bit targets;
// elsewhere the check is skipped.
static_assert(sizeof(void*) != 8 || (sizeof(TWdmListEntry) == 48 && offsetof(TWdmListEntry, Size) == 8 &&
                                    offsetof(TWdmListEntry, PackedSize) == 16 &&
                                    offsetof(TWdmListEntry, FileTime) == 32 &&
                                    offsetof(TWdmListEntry, Attributes) == 40),
              "listing records keep their layout");

namespace {

// Kept per thread, so concurrent calls never see each other's codes. Guarded resets it to WDM_OK
// on entry to every call it wraps.
thread_local int gLastError = WDM_OK;

// A failure with its code, thrown inside the library and turned into the last error at the border.
struct TWdmFailure {
  int FCode;
};

// Each failure inside the library leaves by this throw. Guarded catches it at the exported
// functions, so no exception reaches the C caller.
[[noreturn]] void Fail(int code) { throw TWdmFailure{code}; }

// These deleters let unique_ptr free readers and writers on every exit, including a Fail thrown
// mid-loop.
struct TReaderDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct TWriterDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
using TReader = std::unique_ptr<archive, TReaderDeleter>;
using TWriter = std::unique_ptr<archive, TWriterDeleter>;

// The client data of libarchive's passphrase callback.
struct TPassphraseSource {
  TWdmPasswordCallback FCallback = nullptr;
  // The callback is offered 1023 bytes and the last byte is forced to zero, so the text is
  // terminated however much was written. The struct must outlive its reader; each caller declares
  // it before the reader, so it is destroyed after it.
  char FBuffer[1024] = {};
};

// Returning null tells libarchive there is no further password to try. That happens when there is
// no callback, or when the callback answers anything but 1.
const char* AskPassphrase(archive*, void* data) {
  auto* source = static_cast<TPassphraseSource*>(data);
  if (source->FCallback == nullptr) return nullptr;
  // Clears what the previous attempt left, so a shorter password is not followed by the tail of a
  // longer one.
  std::memset(source->FBuffer, 0, sizeof(source->FBuffer));
  if (source->FCallback(source->FBuffer, static_cast<int>(sizeof(source->FBuffer) - 1)) != 1) return nullptr;
  source->FBuffer[sizeof(source->FBuffer) - 1] = '\0';
  return source->FBuffer;
}

// Every archive is opened here. A missing path gives ARGUMENT, a missing file or a folder gives
// NOT_FOUND, and a stream libarchive cannot open gives CANNOT_OPEN. A given password is added
// first, and the callback supplies more when they are needed.
TReader OpenReader(const char* path, const char* password, TPassphraseSource& source) {
  if (path == nullptr || *path == '\0') Fail(WDM_ERROR_ARGUMENT);
  struct stat info {};
  if (stat(path, &info) != 0 || S_ISDIR(info.st_mode)) Fail(WDM_ERROR_NOT_FOUND);
  TReader reader(archive_read_new());
  if (!reader) Fail(WDM_ERROR_ARGUMENT);
  archive_read_support_filter_all(reader.get());
  // Every archive format libarchive reads except mtree, whose text descriptions would let any small
  // text file pass for an archive, and xar, whose reader would bring libxml2 and ICU into the library.
  archive_read_support_format_7zip(reader.get());
  archive_read_support_format_ar(reader.get());
  archive_read_support_format_cab(reader.get());
  archive_read_support_format_cpio(reader.get());
  archive_read_support_format_empty(reader.get());
  archive_read_support_format_iso9660(reader.get());
  archive_read_support_format_lha(reader.get());
  archive_read_support_format_rar(reader.get());
  archive_read_support_format_rar5(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_format_warc(reader.get());
  archive_read_support_format_zip(reader.get());
  // An empty password is treated as none.
  if (password != nullptr && *password != '\0') archive_read_add_passphrase(reader.get(), password);
  archive_read_set_passphrase_callback(reader.get(), &source, AskPassphrase);
  if (archive_read_open_filename(reader.get(), path, 65536) != ARCHIVE_OK) Fail(WDM_ERROR_CANNOT_OPEN);
  return reader;
}

// The next header; false at the end. The first header decides whether the format is known.
bool NextHeader(archive* reader, archive_entry*& entry, bool first) {
  // Warnings pass; only results worse than ARCHIVE_WARN fail. On the first header that means the
  // format or its encryption was not accepted; later it means damage, so a bad second header gives
  // 1007, not 1003.
  const int result = archive_read_next_header(reader, &entry);
  if (result == ARCHIVE_EOF) return false;
  if (result < ARCHIVE_WARN) Fail(first ? WDM_ERROR_CANNOT_OPEN : WDM_ERROR_DAMAGED);
  return true;
}

// Bad data in an encrypted entry is blamed on the password rather than on the archive.
int DataFailure(archive_entry* entry) {
  return archive_entry_is_encrypted(entry) ? WDM_ERROR_CANNOT_OPEN : WDM_ERROR_DAMAGED;
}

std::string EntryName(archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  // Falls back to the UTF-8 form when the locale form is null; an entry with neither gets an empty
  // name.
  if (name == nullptr) name = archive_entry_pathname_utf8(entry);
  return name != nullptr ? name : std::string();
}

std::uint64_t FileTimeOf(std::int64_t unixSeconds) {
  constexpr std::int64_t EpochDifference = 11644473600LL;
  // Shifts from 1970 to 1601 and scales to 100 ns ticks: Unix second 0 becomes 11644473600 *
  // 10000000 = 116444736000000000.
  return static_cast<std::uint64_t>(unixSeconds + EpochDifference) * 10000000ULL;
}

// Listing handles that are open, so that a wrong handle is refused instead of freed.
struct TListing {
  // Each record's Name points into FNames, and both vectors live until CloseListArchive deletes
  // the listing.
  std::vector<std::string> FNames;
  std::vector<TWdmListEntry> FEntries;
};
std::mutex gListingsLock;
// Holds the address of every open listing. Handles are these addresses, and only members of the
// set are ever freed.
std::set<TListing*> gListings;

std::intptr_t List(const char* path, TWdmPasswordCallback callback, const char* password,
                   TWdmListEntry** first, int* count) {
  if (first == nullptr || count == nullptr) Fail(WDM_ERROR_ARGUMENT);
  TPassphraseSource source;
  source.FCallback = callback;
  TReader reader = OpenReader(path, password, source);
  auto listing = std::make_unique<TListing>();
  archive_entry* entry = nullptr;
  bool passwordChecked = false;
  // An archive with no entries yields a count of 0 and a null first record.
  for (bool isFirst = true; NextHeader(reader.get(), entry, isFirst); isFirst = false) {
    listing->FNames.push_back(EntryName(entry));
    TWdmListEntry record{};
    record.Size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    record.FileTime = FileTimeOf(archive_entry_mtime(entry));
    // Everything that is not a folder, links included, is reported as a file.
    record.Attributes = archive_entry_filetype(entry) == AE_IFDIR ? 0x10 : 0x20;
    listing->FEntries.push_back(record);
    // A wrong password shows only when data is read: try the first encrypted entry with data
    // (also when its size is not in the header, as in streamed zip entries).
    if (!passwordChecked && archive_entry_is_data_encrypted(entry) &&
        archive_entry_filetype(entry) == AE_IFREG &&
        (!archive_entry_size_is_set(entry) || archive_entry_size(entry) != 0)) {
      char buffer[16384];
      // Reading up to 16384 bytes makes libarchive try the password, and a negative result is
      // taken as a wrong one. A result of 0 leaves passwordChecked false, so the next encrypted
      // entry is tried.
      const la_ssize_t read = archive_read_data(reader.get(), buffer, sizeof(buffer));
      if (read < 0) Fail(WDM_ERROR_CANNOT_OPEN);
      passwordChecked = read > 0;
    }
  }
  // The pointers are taken only after every push_back, since growing FNames can move the
  // characters of short strings and leave earlier pointers dangling.
  for (std::size_t i = 0; i < listing->FEntries.size(); ++i)
    listing->FEntries[i].Name = listing->FNames[i].c_str();
  *first = listing->FEntries.empty() ? nullptr : listing->FEntries.data();
  *count = static_cast<int>(listing->FEntries.size());
  // Registered under the lock, so a CloseListArchive on another thread sees either the whole
  // handle or nothing.
  std::lock_guard<std::mutex> lock(gListingsLock);
  TListing* handle = listing.release();
  gListings.insert(handle);
  return reinterpret_cast<std::intptr_t>(handle);
}

// Which entries an extraction takes.
class TSelection {
public:
  // Null targets, null Names or a Count of 0 leave the list empty, which selects every entry, and
  // null names are skipped. A name CleanEntryPath calls Unsafe fails with ILLEGAL_TARGET; other
  // names are kept uncleaned for matching.
  explicit TSelection(const TSZW_TARGETFILES* targets) {
    if (targets == nullptr || targets->Names == nullptr) return;
    for (std::uint32_t i = 0; i < targets->Count; ++i) {
      const char* name = targets->Names[i];
      if (name == nullptr) continue;
      std::string relative;
      if (wdm::CleanEntryPath(name, relative) == wdm::TEntryPath::Unsafe) Fail(WDM_ERROR_ILLEGAL_TARGET);
      FNames.push_back(name);
      FFound.push_back(false);
    }
  }

  bool Selects(const std::string& name, const std::string& relative) {
    if (FNames.empty()) return true;
    bool any = false;
    for (std::size_t i = 0; i < FNames.size(); ++i) {
      const std::string& target = FNames[i];
      const bool match = target == name || target == relative ||
                         (wdm::IsPattern(target) && (fnmatch(target.c_str(), name.c_str(), 0) == 0 ||
                                                     fnmatch(target.c_str(), relative.c_str(), 0) == 0));
      if (match) {
        FFound[i] = true;
        any = true;
      }
    }
    return any;
  }

  // True when every exact name was met.
  bool Complete() const {
    for (std::size_t i = 0; i < FNames.size(); ++i)
      if (!FFound[i] && !wdm::IsPattern(FNames[i])) return false;  // patterns may match nothing
    return true;
  }

private:
  std::vector<std::string> FNames;
  // FFound[i] records whether FNames[i] has matched any entry yet; the two vectors always have the
  // same length.
  std::vector<bool> FFound;
};

// "a/b/c" gives "c"; a name without "/" is returned unchanged.
std::string BaseName(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// mkdir -p for the destination, then its real path (no symbolic links, no "..").
std::string PrepareDestination(const char* destination) {
  if (destination == nullptr || *destination == '\0') Fail(WDM_ERROR_ARGUMENT);
  std::string path = destination;
  // Runs mkdir on each prefix that ends before a "/" and on the whole path; starting at 1 skips
  // the bare root. "/x/y" makes "/x" then "/x/y". Existing folders (EEXIST) are accepted, and any
  // other error fails with WRITE.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string prefix = path.substr(0, at);
    if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) Fail(WDM_ERROR_WRITE);
  }
  char resolved[PATH_MAX];
  // realpath follows links and removes "..", so later checks work against the real folder.
  if (realpath(path.c_str(), resolved) == nullptr) Fail(WDM_ERROR_WRITE);
  struct stat info {};
  if (stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) Fail(WDM_ERROR_WRITE);
  std::string result = resolved;
  // Only the root already ends with "/"; every other result gets one so that relative paths can be
  // appended directly.
  if (result != "/") result += '/';
  return result;
}

// The arguments of one extraction.
struct TExtraction {
  // The archive path, opened again for each pass over the archive.
  const char* FArchive;
  std::string FDestination;  // real path with trailing "/"
  bool FNoFolders;
  const char* FPassword;
  TWdmPasswordCallback FPasswordCallback;
  TWdmProgressCallback FProgress;
  TWdmEntryCallback FEntryDone;
  TWdmOverwriteCallback FOverwrite;
};

enum class TEntryKind { Skip, Folder, File, SymbolicLink, HardLink };

TEntryKind KindOf(archive_entry* entry) {
  // A hard-link name takes precedence over the file type, since such entries can carry a
  // regular-file type.
  if (archive_entry_hardlink(entry) != nullptr) return TEntryKind::HardLink;
  switch (archive_entry_filetype(entry)) {
    case AE_IFDIR: return TEntryKind::Folder;
    case AE_IFREG: return TEntryKind::File;
    case AE_IFLNK: return TEntryKind::SymbolicLink;
    default: return TEntryKind::Skip;  // devices, pipes and sockets are never created
  }
}

// Total bytes of the selected files, read from the headers.
std::int64_t TotalBytes(const TExtraction& job, const TSZW_TARGETFILES* targets) {
  TSelection selection(targets);
  TPassphraseSource source;
  source.FCallback = job.FPasswordCallback;
  TReader reader = OpenReader(job.FArchive, job.FPassword, source);
  std::int64_t total = 0;
  archive_entry* entry = nullptr;
  for (bool first = true; NextHeader(reader.get(), entry, first); first = false) {
    std::string relative;
    wdm::CleanEntryPath(EntryName(entry), relative);
    if (KindOf(entry) == TEntryKind::File && selection.Selects(EntryName(entry), relative) &&
        archive_entry_size_is_set(entry))
      total += archive_entry_size(entry);
  }
  return total;
}

int Extract(const TExtraction& job, const TSZW_TARGETFILES* targets) {
  const std::int64_t total = TotalBytes(job, targets);
  TSelection selection(targets);
  TPassphraseSource source;
  source.FCallback = job.FPasswordCallback;
  TReader reader = OpenReader(job.FArchive, job.FPassword, source);
  TWriter writer(archive_write_disk_new());
  if (!writer) Fail(WDM_ERROR_WRITE);
  // Our own checks below make every path relative and free of ".."; the prefix is the real
  // destination path. libarchive refuses in addition to write through any symbolic link and any
  // ".." that might still appear.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);

  // Counts bytes written plus the declared sizes of files the caller chose to keep, so done can
  // still reach total.
  std::int64_t done = 0;
  std::vector<std::string> links;  // symbolic links written, checked again at the end
  archive_entry* entry = nullptr;
  for (bool first = true; NextHeader(reader.get(), entry, first); first = false) {
    const std::string name = EntryName(entry);
    std::string relative;
    const wdm::TEntryPath path = wdm::CleanEntryPath(name, relative);
    // Selection comes first, so an unsafe entry that was not asked for is ignored rather than
    // failing the extraction.
    if (!selection.Selects(name, relative)) continue;
    if (path == wdm::TEntryPath::Unsafe) Fail(WDM_ERROR_UNSAFE_ENTRY);
    const TEntryKind kind = KindOf(entry);
    if (path == wdm::TEntryPath::Empty || kind == TEntryKind::Skip) continue;
    // Folder entries are dropped, and every other entry lands at its base name. Two entries with
    // the same base name then meet through the overwrite check below.
    if (job.FNoFolders) {
      if (kind == TEntryKind::Folder) continue;
      relative = BaseName(relative);
    }
    if (kind == TEntryKind::SymbolicLink) {
      const char* target = archive_entry_symlink(entry);
      const std::size_t slash = relative.rfind('/');
      const std::string folder = slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
      // Checked twice: lexically from the link's own folder, then on disk with that folder (kept
      // here with its trailing "/") prefixed, so links already written or planted are followed.
      // Entry "a/l" with target "../x" checks "a/../x", which resolves to "x" and passes.
      if (target == nullptr || !wdm::LinkTargetInside(relative, target) ||
          !wdm::ResolvesInside(job.FDestination, folder + target))
        Fail(WDM_ERROR_UNSAFE_ENTRY);
      // Remembered for the final check, since a later entry can make this link lead out.
      links.push_back(relative);
    }
    if (kind == TEntryKind::HardLink) {
      std::string linkRelative;
      // The target must be Safe; an Empty one, naming the destination itself, is refused too.
      if (wdm::CleanEntryPath(archive_entry_hardlink(entry), linkRelative) != wdm::TEntryPath::Safe)
        Fail(WDM_ERROR_UNSAFE_ENTRY);
      if (job.FNoFolders) linkRelative = BaseName(linkRelative);
      if (!wdm::ResolvesInside(job.FDestination, linkRelative)) Fail(WDM_ERROR_UNSAFE_ENTRY);
      // The writer gets absolute paths, so the target is rewritten to its place under the
      // destination.
      archive_entry_set_hardlink(entry, (job.FDestination + linkRelative).c_str());
    }

    const std::string full = job.FDestination + relative;
    struct stat existing {};
    // Existing folders are left for the writer to reuse. For anything else the overwrite callback
    // decides, and only a return of 4 replaces; without a callback the entry always replaces.
    if (kind != TEntryKind::Folder && lstat(full.c_str(), &existing) == 0) {
      // A folder standing where a file or link should go is a write failure.
      if (S_ISDIR(existing.st_mode)) Fail(WDM_ERROR_WRITE);
      const bool replace =
          job.FOverwrite == nullptr ||
          job.FOverwrite(full.c_str(), existing.st_size, existing.st_mtime, name.c_str(),
                         archive_entry_size(entry), archive_entry_mtime(entry), 0, 0, nullptr, nullptr) == 4;
      if (!replace) {
        // A kept file still counts toward done by its declared size.
        if (kind == TEntryKind::File && archive_entry_size_is_set(entry)) done += archive_entry_size(entry);
        continue;
      }
      // Never write through what is there: a link at the final component is removed, not followed.
      if (unlink(full.c_str()) != 0) Fail(WDM_ERROR_WRITE);
    }

    // From here on the entry carries its full path below the real destination.
    archive_entry_set_pathname(entry, full.c_str());
    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
      const char* error = archive_error_string(writer.get());
      // A refusal that mentions symlink comes from ARCHIVE_EXTRACT_SECURE_SYMLINKS and is reported
      // as an unsafe entry; any other refusal is reported as a write failure.
      Fail(error != nullptr && std::strstr(error, "symlink") != nullptr ? WDM_ERROR_UNSAFE_ENTRY
                                                                          : WDM_ERROR_WRITE);
    }
    if (kind == TEntryKind::File) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      while (true) {
        // Each block comes with its offset, which is passed unchanged to the writer.
        const int result = archive_read_data_block(reader.get(), &block, &size, &offset);
        if (result == ARCHIVE_EOF) break;
        if (result < ARCHIVE_WARN) Fail(DataFailure(entry));
        if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) Fail(WDM_ERROR_WRITE);
        done += static_cast<std::int64_t>(size);
        // A progress callback returning 0 stops the extraction after the current block.
        if (job.FProgress != nullptr && job.FProgress(name.c_str(), done, total) == 0) Fail(WDM_ERROR_ABORTED);
      }
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) Fail(WDM_ERROR_WRITE);
    if (job.FEntryDone != nullptr && job.FEntryDone(name.c_str(), 0) == 0) Fail(WDM_ERROR_ABORTED);
  }
  // Closing first makes every entry final before the links are resolved again against what is on
  // disk.
  if (archive_write_close(writer.get()) < ARCHIVE_WARN) Fail(WDM_ERROR_WRITE);
  // A link checked when it was written can lead out through a link that came after it.
  bool linksInside = true;
  // Every link that now leads out is removed before failing, not just the first one found.
  for (const std::string& link : links) {
    if (wdm::ResolvesInside(job.FDestination, link)) continue;
    unlink((job.FDestination + link).c_str());
    linksInside = false;
  }
  if (!linksInside) Fail(WDM_ERROR_UNSAFE_ENTRY);
  // Checked last, so files already written stay in place when an exact name was missing.
  if (!selection.Complete()) Fail(WDM_ERROR_ENTRY_MISSING);
  return 1;
}

// Wraps each exported call: the last error is reset, a TWdmFailure sets its code, any other
// exception becomes ARGUMENT, and failure is returned in both cases.
template <typename TResult, typename TWork>
TResult Guarded(TResult failure, TWork work) {
  gLastError = WDM_OK;
  try {
    return work();
  } catch (const TWdmFailure& failure_) {
    gLastError = failure_.FCode;
  } catch (...) {
    gLastError = WDM_ERROR_ARGUMENT;
  }
  return failure;
}

}  // namespace

extern "C" {

int ExtractArchive(const char* archive, int /*mode*/, const char* destination, const TSZW_TARGETFILES* targets,
                   int noFolders, const char* password, TWdmPasswordCallback passwordCallback,
                   TWdmProgressCallback progressCallback, TWdmEntryCallback entryCallback,
                   TWdmOverwriteCallback overwriteCallback) {
  return Guarded(0, [&]() {
    TExtraction job{archive, std::string(), noFolders != 0, password, passwordCallback, progressCallback,
                    entryCallback, overwriteCallback};
    // The archive is checked before PrepareDestination, so a missing archive never causes the
    // destination folder to be created.
    if (archive == nullptr || *archive == '\0') Fail(WDM_ERROR_ARGUMENT);
    struct stat info {};
    if (stat(archive, &info) != 0) Fail(WDM_ERROR_NOT_FOUND);
    job.FDestination = PrepareDestination(destination);
    return Extract(job, targets);
  });
}

std::intptr_t OpenListArchive(const char* archive, int /*mode*/, TWdmPasswordCallback passwordCallback,
                              void* /*reserved1*/, void* /*reserved2*/, void* /*reserved3*/,
                              const char* password, TWdmListEntry** first, int* count) {
  return Guarded(static_cast<std::intptr_t>(0),
                 [&]() { return List(archive, passwordCallback, password, first, count); });
}

int CloseListArchive(std::intptr_t handle) {
  // Only a value found in the set is freed; any other value, such as one never returned, gives 0
  // and frees nothing.
  std::lock_guard<std::mutex> lock(gListingsLock);
  auto* listing = reinterpret_cast<TListing*>(handle);
  if (gListings.erase(listing) == 0) return 0;
  delete listing;
  return 1;
}

// Reads this thread's code only; failures on other threads are not seen.
int GetLastArchiveError(int /*reserved*/) { return gLastError; }

}  // extern "C"
