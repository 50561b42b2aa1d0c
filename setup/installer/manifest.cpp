/*
 * Converts a product manifest to record text and back. The text starts with a "SCRIVET-MANIFEST"
 * header record, then one PRODUCT record, the PATCH records and one eight-field record per item,
 * whose first field is the item's kind name. ParseManifest accepts PRODUCT and PATCH records
 * anywhere after the header, and a later PRODUCT record overwrites an earlier one.
 */
#include "setup/installer/manifest.h"

#include <cstdlib>

#include "setup/installer/record_text.h"

namespace setup::installer {

namespace {

// Indexed by the TManifestKind value, so the order must match the enum's declaration order;
// ManifestText indexes it and ParseManifest searches it.
const char* const KindNames[] = {"FILE", "FOLDER", "KEY", "DELETE", "MOVED"};

}  // namespace

// Linear scan in Items order; with duplicates the first matching item is returned.
const TManifestItem* TManifest::Find(TManifestKind kind, const std::string& path) const {
  for (const TManifestItem& item : Items) {
    if (item.Kind == kind && item.Path == path) return &item;
  }
  return nullptr;
}

std::string ManifestText(const TManifest& manifest) {
  std::string text = RecordLine({"SCRIVET-MANIFEST", "1"});
  text += RecordLine({"PRODUCT", manifest.ProductCode, manifest.PackageCode, manifest.ProductName,
                      manifest.ProductVersion, manifest.AllUsers ? "1" : "0"});
  for (const std::string& patch : manifest.Patches) text += RecordLine({"PATCH", patch});
  for (const TManifestItem& item : manifest.Items) {
    text += RecordLine({KindNames[static_cast<int>(item.Kind)], item.Path, item.Component, item.Action,
                        item.Source, std::to_string(item.Size), item.Sha256, item.Version});
  }
  return text;
}

bool ParseManifest(const std::string& text, TManifest& manifest) {
  const auto records = ParseRecords(text);
  // Only the header's first field is checked; its version field is ignored.
  if (records.empty() || records[0].empty() || records[0][0] != "SCRIVET-MANIFEST") return false;
  // The caller's manifest is reset only after the header check, so a non-manifest leaves it
  // untouched, while a bad record found later leaves it partly filled.
  manifest = TManifest();
  for (std::size_t i = 1; i < records.size(); ++i) {
    const auto& record = records[i];
    if (record[0] == "PRODUCT" && record.size() == 6) {
      manifest.ProductCode = record[1];
      manifest.PackageCode = record[2];
      manifest.ProductName = record[3];
      manifest.ProductVersion = record[4];
      manifest.AllUsers = record[5] == "1";
      continue;
    }
    if (record[0] == "PATCH" && record.size() == 2) {
      manifest.Patches.push_back(record[1]);
      continue;
    }
    // A PRODUCT or PATCH record with a wrong field count ends up here and fails.
    if (record.size() != 8) return false;
    int kind = -1;
    for (int k = 0; k < 5; ++k) {
      if (record[0] == KindNames[k]) kind = k;
    }
    if (kind < 0) return false;
    // strtoull gives 0 for a size field that is not a number.
    manifest.Items.push_back(TManifestItem{static_cast<TManifestKind>(kind), record[1], record[2], record[3],
                                           record[4], std::strtoull(record[5].c_str(), nullptr, 10),
                                           record[6], record[7]});
  }
  return true;
}

}  // namespace setup::installer
