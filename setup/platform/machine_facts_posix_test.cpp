// Linux machine facts read from a /proc and /sys tree of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "setup/platform/machine_facts.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/test_environment.h"

namespace setup {
namespace {

// Builds a fake process tree in the test environment's temporary folder. FFacts is made from that
// environment, so its proc and sys folders point there.
class MachineFactsTest : public ::testing::Test {
protected:
  void Process(const std::string& pid, const std::string& exe, const std::string& cmdline, const std::string& comm) {
    const std::string folder = FEnvironment.Temp.Folder("proc/" + pid);
    if (!exe.empty()) {
      // The link's target need not exist, because only the link text is read; with no exe,
      // readlink fails as it does for another user's process.
      ASSERT_EQ(::symlink(exe.c_str(), (folder + "exe").c_str()), 0);
    }
    testing::WriteBytes(folder + "cmdline", cmdline);
    testing::WriteBytes(folder + "comm", comm);
  }

  testing::TTestEnvironment FEnvironment;
  std::unique_ptr<IMachineFacts> FFacts = CreateSystemMachineFacts(FEnvironment);
};

TEST_F(MachineFactsTest, RunningProgramsAreTheFileNamesOfTheProcessesPrograms) {
  // The length 18 keeps the embedded NULs (10 + 1 + 6 + 1). The expected name "systemd" comes from
  // the exe link, not from cmdline's "init".
  Process("1", "/usr/lib/systemd/systemd", std::string("/sbin/init\0splash\0", 18), "systemd\n");
  Process("230", "/opt/Editor/notepad.exe (deleted)", "", "notepad.exe\n");
  // Another user's process: its link cannot be read, its command line can.
  Process("4711", "", std::string("/usr/sbin/cron\0-f\0", 18), "cron\n");
  // A kernel thread has neither.
  Process("12", "", "", "kworker/0:1\n");
  // A non-numeric entry that must be skipped.
  testing::WriteBytes(FEnvironment.Path("proc/self"), "not a process");
  testing::WriteBytes(FEnvironment.Path("proc/meminfo"), "MemTotal:       31744 kB\nMemFree:  100 kB\n");
  std::vector<std::string> names = FFacts->RunningProgramNames();
  std::sort(names.begin(), names.end());
  // Sorted first, because the order of the folder listing is not fixed.
  const std::vector<std::string> expected = {"cron", "kworker/0:1", "notepad.exe", "systemd"};
  EXPECT_EQ(names, expected);
  // 31744 kB times 1024.
  EXPECT_EQ(FFacts->PhysicalMemory(), 31744ull * 1024);
}

TEST_F(MachineFactsTest, OpticalDrivesAreTheMountPointsOfDiscs) {
  testing::WriteBytes(FEnvironment.Path("proc/mounts"),
                      "/dev/vda1 / ext4 rw 0 0\n"
                      "/dev/sr0 /media/cdrom\\040disc iso9660 ro 0 0\n"
                      "/dev/loop3 /mnt/image udf ro 0 0\n"
                      "tmpfs /tmp tmpfs rw 0 0\n");
  // The udf loop device counts by file system type; the ext4 and tmpfs mounts do not.
  const std::vector<std::string> expected = {"/media/cdrom disc/", "/mnt/image/"};
  EXPECT_EQ(FFacts->OpticalDrives(), expected);
  // Rewriting the file changes the next answer, which shows nothing is cached.
  testing::WriteBytes(FEnvironment.Path("proc/mounts"), "/dev/vda1 / ext4 rw 0 0\n");
  EXPECT_TRUE(FFacts->OpticalDrives().empty());
}

TEST_F(MachineFactsTest, UnreadableFactsAreUnknown) {
  // Before any file is written, every read fails and each fact is unknown or empty.
  EXPECT_EQ(FFacts->PhysicalMemory(), std::nullopt);
  EXPECT_TRUE(FFacts->RunningProgramNames().empty());
  EXPECT_EQ(FFacts->VirtualMachine(), TVirtualMachine::None);
  // With no display name, Screen cannot open any display.
  FEnvironment.Unset("DISPLAY");
  EXPECT_EQ(FFacts->Screen(), std::nullopt);
  testing::WriteBytes(FEnvironment.Path("sys/class/dmi/id/sys_vendor"), "VMware, Inc.\n");
  testing::WriteBytes(FEnvironment.Path("sys/class/dmi/id/product_name"), "VMware Virtual Platform\n");
  // Files written after the first call are seen by the next one.
  EXPECT_EQ(FFacts->VirtualMachine(), TVirtualMachine::FirstKind);
}

TEST_F(MachineFactsTest, TheProfileIsTheLinuxOne) {
  const TPlatformProfile profile = FFacts->Profile();
  EXPECT_TRUE(profile.NtFamily);
  EXPECT_EQ(profile.Major, 10);
  EXPECT_EQ(profile.Minor, 0);
  EXPECT_FALSE(profile.Server);
  EXPECT_EQ(profile.ServicePack, "");
  EXPECT_FALSE(profile.ThirtyTwoOnSixtyFour);
  // 10.0 passes 6.1 because its major is greater; 10.1 fails because minor 0 < 1.
  EXPECT_TRUE(profile.AtLeast(6, 1));
  EXPECT_TRUE(profile.AtLeast(10, 0));
  EXPECT_FALSE(profile.AtLeast(10, 1));
  EXPECT_EQ(FFacts->Elevated(), ::geteuid() == 0);
  // Depends on the real running account or on USER.
  EXPECT_FALSE(FFacts->UserName().empty());
  // The part after the first dot is cut off, whatever the host is named.
  EXPECT_EQ(FFacts->ComputerName().find('.'), std::string::npos);
}

TEST(MachineFacts, FirmwareNamesTellTheVirtualMachine) {
  const struct {
    std::string Vendor, Product;
    TVirtualMachine Kind;
  } cases[] = {
      {"VMware, Inc.", "VMware7,1", TVirtualMachine::FirstKind},
      {"Microsoft Corporation", "Virtual Machine", TVirtualMachine::SecondKind},
      {"Microsoft Corporation", "Surface Laptop", TVirtualMachine::None},
      {"QEMU", "Standard PC (Q35 + ICH9, 2009)", TVirtualMachine::None},
      {"", "", TVirtualMachine::None},
  };
  // The product name is printed with a failing case to tell the cases apart.
  for (const auto& test : cases) EXPECT_EQ(VirtualMachineOf(test.Vendor, test.Product), test.Kind) << test.Product;
}

TEST(MachineFacts, MachineNamesGiveTheArchitectureWord) {
  const struct {
    std::string Machine, Word;
  } cases[] = {{"x86_64", "AMD64"}, {"i686", "X86"}, {"i386", "X86"}, {"i786", "UNKNOWN"},
               {"ia64", "IA64"},    {"aarch64", "UNKNOWN"}, {"", "UNKNOWN"}};
  // "i786" shows that only i3 to i6 are accepted.
  for (const auto& test : cases) EXPECT_EQ(ArchitectureWord(test.Machine), test.Word) << test.Machine;
}

}  // namespace
}  // namespace setup
