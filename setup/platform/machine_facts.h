// What setup scripts ask about the machine: the platform profile the engine reports, the running
// programs, memory and screen, the running account and its rights, the computer's names, a
// virtual machine and the processor.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace setup {

class IEnvironment;

// The operating system as the engine reports it to scripts and to its own version checks.
struct TPlatformProfile {
  bool NtFamily = true;
  int Major = 10;
  int Minor = 0;
  int Build = 0;
  bool Server = false;
  std::string ServicePack;  // the service pack's description ("Service Pack 2"); empty: none
  bool ThirtyTwoOnSixtyFour = false;  // a 64-bit system running a 32-bit engine

  // Whether the version is at least major.minor.
  bool AtLeast(int major, int minor) const { return Major > major || (Major == major && Minor >= minor); }
};

// The profile this engine reports on Linux: NT family, version 10.0, a workstation, no service
// pack, not a 32-bit engine on a 64-bit system. So every version gate from 5.0 to 6.1 is open and
// the 32-bit redirections of files and registry keys never apply.
TPlatformProfile LinuxPlatformProfile();

struct TScreenFacts {
  int Width = 0;  // pixels
  int Height = 0;
  int BitsPerPixel = 0;
  int DotsPerInch = 96;
};

enum class TVirtualMachine {
  None,
  FirstKind,   // VMware
  SecondKind,  // Microsoft (Hyper-V, Virtual PC)
};

enum class TUserRights { Administrator, PowerUser, User, Guest, Unknown };

class IMachineFacts {
public:
  virtual ~IMachineFacts() = default;
  virtual TPlatformProfile Profile() = 0;
  // The file names (without folder) of the programs of the running processes.
  virtual std::vector<std::string> RunningProgramNames() = 0;
  // Bytes of physical memory; nothing when unknown.
  virtual std::optional<std::uint64_t> PhysicalMemory() = 0;
  // The screen of the desktop; nothing without a display.
  virtual std::optional<TScreenFacts> Screen() = 0;
  // Whether the running account belongs to the administrators.
  virtual bool InAdministratorsGroup() = 0;
  // Whether the engine runs with administrator rights now.
  virtual bool Elevated() = 0;
  virtual TUserRights Rights() = 0;
  virtual std::string UserName() = 0;
  virtual std::string ComputerName() = 0;
  // The domain of the running account; empty when none.
  virtual std::string DomainName() = 0;
  virtual TVirtualMachine VirtualMachine() = 0;
  // "X86", "AMD64", "IA64" or "UNKNOWN".
  virtual std::string Architecture() = 0;
  // The folders where optical discs are mounted, first drive first.
  virtual std::vector<std::string> OpticalDrives() = 0;
};

// Linux answers, read at each call:
// - programs: /proc/<pid>/exe (the link's file name; " (deleted)" dropped), else the first word
//   of /proc/<pid>/cmdline, else /proc/<pid>/comm; memory: MemTotal of /proc/meminfo; optical
//   drives: the mount points of /proc/mounts whose device is /dev/sr<n> or /dev/cdrom<...> or
//   whose file system is iso9660 or udf. The /proc folder is $SCRIVET_PROC_DIR when set.
// - screen: the X11 display named by DISPLAY (x11_display.h); Wayland without Xwayland has none.
// - administrators: effective user id 0 or a member of the group sudo, wheel or admin; rights:
//   Administrator so, Guest for the account "nobody", else User; elevated: effective user id 0.
// - user: the effective user's login name; computer: the host name up to its first "."; domain:
//   the rest of the host name, else the NIS domain unless "(none)", else empty.
// - virtual machine: $SCRIVET_SYS_DIR (else /sys/) class/dmi/id/sys_vendor and product_name.
// - architecture: uname's machine.
// `environment` must outlive the object.
std::unique_ptr<IMachineFacts> CreateSystemMachineFacts(IEnvironment& environment);

// The kind of virtual machine that a firmware vendor and product name tell.
TVirtualMachine VirtualMachineOf(const std::string& vendor, const std::string& product);
// "AMD64" for x86_64, "X86" for i386 .. i686, "IA64" for ia64, else "UNKNOWN".
std::string ArchitectureWord(const std::string& machine);

}  // namespace setup
