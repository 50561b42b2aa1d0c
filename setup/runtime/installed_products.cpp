/*
 * Answers installed-product queries from per-product registry keys. RecordsOf lists the keys that
 * exist, the current user's before the machine's, and both public methods walk that list. The
 * state query reads only the first record, while a property query takes the first record that
 * holds the property.
 */
#include "setup/runtime/installed_products.h"

#include "setup/platform/registry_store.h"

namespace setup {

namespace {

struct TRecord {
  THive Hive;
  std::string Key;
};

// The product's records, the user's first; an empty product code has none.
std::vector<TRecord> RecordsOf(IRegistry& registry, const std::string& productCode) {
  std::vector<TRecord> records;
  // A product code containing a backslash would name a deeper key path, so it yields no records,
  // as an empty code does.
  if (productCode.empty() || productCode.find('\\') != std::string::npos) return records;
  TRecord user{THive::CurrentUser, kInstalledProductsKeyUser + productCode};
  TRecord machine{THive::LocalMachine, kInstalledProductsKeyMachine + productCode};
  for (const TRecord& record : {user, machine}) {
    if (registry.KeyExists(record.Hive, record.Key)) records.push_back(record);
  }
  return records;
}

}  // namespace

int TRegistryInstalledProducts::QueryProductState(const std::string& productCode) {
  std::vector<TRecord> records = RecordsOf(FRegistry, productCode);
  // No existing key means the product is unknown to the service.
  if (records.empty()) return kInstallStateUnknown;
  auto state = FRegistry.ReadNumber(records.front().Hive, records.front().Key, "State");
  // A key without a "State" number counts as installed (kInstallStateDefault).
  return state ? static_cast<int>(*state) : kInstallStateDefault;
}

std::optional<std::string> TRegistryInstalledProducts::ProductInfo(const std::string& productCode,
                                                                   const std::string& property) {
  for (const TRecord& record : RecordsOf(FRegistry, productCode)) {
    // The first record holding the property wins, so a user value hides the machine value.
    if (auto value = FRegistry.ReadString(record.Hive, record.Key, property)) return value;
  }
  return std::nullopt;
}

}  // namespace setup
