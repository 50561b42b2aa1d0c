#pragma once

// The platform-service commands: registry deletion, closing programs, registering libraries,
// network shares and access lists, scheduled tasks, the package's processor platform, and the
// .NET and web-server commands (which have no counterpart on Linux and only write the setup log).
// They act at once and report failures in the setup log, never as run-time errors (a parameter
// that must be a number and is not apart).

#include <optional>
#include <string>

namespace setup {

class TCommandCall;
class TCommandHandlers;
struct TLocalTime;
struct TTrustee;

void RegisterPlatformServiceCommands(TCommandHandlers& handlers);

// The account of "Set Access Control" as a trustee of this system: a local user, else a local
// group, else a well-known Windows account or identifier ("Everyone" and S-1-1-0 are everyone;
// "Users", "Authenticated Users", S-1-5-11 and S-1-5-32-545 the group "users"; "Administrators"
// and S-1-5-32-544 the first of the groups sudo, wheel, admin and root; "SYSTEM", "LocalSystem"
// and S-1-5-18 the user root). A "DOMAIN\" in front is dropped when the domain is this computer,
// ".", "BUILTIN" or "NT AUTHORITY". Nothing when there is no such account.
std::optional<TTrustee> TrusteeOfAccount(TCommandCall& call, const std::string& account);

// A date in the English (United States) format: "M/D/YYYY", optionally followed by a time
// "H:MM[:SS]" and "AM" or "PM"; nothing when the text is no such date.
std::optional<TLocalTime> ParseEnglishDate(const std::string& text);

}  // namespace setup
