/*
 * Reports platform facts that need no system access. LinuxPlatformProfile returns the profile's
 * defaults. VirtualMachineOf matches firmware vendor and product names, ignoring ASCII case.
 * ArchitectureWord turns a uname machine name into the engine's architecture word.
 */
#include "setup/platform/machine_facts.h"

namespace setup {

namespace {

// Only ASCII A-Z are lowered; other bytes pass unchanged, so UTF-8 names are not damaged.
std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

TPlatformProfile LinuxPlatformProfile() { return TPlatformProfile{}; }

TVirtualMachine VirtualMachineOf(const std::string& vendor, const std::string& product) {
  const std::string maker = LowerAscii(vendor);
  const std::string name = LowerAscii(product);
  // "vmware" in either name is enough, so a product "VMware7,1" matches with any vendor.
  if (maker.find("vmware") != std::string::npos || name.find("vmware") != std::string::npos)
    return TVirtualMachine::FirstKind;
  // Both parts are needed: "Microsoft Corporation" with "Surface Laptop" falls through to None.
  if (maker.find("microsoft") != std::string::npos && name.find("virtual machine") != std::string::npos)
    return TVirtualMachine::SecondKind;
  return TVirtualMachine::None;
}

std::string ArchitectureWord(const std::string& machine) {
  if (machine == "x86_64" || machine == "amd64") return "AMD64";
  // Accepts exactly "i3".."i6" followed by "86": "i686" gives X86, while "i786" fails on its
  // second character and gives UNKNOWN.
  if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0 && machine[1] >= '3' &&
      machine[1] <= '6')
    return "X86";
  if (machine == "ia64") return "IA64";
  return "UNKNOWN";
}

}  // namespace setup
