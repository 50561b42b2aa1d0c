#pragma once

// The exported interface of the archive library "wdm.lib". The setup engine loads the library by
// its full path and resolves these four functions by name. Texts are 8-bit, zero-terminated, in
// the process code page; pointers have this platform's size.

#include <cstdint>

extern "C" {

// Copies a password into "buffer" (at most bufferSize bytes, zero-terminated) and returns 1, or
// returns 0 when it has none (any more).
typedef int (*TWdmPasswordCallback)(char* buffer, int bufferSize);
// Entry name, bytes written so far and bytes to write in total for the whole extraction. Return
// non-zero to go on, 0 to abort.
typedef int (*TWdmProgressCallback)(const char* entryName, std::int64_t done, std::int64_t total);
// Called once an entry is written (status 0). Return non-zero to go on, 0 to abort.
typedef int (*TWdmEntryCallback)(const char* entryName, int status);
// Asked when a file to write exists already: the existing file's path, size and modification time
// (seconds since 1970), the entry's name, size and time, then four reserved arguments (0, 0, null,
// null). Return 4 to replace the file, anything else to keep it and skip the entry.
typedef int (*TWdmOverwriteCallback)(const char* existingPath, std::int64_t existingSize,
                                     std::int64_t existingTime, const char* entryName,
                                     std::int64_t entrySize, std::int64_t entryTime, int reserved1,
                                     int reserved2, void* reserved3, void* reserved4);

// The entries to extract: entry names (exact, or patterns with "*", "?" and "[...]"), and their
// count. A null pointer or a count of 0 selects every entry.
struct TSZW_TARGETFILES {
  const char* const* Names;
  std::uint32_t Count;
};

// One entry of a listing, 48 bytes (Name at 0, sizes at 8 and 16, FileTime at 32, Attributes at
// 40). Only Name is relied upon by the engine.
struct TWdmListEntry {
  const char* Name;            // path of the entry in the archive
  std::int64_t Size;           // unpacked size, -1 when the archive does not say
  std::int64_t PackedSize;     // 0: not known
  std::int64_t Reserved;       // 0
  std::uint64_t FileTime;      // modification time, 100 ns ticks since 1601-01-01 UTC
  std::int32_t Attributes;     // 0x10 folder, 0x20 file
};

// Error codes of GetLastArchiveError.
enum {
  WDM_OK = 0,
  WDM_ERROR_NOT_FOUND = 1001,         // the archive file does not exist
  WDM_ERROR_ILLEGAL_TARGET = 1002,    // an entry name to extract is absolute or holds ".."
  WDM_ERROR_CANNOT_OPEN = 1003,       // unsupported format or wrong/missing password
  WDM_ERROR_UNSAFE_ENTRY = 1004,      // an entry would land outside the destination
  WDM_ERROR_WRITE = 1005,             // the destination or a file in it cannot be written
  WDM_ERROR_ABORTED = 1006,           // a callback asked to stop
  WDM_ERROR_DAMAGED = 1007,           // the archive is damaged: unreadable data, a checksum that
                                      // does not match, copies of a header that disagree
  WDM_ERROR_ARGUMENT = 1008,          // missing argument or unknown list handle
  WDM_ERROR_ENTRY_MISSING = 1009,     // an entry named for extraction is not in the archive
  WDM_ERROR_NO_SPACE = 1010,          // the destination has less free space than the archive
                                      // declares it unpacks to (or entries of unknown size outgrew it)
  WDM_ERROR_OVERSIZED = 1011          // an entry unpacks to more bytes than its header declares
};

// Extracts the archive (mode: 1) below "destination" (created when missing). noFolders = 1 writes
// every file into the destination itself, without its folders. Returns non-zero when all selected
// entries were written. Entries that would land outside the destination (absolute paths, "..",
// links leading out, writing through a link) fail the extraction before anything of them is written.
// Before anything is written the sizes the archive declares for the selected files are compared
// with the destination's free space. A file whose data turns out damaged or longer than declared
// fails the extraction and is removed: no file is left half-written.
__attribute__((visibility("default"))) int ExtractArchive(
    const char* archive, int mode, const char* destination, const TSZW_TARGETFILES* targets,
    int noFolders, const char* password, TWdmPasswordCallback passwordCallback,
    TWdmProgressCallback progressCallback, TWdmEntryCallback entryCallback,
    TWdmOverwriteCallback overwriteCallback);

// Lists the archive (mode: 0; the three reserved pointers are ignored). On success returns a
// non-zero handle and sets *first to the first of *count entry records, which stay valid until
// CloseListArchive(handle). When the archive holds encrypted entries the password is checked on
// the first of them, so a wrong password fails here (1003). Returns 0 on failure.
__attribute__((visibility("default"))) std::intptr_t OpenListArchive(
    const char* archive, int mode, TWdmPasswordCallback passwordCallback, void* reserved1,
    void* reserved2, void* reserved3, const char* password, TWdmListEntry** first, int* count);

// Releases a listing. Returns 1, or 0 for a handle that is not open.
__attribute__((visibility("default"))) int CloseListArchive(std::intptr_t handle);

// The code of the calling thread's last failure (0 after a success). The argument is ignored.
__attribute__((visibility("default"))) int GetLastArchiveError(int reserved);

}  // extern "C"
