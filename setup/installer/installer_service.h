// The installer service: installs, repairs, modifies, advertises, patches and removes a product
// described by a package database (an SQLite file, see package_schema.h).
//
// One call is one transaction on the machine: every change goes through a journal of undoable
// operations, and a failure or a cancel rolls the machine back to where it was (unless the
// property DISABLEROLLBACK is set). Only one call runs on the machine at a time: a call that finds
// another one running returns kResultInstallBusy (1618) at once.
//
// Calls run on the caller's thread and report through the message handler on that same thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace setup::installer {

// Message kinds, sent in the top byte of a message type (kind << 24 | box flags). Each kind is one
// bit of a message filter (1 << kind): the filter 32735 passes every kind below 15 except
// resolve source.
enum class TMessageKind : std::uint32_t {
  FatalExit = 0,
  Error = 1,
  Warning = 2,
  User = 3,
  Info = 4,
  ResolveSource = 5,
  FilesInUse = 6,
  OutOfDiskSpace = 7,
  ActionStart = 8,
  ActionData = 9,
  Progress = 10,
  CommonData = 11,
  Initialize = 12,
  Terminate = 13,
  ShowDialog = 14,
};

inline constexpr std::uint32_t kMessageFilterAllButResolveSource = 32735;

inline constexpr std::uint32_t MessageType(TMessageKind kind, std::uint32_t boxFlags = 0) {
  return static_cast<std::uint32_t>(kind) << 24 | (boxFlags & 0xFFFFFFu);
}
inline constexpr TMessageKind MessageKindOf(std::uint32_t type) {
  return static_cast<TMessageKind>(type >> 24);
}
inline constexpr std::uint32_t BoxFlagsOf(std::uint32_t type) { return type & 0xFFFFFFu; }

// Box flags in the low bits of error, warning and user-request messages: which buttons and icon.
inline constexpr std::uint32_t kBoxOk = 0x0;
inline constexpr std::uint32_t kBoxAbortRetryIgnore = 0x2;
inline constexpr std::uint32_t kBoxRetryCancel = 0x5;
inline constexpr std::uint32_t kBoxIconError = 0x10;
inline constexpr std::uint32_t kBoxIconWarning = 0x30;
inline constexpr std::uint32_t kBoxIconInformation = 0x40;

// What a handler answers: a box result, 0 for "not handled" (the service does what it would do
// without a handler), or kAnswerCancel to any message to cancel the call.
inline constexpr int kAnswerNone = 0;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerAbort = 3;
inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerIgnore = 5;

// Called with the message type and its text; returns an answer above. Called on the thread that
// made the service call.
using TMessageHandler = std::function<int(std::uint32_t type, const std::string& text)>;

// Receives the service's log lines (without line ends).
using TLogSink = std::function<void(const std::string& line)>;

class IInstallerService {
public:
  virtual ~IInstallerService() = default;

  // Messages whose kind bit is set in `filter` go to `handler`; an empty handler receives none.
  virtual void SetMessageHandler(TMessageHandler handler, std::uint32_t filter) = 0;
  // The service's log lines go to `sink`; an empty sink turns logging off.
  virtual void SetLogSink(TLogSink sink) = 0;

  // Installs, reinstalls, modifies, advertises or removes the product of the package at
  // `package`, as its properties say (ADDLOCAL, ADVERTISE, REINSTALL, REINSTALLMODE, REMOVE, ...).
  // `commandLine` holds NAME=value items separated by blanks; a value may be quoted with double
  // quotes, a doubled double quote standing for one. Returns a result code (result_codes.h).
  virtual unsigned InstallProduct(const std::string& package, const std::string& commandLine) = 0;
  // Applies the patch database at `patch` to the installed product it names.
  virtual unsigned ApplyPatch(const std::string& patch, const std::string& commandLine) = 0;

  // The installer state of a product (installed_products.h's kInstallState...); -1 when unknown.
  virtual int QueryProductState(const std::string& productCode) = 0;
  // A value of the product's record ("PackageCode", "VersionString", "InstallLocation", ...).
  virtual std::optional<std::string> ProductInfo(const std::string& productCode,
                                                 const std::string& property) = 0;
  // The product codes of every product recorded for this user and for the machine.
  virtual std::vector<std::string> Products() = 0;
};

}  // namespace setup::installer
