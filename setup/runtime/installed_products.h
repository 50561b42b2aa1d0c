// What the engine asks the installer service about installed products: whether a product is
// installed and the properties of its installation.
//
// `TRegistryInstalledProducts` answers from the installed-product records that the installer
// service keeps in the registry store, one key per product:
//   HKEY_LOCAL_MACHINE\SOFTWARE\ScrivetSetup\Installer\Products\<product code>   (all users)
//   HKEY_CURRENT_USER\Software\ScrivetSetup\Installer\Products\<product code>    (this user)
// with the values "State" (REG_DWORD, an installer state; 5 when absent), "PackageCode",
// "ProductName", "VersionString", "InstallLocation" (REG_SZ) and any other product property by
// its name. The user's record is looked at first.
#pragma once

#include <optional>
#include <string>

namespace setup {

class IRegistry;

// Installer states, numbered as the installer service numbers them.
inline constexpr int kInstallStateUnknown = -1;   // product not known
inline constexpr int kInstallStateAdvertised = 1;
inline constexpr int kInstallStateAbsent = 2;     // installed for another user
inline constexpr int kInstallStateDefault = 5;    // installed

inline constexpr const char* kInstalledProductsKeyMachine = "SOFTWARE\\ScrivetSetup\\Installer\\Products\\";
inline constexpr const char* kInstalledProductsKeyUser = "Software\\ScrivetSetup\\Installer\\Products\\";

class IInstalledProducts {
public:
  virtual ~IInstalledProducts() = default;
  // The installer state of the product; kInstallStateUnknown when it is not known or the query
  // fails.
  virtual int QueryProductState(const std::string& productCode) = 0;
  // A property of the installed product ("PackageCode", "VersionString", ...); nothing when the
  // product or the property is not known.
  virtual std::optional<std::string> ProductInfo(const std::string& productCode,
                                                 const std::string& property) = 0;
};

class TRegistryInstalledProducts : public IInstalledProducts {
public:
  // `registry` must outlive the object.
  explicit TRegistryInstalledProducts(IRegistry& registry) : FRegistry(registry) {}
  int QueryProductState(const std::string& productCode) override;
  std::optional<std::string> ProductInfo(const std::string& productCode, const std::string& property) override;

private:
  IRegistry& FRegistry;
};

}  // namespace setup
