/*
 * Implements the access-control interface with POSIX ACLs through libacl and the passwd and group
 * databases. Grant and Strip read the object's current access list, change it in memory and write
 * it back whole, and TAcl frees each acl_t they obtain. Grant edits one trustee entry through
 * SetTrusteeEntry and, for a folder with inherit, the default list too; Strip rebuilds a minimal
 * list from the owner, group and others bits. AclError turns the errno left by the failing call
 * into a status.
 */
#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "setup/platform/access_control.h"

namespace setup {

namespace {

TStatus AclError(const std::string& path) {
  // errno is copied before anything else can change it; for example EROFS on a read-only mount
  // becomes AccessDenied.
  const int error = errno;
  TStatusCode code = TStatusCode::Failed;
  if (error == ENOENT || error == ENOTDIR) code = TStatusCode::NotFound;
  else if (error == EPERM || error == EACCES || error == EROFS) code = TStatusCode::AccessDenied;
  else if (error == ENOTSUP) code = TStatusCode::NotSupported;
  return TStatus::Error(code, "Cannot change the access list of " + path + ": " + std::strerror(error));
}

// Owns an acl_t.
class TAcl {
public:
  explicit TAcl(acl_t acl = nullptr) : FAcl(acl) {}
  ~TAcl() {
    if (FAcl != nullptr) acl_free(FAcl);
  }
  TAcl(const TAcl&) = delete;
  TAcl& operator=(const TAcl&) = delete;
  // A reference is returned because libacl calls such as acl_create_entry and acl_calc_mask take
  // acl_t* and may replace the list, and the owned pointer must follow.
  acl_t& Get() { return FAcl; }
  explicit operator bool() const { return FAcl != nullptr; }

private:
  acl_t FAcl;
};

acl_perm_t PermissionsOf(TAccessRights rights) {
  return rights == TAccessRights::Full ? ACL_READ | ACL_WRITE | ACL_EXECUTE : ACL_READ | ACL_EXECUTE;
}

bool SetPermissions(acl_entry_t entry, acl_perm_t permissions) {
  acl_permset_t set;
  // The permissions are cleared before adding, so bits not in `permissions` are removed rather
  // than kept.
  if (acl_get_permset(entry, &set) != 0 || acl_clear_perms(set) != 0) return false;
  for (acl_perm_t each : {ACL_READ, ACL_WRITE, ACL_EXECUTE}) {
    if ((permissions & each) != 0 && acl_add_perm(set, each) != 0) return false;
  }
  return acl_set_permset(entry, set) == 0;
}

acl_perm_t PermissionsOf(acl_entry_t entry) {
  acl_permset_t set;
  // A permission set that cannot be read counts as no permissions.
  if (acl_get_permset(entry, &set) != 0) return 0;
  acl_perm_t permissions = 0;
  for (acl_perm_t each : {ACL_READ, ACL_WRITE, ACL_EXECUTE}) {
    if (acl_get_perm(set, each) == 1) permissions |= each;
  }
  return permissions;
}

// The first entry with that tag (and, for named entries, that id); null when none.
acl_entry_t FindEntry(acl_t acl, acl_tag_t tag, std::uint32_t id) {
  acl_entry_t entry;
  // The walk continues only while acl_get_entry returns 1, so both the end of the list and an
  // error stop it.
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t entryTag;
    if (acl_get_tag_type(entry, &entryTag) != 0 || entryTag != tag) continue;
    // Unnamed tags (owner, owning group, mask, others) occur once, so the id is ignored for them.
    if (tag != ACL_USER && tag != ACL_GROUP) return entry;
    void* qualifier = acl_get_qualifier(entry);
    if (qualifier == nullptr) continue;
    // The qualifier is freed after the compare; an entry whose qualifier cannot be read is
    // skipped.
    const bool same = *static_cast<id_t*>(qualifier) == id;
    acl_free(qualifier);
    if (same) return entry;
  }
  return nullptr;
}

// Sets the trustee's one entry in `acl` to `permissions`; the owner's own entry when the trustee
// is the user who owns the object.
bool SetTrusteeEntry(acl_t& acl, const TTrustee& trustee, uid_t owner, acl_perm_t permissions) {
  acl_tag_t tag = ACL_OTHER;
  // When the trustee owns the object, the owner entry is edited instead of adding a named entry;
  // for example, granting to owner uid 1000 changes user::, while granting to uid 1001 adds
  // user:1001. An Others trustee maps to the other entry.
  if (trustee.Kind == TTrusteeKind::User) tag = trustee.Id == owner ? ACL_USER_OBJ : ACL_USER;
  if (trustee.Kind == TTrusteeKind::Group) tag = ACL_GROUP;
  acl_entry_t entry = FindEntry(acl, tag, trustee.Id);
  if (entry == nullptr) {
    if (acl_create_entry(&acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0) return false;
    const id_t id = trustee.Id;
    if (acl_set_qualifier(entry, &id) != 0) return false;
  }
  // The mask is recomputed after each change, so an older, narrower mask does not cut down the
  // entry's rights.
  return SetPermissions(entry, permissions) && acl_calc_mask(&acl) == 0;
}

// The entries of the owner, the owning group and others of `acl`, as permission bits.
mode_t BaseMode(acl_t acl) {
  mode_t mode = 0;
  // The bits move into owner (<<6), group (<<3) and others positions, so rwx, r-x and r-- give
  // 0754.
  if (acl_entry_t entry = FindEntry(acl, ACL_USER_OBJ, 0)) mode |= PermissionsOf(entry) << 6;
  if (acl_entry_t entry = FindEntry(acl, ACL_GROUP_OBJ, 0)) mode |= PermissionsOf(entry) << 3;
  if (acl_entry_t entry = FindEntry(acl, ACL_OTHER, 0)) mode |= PermissionsOf(entry);
  return mode;
}

std::optional<TTrustee> UserById(uid_t id) {
  // An entry that does not fit the 16 KiB buffer is treated like a failed lookup and gives
  // nothing.
  std::vector<char> buffer(16384);
  passwd entry {};
  passwd* found = nullptr;
  if (::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
  return TTrustee{TTrusteeKind::User, static_cast<std::uint32_t>(found->pw_uid), found->pw_name};
}

class TPosixAccessControl : public IAccessControl {
public:
  TTrustee RunningUser() override {
    const uid_t id = ::geteuid();
    // When the user database has no entry for the effective uid, the trustee still carries that
    // uid, with the number as its name.
    return UserById(id).value_or(TTrustee{TTrusteeKind::User, static_cast<std::uint32_t>(id), std::to_string(id)});
  }

  std::optional<TTrustee> FindUser(const std::string& name) override {
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    // An empty name is rejected before any lookup.
    if (name.empty() || ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr)
      return std::nullopt;
    return TTrustee{TTrusteeKind::User, static_cast<std::uint32_t>(found->pw_uid), found->pw_name};
  }

  std::optional<TTrustee> FindGroup(const std::string& name) override {
    // A group whose entry does not fit in 64 KiB is reported as not found.
    std::vector<char> buffer(65536);
    group entry {};
    group* found = nullptr;
    if (name.empty() || ::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr)
      return std::nullopt;
    return TTrustee{TTrusteeKind::Group, static_cast<std::uint32_t>(found->gr_gid), found->gr_name};
  }

  TStatus Grant(const std::string& path, const TTrustee& trustee, TAccessRights rights, bool inherit) override {
    struct stat info {};
    // stat follows links, so the owner and the folder check refer to the object the link points
    // at.
    if (::stat(path.c_str(), &info) != 0) return AclError(path);
    const acl_perm_t permissions = PermissionsOf(rights);
    TAcl access(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    if (!access || !SetTrusteeEntry(access.Get(), trustee, info.st_uid, permissions) ||
        acl_set_file(path.c_str(), ACL_TYPE_ACCESS, access.Get()) != 0)
      return AclError(path);
    // Without inherit, or for anything but a folder, only the access list changes.
    if (!inherit || !S_ISDIR(info.st_mode)) return {};
    TAcl inherited(acl_get_file(path.c_str(), ACL_TYPE_DEFAULT));
    if (!inherited) return AclError(path);
    // A default list needs owner, group and others entries, so an empty one is seeded from the
    // access list's base entries before the trustee entry is added.
    if (acl_entries(inherited.Get()) == 0) {
      // A folder without a default list starts one from its own owner, group and others.
      TAcl base(acl_from_mode(BaseMode(access.Get())));
      if (!base) return AclError(path);
      // The swap gives the seeded list to inherited and leaves the empty one in base to be freed.
      std::swap(inherited.Get(), base.Get());
    }
    // By this point the access list is already written, so a failure here still leaves the access
    // change in place.
    if (!SetTrusteeEntry(inherited.Get(), trustee, info.st_uid, permissions) ||
        acl_set_file(path.c_str(), ACL_TYPE_DEFAULT, inherited.Get()) != 0)
      return AclError(path);
    return {};
  }

  TStatus EmptyList(const std::string& path) override { return Strip(path, true); }

  TStatus RemoveList(const std::string& path) override { return Strip(path, false); }

private:
  // Rebuilding from the mode drops the named entries and the mask; the owning group's bits come
  // from its own entry, not from the mask.
  static TStatus Strip(const std::string& path, bool ownerOnly) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return AclError(path);
    TAcl access(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    if (!access) return AclError(path);
    mode_t mode = BaseMode(access.Get());
    // EmptyList keeps only the owner's bits, so 0754 becomes 0700.
    if (ownerOnly) mode &= 0700;
    TAcl minimal(acl_from_mode(mode));
    if (!minimal || acl_set_file(path.c_str(), ACL_TYPE_ACCESS, minimal.Get()) != 0) return AclError(path);
    // Only a folder's default list is deleted; a file has none to remove.
    if (S_ISDIR(info.st_mode) && acl_delete_def_file(path.c_str()) != 0) return AclError(path);
    return {};
  }
};

}  // namespace

std::unique_ptr<IAccessControl> CreateSystemAccessControl() { return std::make_unique<TPosixAccessControl>(); }

}  // namespace setup
