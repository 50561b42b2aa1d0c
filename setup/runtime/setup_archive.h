#pragma once

// The engine's side of the archive library "wdm.lib": loads the library by its full path and
// offers the two operations that unpack the setup resource archive and web media blocks.
// The library itself lives in archive/ (see docs/setup-archive.md).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace setup {

class IEnvironment;
class ILibrary;

// Called for every block of bytes written: entry name, bytes done and bytes in total over the
// whole extraction. Returning false aborts the extraction. May be called on a worker thread
// (whichever thread calls ExtractSetupArchive).
using TArchiveProgress =
    std::function<bool(const std::string& entryName, std::int64_t done, std::int64_t total)>;

// The loaded archive library. Thread-compatible: one extraction at a time per process (the
// library keeps its last error per thread, the engine runs one worker at a time).
class TArchiveLibrary {
public:
  // Loads the shared object at "path" (any file name) through the environment and resolves its
  // four functions. Throws ESetupError "The archive library <path> cannot be loaded: <reason>"
  // when it is missing or lacks one of them: the engine cannot run without it.
  TArchiveLibrary(IEnvironment& environment, const std::string& path);
  ~TArchiveLibrary();
  TArchiveLibrary(const TArchiveLibrary&) = delete;
  TArchiveLibrary& operator=(const TArchiveLibrary&) = delete;

  const std::string& Path() const { return FPath; }

  // All entry names in archive order. False with the message of the library's last error:
  // 1001 "The archive file was not found", 1002 "Illegal path used in a wildcard expression",
  // 1003 "The archive cannot be opened: unsupported archive or incorrect password", other codes
  // "General failure opening archive".
  bool ListSetupArchive(const std::string& archive, const std::string& password,
                        std::vector<std::string>& names, std::string& message);

  // Extracts the named entries (all when "names" is null or empty: the archive is listed first
  // and a listing failure is returned unchanged) below "destination". Flag A: existing files are
  // overwritten (clear: they are kept). Flag B: entries keep their folders (clear: every file
  // lands in the destination itself). False with "#<code>" when the library fails, or with an
  // exception's message; never throws. An interruption of the process (IEnvironment::Interrupted)
  // stops the extraction (#1006) before the interruption removes its folder.
  bool ExtractSetupArchive(const std::string& archive, const std::string& password,
                           const std::string& destination, const std::vector<std::string>* names,
                           const TArchiveProgress& progress, bool flagA, bool flagB,
                           std::string& message);

  // The text for a library error code (1001-1003, else the general failure).
  static std::string ErrorText(int code);

  // The library's code of the last failed call (0 when it succeeded or failed before reaching the
  // library), so that a caller can say why beyond the messages above.
  int LastErrorCode() const { return FLastErrorCode; }
  // What a library error code means, in words for the setup log and error boxes.
  static std::string ErrorMeaning(int code);
  // The reason of the last failure: "#<code> <meaning>", or `message` when the library gave no
  // code; a listing failure's message is followed by its code in brackets.
  std::string FailureReason(const std::string& message) const;

private:
  struct TFunctions;
  IEnvironment& FEnvironment;
  std::string FPath;
  int FLastErrorCode = 0;
  std::unique_ptr<ILibrary> FLibrary;
  std::unique_ptr<TFunctions> FFunctions;
};

}  // namespace setup
