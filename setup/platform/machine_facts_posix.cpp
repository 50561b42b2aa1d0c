/*
 * Answers the machine questions on Linux from /proc, /sys and the C library, reading afresh at
 * every call with nothing cached. File reads go through the environment, so the /proc and /sys
 * roots can be moved by SCRIVET_PROC_DIR and SCRIVET_SYS_DIR. User, group, host and processor
 * facts come from getpwuid_r, getgroups, getgrnam_r, gethostname, getdomainname and uname. Rights
 * builds on InAdministratorsGroup, and the user and domain answers fall back step by step when a
 * source gives nothing.
 */
#include <grp.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "setup/platform/environment.h"
#include "setup/platform/machine_facts.h"
#include "setup/platform/shell_folders.h"
#include "setup/platform/x11_display.h"

namespace setup {

namespace {

// A path without "/" is returned whole; a path ending in "/" gives an empty name.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the end is trimmed, of newlines, carriage returns and spaces; leading blanks stay.
std::string TrimLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Picks the process folders out of /proc; "self", "meminfo" and the empty string are not numbers.
bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A field of /proc/mounts: "\040" and the other octal escapes turned back into their bytes.
std::string MountField(const std::string& field) {
  std::string result;
  for (std::size_t i = 0; i < field.size(); ++i) {
    auto octal = [&](std::size_t k) { return field[k] >= '0' && field[k] <= '7'; };
    // An escape needs a backslash and three octal digits; for example "\040" gives 0*64 + 4*8 + 0
    // = 32, a space. A backslash without them is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      result += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      // Skips the three digits; the loop's own increment then moves past the last one.
      i += 3;
    } else {
      result += field[i];
    }
  }
  return result;
}

// The returned entry's strings point into `buffer`, so the caller must keep the buffer alive and
// unresized while it uses them. A failed lookup, or a user with no entry, gives nothing.
std::optional<passwd> EffectiveUser(std::vector<char>& buffer) {
  passwd entry {};
  passwd* found = nullptr;
  buffer.resize(16384);
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  return entry;
}

std::string HostName() {
  char name[256] = {};
  // Passing one byte less than the array keeps a zero terminator even when the name is cut short;
  // a failure gives an empty name.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

class TLinuxMachineFacts : public IMachineFacts {
public:
  explicit TLinuxMachineFacts(IEnvironment& environment) : FEnvironment(environment) {}

  TPlatformProfile Profile() override { return LinuxPlatformProfile(); }

  std::vector<std::string> RunningProgramNames() override {
    const std::string proc = ProcFolder();
    std::vector<TFolderEntry> entries;
    std::vector<std::string> names;
    if (!FEnvironment.ListFolder(proc, entries).Ok()) return names;
    for (const TFolderEntry& entry : entries) {
      // Leaves out non-process entries such as "self" and "meminfo".
      if (!IsNumber(entry.Name)) continue;
      const std::string folder = proc + entry.Name + "/";
      std::string name;
      std::string target;
      // The link cannot be read for another user's process, and a kernel thread has none; both
      // cases fall through to cmdline.
      if (FEnvironment.ReadLink(folder + "exe", target).Ok() && !target.empty()) {
        constexpr const char deleted[] = " (deleted)";
        constexpr std::size_t deletedLength = sizeof deleted - 1;
        // The suffix is dropped only when text precedes it: "/opt/Editor/notepad.exe (deleted)"
        // gives "notepad.exe".
        if (target.size() > deletedLength && target.compare(target.size() - deletedLength, deletedLength, deleted) == 0)
          target.resize(target.size() - deletedLength);
        name = FileNameOf(target);
      }
      std::string text;
      if (name.empty() && FEnvironment.ReadFile(folder + "cmdline", text).Ok())
        name = FileNameOf(text.substr(0, text.find('\0')));
      // comm is taken whole, without FileNameOf, so "kworker/0:1" keeps its slash.
      if (name.empty() && FEnvironment.ReadFile(folder + "comm", text).Ok()) name = TrimLineEnd(text);
      // A process that gave a name by none of the three ways is left out.
      if (!name.empty()) names.push_back(name);
    }
    return names;
  }

  std::optional<std::uint64_t> PhysicalMemory() override {
    std::string text;
    if (!FEnvironment.ReadFile(ProcFolder() + "meminfo", text).Ok()) return std::nullopt;
    const std::size_t at = text.find("MemTotal:");
    if (at == std::string::npos) return std::nullopt;
    // Takes the first digits after the label; "MemTotal:       31744 kB" gives 31744 kB, which is
    // 32505856 bytes. Without digits the loop does not run and the answer is nothing.
    std::size_t digits = text.find_first_of("0123456789", at);
    std::uint64_t kilobytes = 0;
    bool any = false;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
      kilobytes = kilobytes * 10 + static_cast<std::uint64_t>(text[digits] - '0');
      any = true;
    }
    if (!any) return std::nullopt;
    return kilobytes * 1024;
  }

  std::optional<TScreenFacts> Screen() override {
    // An unset DISPLAY reaches Open as an empty name.
    std::unique_ptr<TX11Display> display = TX11Display::Open(FEnvironment.Variable("DISPLAY").value_or(""));
    if (!display) return std::nullopt;
    return display->Screen();
  }

  bool InAdministratorsGroup() override {
    // Root counts as an administrator whatever its groups.
    if (::geteuid() == 0) return true;
    // getgroups(0, nullptr) returns the count; the extra slot is spare room, and a negative result
    // counts as zero.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)) + 1);
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    // A failed call leaves the list empty, so only the effective group below is checked.
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    // The effective group is added because the supplementary list need not hold it.
    groups.push_back(::getegid());
    for (const char* name : {"sudo", "wheel", "admin"}) {
      std::vector<char> buffer(65536);
      group entry {};
      group* found = nullptr;
      // A group name missing on this system is skipped.
      if (::getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) continue;
      if (std::find(groups.begin(), groups.end(), found->gr_gid) != groups.end()) return true;
    }
    return false;
  }

  bool Elevated() override { return ::geteuid() == 0; }

  TUserRights Rights() override {
    // Tested first, so a member of an administrators group is Administrator even if the account is
    // named "nobody".
    if (InAdministratorsGroup()) return TUserRights::Administrator;
    std::vector<char> buffer;
    const std::optional<passwd> user = EffectiveUser(buffer);
    if (!user) return TUserRights::Unknown;
    return std::strcmp(user->pw_name, "nobody") == 0 ? TUserRights::Guest : TUserRights::User;
  }

  std::string UserName() override {
    std::vector<char> buffer;
    const std::optional<passwd> user = EffectiveUser(buffer);
    // Falls back to the USER variable when the account has no entry, and to empty when that is
    // unset too.
    return user ? std::string(user->pw_name) : FEnvironment.Variable("USER").value_or("");
  }

  std::string ComputerName() override {
    const std::string host = HostName();
    // A host name without a dot is returned whole; a failed lookup gives empty.
    return host.substr(0, host.find('.'));
  }

  std::string DomainName() override {
    const std::string host = HostName();
    const std::size_t dot = host.find('.');
    // For example, "build.lab.local" gives "lab.local".
    if (dot != std::string::npos) return host.substr(dot + 1);
    char domain[256] = {};
    if (::getdomainname(domain, sizeof domain - 1) != 0) return {};
    const std::string nis = domain;
    // "(none)" is what Linux reports when no NIS domain is set.
    return nis == "(none)" ? std::string() : nis;
  }

  TVirtualMachine VirtualMachine() override {
    const std::string dmi = FolderOf("SCRIVET_SYS_DIR", "/sys") + "class/dmi/id/";
    std::string vendor;
    std::string product;
    // Read failures are ignored; empty names then lead to None.
    FEnvironment.ReadFile(dmi + "sys_vendor", vendor);
    FEnvironment.ReadFile(dmi + "product_name", product);
    return VirtualMachineOf(TrimLineEnd(vendor), TrimLineEnd(product));
  }

  std::string Architecture() override {
    utsname names {};
    if (::uname(&names) != 0) return "UNKNOWN";
    // For example, "x86_64" becomes "AMD64".
    return ArchitectureWord(names.machine);
  }

  std::vector<std::string> OpticalDrives() override {
    std::vector<std::string> drives;
    std::string text;
    if (!FEnvironment.ReadFile(ProcFolder() + "mounts", text).Ok()) return drives;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      std::vector<std::string> fields;
      std::size_t from = 0;
      // Only the device, mount point and file system type are split off. Lines with fewer fields,
      // such as an empty last line, are skipped below.
      while (from < line.size() && fields.size() < 3) {
        const std::size_t blank = line.find(' ', from);
        fields.push_back(line.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
        if (blank == std::string::npos) break;
        from = blank + 1;
      }
      if (fields.size() < 3) continue;
      const std::string& device = fields[0];
      // A device prefix or a disc file system is enough, so "/dev/loop3 /mnt/image udf" counts as
      // a drive.
      const bool optical = device.rfind("/dev/sr", 0) == 0 || device.rfind("/dev/cdrom", 0) == 0 ||
                           fields[2] == "iso9660" || fields[2] == "udf";
      // "/media/cdrom\040disc" becomes "/media/cdrom disc/".
      if (optical) drives.push_back(WithTrailingSlash(MountField(fields[1])));
    }
    return drives;
  }

private:
  // The folder named by the variable, else `fallback`; with a trailing "/".
  std::string FolderOf(const char* variable, const char* fallback) {
    // An empty variable is treated like an unset one.
    const std::string folder = FEnvironment.Variable(variable).value_or("");
    return WithTrailingSlash(folder.empty() ? fallback : folder);
  }

  std::string ProcFolder() { return FolderOf("SCRIVET_PROC_DIR", "/proc"); }

  IEnvironment& FEnvironment;
};

}  // namespace

std::unique_ptr<IMachineFacts> CreateSystemMachineFacts(IEnvironment& environment) {
  return std::make_unique<TLinuxMachineFacts>(environment);
}

}  // namespace setup
