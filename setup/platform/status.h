// The result of a platform call: success, or a kind of failure with a message that names what
// failed ("Cannot write /tmp/x: No space left on device"), ready to be shown or logged.
#pragma once

#include <string>
#include <utility>

namespace setup {

enum class TStatusCode {
  Ok,
  NotFound,       // the file, folder, program or symbol does not exist
  AlreadyExists,  // exclusive creation found the name taken
  AccessDenied,
  NoSpace,       // the disk (or the user's quota) is full
  NotSupported,  // the system or the file system offers no such service
  InvalidArgument,
  Busy,    // another process holds the lock
  Failed,  // any other failure
};

class TStatus {
public:
  // Success.
  TStatus() = default;
  static TStatus Success() { return {}; }
  static TStatus Error(TStatusCode code, std::string message) { return TStatus(code, std::move(message)); }

  bool Ok() const { return FCode == TStatusCode::Ok; }
  TStatusCode Code() const { return FCode; }
  // Empty on success.
  const std::string& Message() const { return FMessage; }

private:
  TStatus(TStatusCode code, std::string message) : FCode(code), FMessage(std::move(message)) {}

  TStatusCode FCode = TStatusCode::Ok;
  std::string FMessage;
};

}  // namespace setup
