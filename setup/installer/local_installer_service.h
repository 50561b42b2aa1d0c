// The installer service of this system: works in the calling process on the machine that
// `environment` gives (files, registry store, free space), keeps its product records in the
// registry store and its manifests and journal in the installer folder (installer_folders.h).
//
// Product records, one key per product:
//   HKEY_LOCAL_MACHINE\SOFTWARE\ScrivetSetup\Installer\Products\<product code>  (ALLUSERS=1)
//   HKEY_CURRENT_USER\Software\ScrivetSetup\Installer\Products\<product code>   (otherwise)
// with State (REG_DWORD: 5 installed, 1 advertised), PackageCode, ProductName, VersionString,
// Publisher, InstallLocation, InstallSource, InstallDate, Manifest and, once patched, Patches
// (REG_MULTI_SZ). No package path: the package a call is given is the run's temporary copy.
//
// What a call does, by its properties: REMOVE=ALL removes; ADVERTISE=ALL records the product as
// advertised without running actions; REINSTALL (any value) reinstalls, copying only what
// REINSTALLMODE asks for (default "omus"); otherwise it installs. REMOVE listing components
// (comma-separated) removes what the earlier installation made for them; without it nothing of the
// earlier installation is removed. DISABLEROLLBACK=1 keeps the changes made before a failure.
#pragma once

#include <memory>

#include "setup/installer/file_usage.h"
#include "setup/installer/installer_service.h"
#include "setup/platform/environment.h"

namespace setup::installer {

inline constexpr const char* kProductsKeyMachine = "SOFTWARE\\ScrivetSetup\\Installer\\Products\\";
inline constexpr const char* kProductsKeyUser = "Software\\ScrivetSetup\\Installer\\Products\\";

class TLocalInstallerService : public IInstallerService {
public:
  // `environment` must outlive the service. `fileUsage` null: the system's (file_usage.h).
  explicit TLocalInstallerService(IEnvironment& environment, std::unique_ptr<IFileUsage> fileUsage = nullptr);
  ~TLocalInstallerService() override;

  void SetMessageHandler(TMessageHandler handler, std::uint32_t filter) override;
  void SetLogSink(TLogSink sink) override;
  unsigned InstallProduct(const std::string& package, const std::string& commandLine) override;
  unsigned ApplyPatch(const std::string& patch, const std::string& commandLine) override;
  int QueryProductState(const std::string& productCode) override;
  std::optional<std::string> ProductInfo(const std::string& productCode,
                                         const std::string& property) override;
  std::vector<std::string> Products() override;

private:
  class TCall;
  unsigned Run(const std::string& package, const std::string& commandLine, bool patch);

  IEnvironment& FEnvironment;
  std::unique_ptr<IFileUsage> FFileUsage;
  TMessageHandler FHandler;
  std::uint32_t FFilter = 0;
  TLogSink FLog;
};

}  // namespace setup::installer
