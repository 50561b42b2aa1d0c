/*
 * Wraps the dynamically loaded archive library, which lists and extracts setup archives. The
 * constructor resolves four entry points by name into TFunctions. Each listing or extraction
 * installs a thread-local call state through TCallScope, because the library's C callbacks take no
 * context pointer. The password, progress and interruption callbacks read that state to answer the
 * library. Failures come back as messages, and FLastErrorCode keeps the library's code so that
 * FailureReason can later explain it.
 */
#include "setup/runtime/setup_archive.h"

#include <algorithm>
#include <cstring>

#include "archive/wdm_api.h"
#include "setup/platform/environment.h"
#include "setup/runtime/setup_error.h"

namespace setup {

// Each pointer's type is taken from the library header's declaration, so a resolved symbol is
// called with the declared signature.
struct TArchiveLibrary::TFunctions {
  decltype(&::ExtractArchive) Extract = nullptr;
  decltype(&::OpenListArchive) OpenList = nullptr;
  decltype(&::CloseListArchive) CloseList = nullptr;
  decltype(&::GetLastArchiveError) LastError = nullptr;
};

namespace {

// The library's callbacks carry no context: the calling thread's call state lives here.
struct TCallState {
  IEnvironment* FEnvironment = nullptr;
  std::string FPassword;
  bool FPasswordGiven = false;
  const TArchiveProgress* FProgress = nullptr;
  bool FOverwrite = true;
};
// Thread-local, so each thread's callbacks see only the call that thread made. TCallScope sets and
// restores it.
thread_local TCallState* gCall = nullptr;

// Hands the password over once; afterwards, or without a password, there is none.
int PasswordCallback(char* buffer, int bufferSize) {
  // The first request copies the password; later requests get 0 even if the library asks again,
  // and so does an empty password. An absent call state or a non-positive buffer size also gets 0.
  if (gCall == nullptr || gCall->FPasswordGiven || gCall->FPassword.empty() || bufferSize <= 0) return 0;
  gCall->FPasswordGiven = true;
  // At most bufferSize - 1 bytes are copied so the terminator fits. With a buffer of 4, "secret"
  // is handed over as "sec".
  const std::size_t length = std::min(gCall->FPassword.size(), static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(buffer, gCall->FPassword.data(), length);
  buffer[length] = '\0';
  return 1;
}

// An interruption stops the extraction before its folder is removed.
bool Interrupted() { return gCall != nullptr && gCall->FEnvironment != nullptr && gCall->FEnvironment->Interrupted(); }

int ProgressCallback(const char* entryName, std::int64_t done, std::int64_t total) {
  if (Interrupted()) return 0;
  // With no call state, or an empty progress function, the extraction simply continues.
  if (gCall == nullptr || gCall->FProgress == nullptr || !*gCall->FProgress) return 1;
  // Exceptions from the progress function are turned into 0 (stop) so they never unwind through
  // the C library. A null entry name becomes the empty string.
  try {
    return (*gCall->FProgress)(entryName != nullptr ? entryName : "", done, total) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int EntryCallback(const char*, int) { return Interrupted() ? 0 : 1; }

// Marks an extraction as work an interruption waits for.
class TStoppableWork {
public:
  explicit TStoppableWork(IEnvironment& environment) : FEnvironment(environment) { FEnvironment.BeginStoppableWork(); }
  ~TStoppableWork() { FEnvironment.EndStoppableWork(); }
  TStoppableWork(const TStoppableWork&) = delete;
  TStoppableWork& operator=(const TStoppableWork&) = delete;

private:
  IEnvironment& FEnvironment;
};

int OverwriteCallback(const char*, std::int64_t, std::int64_t, const char*, std::int64_t, std::int64_t, int, int,
                      void*, void*) {
  // The answer follows flag A from the call state: 4 when overwriting is wanted, otherwise 1.
  return gCall != nullptr && gCall->FOverwrite ? 4 : 1;
}

// Installs the call state for the duration of one library call.
class TCallScope {
public:
  // The previous pointer is restored on destruction, also during unwinding, so a nested call
  // leaves the outer call's state in place afterwards.
  explicit TCallScope(TCallState& state) : FPrevious(gCall) { gCall = &state; }
  ~TCallScope() { gCall = FPrevious; }
  TCallScope(const TCallScope&) = delete;
  TCallScope& operator=(const TCallScope&) = delete;

private:
  TCallState* FPrevious;
};

}  // namespace

TArchiveLibrary::TArchiveLibrary(IEnvironment& environment, const std::string& path)
    : FEnvironment(environment), FPath(path), FFunctions(std::make_unique<TFunctions>()) {
  TStatus status = environment.LoadLibrary(path, FLibrary);
  if (!status.Ok()) throw ESetupError("The archive library " + path + " cannot be loaded: " + status.Message());
  // A missing symbol unloads the library before throwing. Names are resolved in this order, so a
  // foreign library is reported as lacking ExtractArchive first.
  auto resolve = [&](const char* name) {
    void* symbol = FLibrary->Symbol(name);
    if (symbol == nullptr) {
      FLibrary.reset();
      throw ESetupError("The archive library " + path + " cannot be loaded: it has no function " + name);
    }
    return symbol;
  };
  FFunctions->Extract = reinterpret_cast<decltype(FFunctions->Extract)>(resolve("ExtractArchive"));
  FFunctions->OpenList = reinterpret_cast<decltype(FFunctions->OpenList)>(resolve("OpenListArchive"));
  FFunctions->CloseList = reinterpret_cast<decltype(FFunctions->CloseList)>(resolve("CloseListArchive"));
  FFunctions->LastError = reinterpret_cast<decltype(FFunctions->LastError)>(resolve("GetLastArchiveError"));
}

TArchiveLibrary::~TArchiveLibrary() = default;

// Uses the literal listing codes. Every other code, including extraction codes, gets the general
// text.
std::string TArchiveLibrary::ErrorText(int code) {
  switch (code) {
    case 1001: return "The archive file was not found";
    case 1002: return "Illegal path used in a wildcard expression";
    case 1003: return "The archive cannot be opened: unsupported archive or incorrect password";
    default: return "General failure opening archive";
  }
}

std::string TArchiveLibrary::ErrorMeaning(int code) {
  switch (code) {
    case WDM_ERROR_NOT_FOUND: return "the archive file was not found";
    case WDM_ERROR_ILLEGAL_TARGET: return "a name to extract is absolute or holds \"..\"";
    case WDM_ERROR_CANNOT_OPEN: return "unsupported archive or incorrect password";
    case WDM_ERROR_UNSAFE_ENTRY: return "an entry would land outside the destination folder";
    case WDM_ERROR_WRITE: return "the destination folder or a file in it cannot be written";
    case WDM_ERROR_ABORTED: return "the extraction was stopped";
    case WDM_ERROR_DAMAGED:
      return "the archive is damaged (a checksum or a copy of a header does not match, or data cannot be unpacked)";
    case WDM_ERROR_ARGUMENT: return "the archive library was called without a needed argument";
    case WDM_ERROR_ENTRY_MISSING: return "an entry to extract is not in the archive";
    case WDM_ERROR_NO_SPACE: return "the destination has less free space than the archive unpacks to";
    case WDM_ERROR_OVERSIZED: return "an entry unpacks to more bytes than the archive declares";
    default: return "unknown failure";
  }
}

// Three shapes of reason. If no library code was recorded (for example, an exception's message),
// the message is returned as it is. An extraction's "#<code>" message is replaced by the code and
// its meaning, such as "#1006 the extraction was stopped". A listing message keeps its own text
// with the code appended, as in "The archive file was not found (#1001)". Any other code appends
// both the code and its meaning.
std::string TArchiveLibrary::FailureReason(const std::string& message) const {
  if (FLastErrorCode == 0) return message;
  const std::string code = "#" + std::to_string(FLastErrorCode);
  if (message.rfind("#", 0) == 0) return code + " " + ErrorMeaning(FLastErrorCode);
  // A listing's own message says what 1001-1003 mean.
  if (FLastErrorCode >= WDM_ERROR_NOT_FOUND && FLastErrorCode <= WDM_ERROR_CANNOT_OPEN) return message + " (" + code + ")";
  return message + " (" + code + " " + ErrorMeaning(FLastErrorCode) + ")";
}

bool TArchiveLibrary::ListSetupArchive(const std::string& archive, const std::string& password,
                                       std::vector<std::string>& names, std::string& message) {
  names.clear();
  message.clear();
  FLastErrorCode = 0;
  TCallState state;
  state.FPassword = password;
  TCallScope scope(state);
  TWdmListEntry* first = nullptr;
  int count = 0;
  // The password is passed both directly and through the callback, which reads the scope's state.
  const std::intptr_t handle = FFunctions->OpenList(archive.c_str(), 0, PasswordCallback, nullptr, nullptr,
                                                    nullptr, password.c_str(), &first, &count);
  if (handle == 0) {
    FLastErrorCode = FFunctions->LastError(0);
    message = ErrorText(FLastErrorCode);
    return false;
  }
  // Names are copied into strings before the list handle is closed, and a null name becomes "".
  for (int i = 0; i < count; ++i) names.emplace_back(first[i].Name != nullptr ? first[i].Name : "");
  FFunctions->CloseList(handle);
  return true;
}

bool TArchiveLibrary::ExtractSetupArchive(const std::string& archive, const std::string& password,
                                          const std::string& destination, const std::vector<std::string>* names,
                                          const TArchiveProgress& progress, bool flagA, bool flagB,
                                          std::string& message) {
  message.clear();
  FLastErrorCode = 0;
  try {
    // Without names (null or an empty list) the archive is listed first, so that a damaged
    // archive or a wrong password gives the listing's message; the extraction then takes every
    // entry (an empty selection).
    std::vector<const char*> pointers;
    // The listing here is used only to check the archive: its names are discarded and pointers
    // stays empty.
    if (names == nullptr || names->empty()) {
      std::vector<std::string> listed;
      if (!ListSetupArchive(archive, password, listed, message)) return false;
    } else {
      pointers.reserve(names->size());
      for (const std::string& name : *names) pointers.push_back(name.c_str());
    }
    // The pointers refer to the caller's strings, which outlive the library call. An empty array
    // asks for every entry.
    const TSZW_TARGETFILES targets{pointers.data(), static_cast<std::uint32_t>(pointers.size())};

    TStoppableWork work(FEnvironment);
    // Checked after BeginStoppableWork, so an interruption signalled before this point is caught
    // without calling the library, and the interruption still waits for the work to end.
    if (FEnvironment.Interrupted()) {
      FLastErrorCode = WDM_ERROR_ABORTED;
      message = "#" + std::to_string(FLastErrorCode);
      return false;
    }
    TCallState state;
    state.FEnvironment = &FEnvironment;
    state.FPassword = password;
    state.FProgress = &progress;
    state.FOverwrite = flagA;
    TCallScope scope(state);
    // The library's argument is the inverse of flag B: 0 keeps entries' folders, 1 flattens them
    // into the destination.
    const int result = FFunctions->Extract(archive.c_str(), 1, destination.c_str(), &targets, flagB ? 0 : 1,
                                           password.c_str(), PasswordCallback, ProgressCallback, EntryCallback,
                                           OverwriteCallback);
    if (result == 0) {
      FLastErrorCode = FFunctions->LastError(0);
      message = "#" + std::to_string(FLastErrorCode);
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    message = error.what();
    return false;
  }
}

}  // namespace setup
