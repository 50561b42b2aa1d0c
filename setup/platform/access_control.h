// Access lists of files and folders (on Linux: POSIX ACLs) and the accounts they name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "setup/platform/status.h"

namespace setup {

enum class TTrusteeKind {
  Others,  // everyone who is neither the owner nor in a named entry
  User,
  Group,
};

struct TTrustee {
  TTrusteeKind Kind = TTrusteeKind::Others;
  std::uint32_t Id = 0;  // user or group id
  std::string Name;      // for messages
};

enum class TAccessRights {
  ReadExecute,  // read and execute (r-x)
  Full,         // full control (rwx)
};

class IAccessControl {
public:
  virtual ~IAccessControl() = default;

  // The account the engine runs as (its effective user id).
  virtual TTrustee RunningUser() = 0;
  // The local user or group of that name; nothing when there is none.
  virtual std::optional<TTrustee> FindUser(const std::string& name) = 0;
  virtual std::optional<TTrustee> FindGroup(const std::string& name) = 0;

  // Replaces the trustee's entry in the access list of `path` (a file or folder, links followed)
  // by one granting `rights` (for the user who owns the object: the owner's own entry); for a
  // folder with `inherit`, in its default list too, so that what is made in it later inherits the
  // entry. The mask is recomputed so that the entry takes effect.
  virtual TStatus Grant(const std::string& path, const TTrustee& trustee, TAccessRights rights, bool inherit) = 0;
  // Leaves only the owner's rights: named entries, the mask and a default list are removed and
  // the group and others get no access.
  virtual TStatus EmptyList(const std::string& path) = 0;
  // Removes the named entries, the mask and a default list; the owner, group and others keep
  // their permission bits.
  virtual TStatus RemoveList(const std::string& path) = 0;
};

std::unique_ptr<IAccessControl> CreateSystemAccessControl();

}  // namespace setup
