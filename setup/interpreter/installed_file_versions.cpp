/*
 * Answers which version a product installer recorded for an installed file. At each call it reads
 * the manifests of the products listed under the current user's and the machine's product keys.
 */
#include "setup/interpreter/installed_file_versions.h"

#include "setup/installer/installer_folders.h"
#include "setup/installer/manifest.h"
#include "setup/platform/environment.h"
#include "setup/platform/registry.h"
#include "setup/runtime/installed_products.h"

namespace setup {

std::optional<std::string> TInstalledFileVersions::RecordedVersion(const std::string& path) {
  IRegistry& registry = FEnvironment.Registry();
  std::vector<std::string> products = registry.ListSubKeys(THive::CurrentUser, kInstalledProductsKeyUser);
  for (const std::string& code : registry.ListSubKeys(THive::LocalMachine, kInstalledProductsKeyMachine))
    products.push_back(code);
  // User products come first, so for the same path a user product's version wins over a machine
  // one. Manifests that cannot be read or parsed are passed over.
  for (const std::string& code : products) {
    std::string text;
    installer::TManifest manifest;
    if (!FEnvironment.ReadFile(installer::ManifestPath(FEnvironment, code), text).Ok() ||
        !installer::ParseManifest(text, manifest))
      continue;
    const installer::TManifestItem* item = manifest.Find(installer::TManifestKind::File, path);
    if (item != nullptr && !item->Version.empty()) return item->Version;
  }
  return std::nullopt;
}

}  // namespace setup
